// Least form of the per-user folder set-up of the maps subsystem: it makes
// the folders only; nothing else of that subsystem is built here.
#include "engine/projectfile/maps_services.h"

#include <sys/stat.h>

#include <cstdlib>
#include <string>

#include "engine/projectfile/sessionfiles.h"  // kConfigFolderName
#include "engine/util/strhelp.h"              // getvekhome

const char* mkConfigFolders() {
  const char* home = std::getenv("HOME");
  if (!home) home = getvekhome(nullptr);
  if (!home || !*home) return nullptr;
  const std::string top = std::string(home) + "/." + kConfigFolderName;
  const std::string folders[] = {top, top + "/config", top + "/inx", top + "/log", top + "/blastdb"};
  for (const std::string& f : folders) {
    struct stat st;
    // Anything already there, a plain file too, is left as it is.
    if (stat(f.c_str(), &st) != 0) mkdir(f.c_str(), 0754);
  }
  return home;
}
