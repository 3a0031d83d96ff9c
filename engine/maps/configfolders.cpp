// The per-user folder tree: made with mode 0700 without following symbolic
// links, the sub-folders made relative to the opened per-user folder so
// that a link put in its place cannot redirect them.
#include "engine/maps/configfolders.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "engine/projectfile/sessionfiles.h"  // kConfigFolderName
#include "engine/util/strhelp.h"              // getvekhome

const char* mkConfigFolders() {
  const char* home = std::getenv("HOME");
  if (!home) home = getvekhome(nullptr);
  if (!home || !*home) return nullptr;
  const std::string top = std::string(home) + "/." + kConfigFolderName;
  struct stat st;
  if (lstat(top.c_str(), &st) != 0) mkdir(top.c_str(), 0700);
  // A link or a plain file in the folder's place ends the walk here.
  const int dir = open(top.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (dir < 0) return home;
  for (const char* sub : {"config", "inx", "log", "blastdb"})
    if (fstatat(dir, sub, &st, AT_SYMLINK_NOFOLLOW) != 0) mkdirat(dir, sub, 0700);
  close(dir);
  return home;
}
