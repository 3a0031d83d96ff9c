// Removal of a test's temporary folder and everything in it, in process:
// the folder fixtures run this after every test, and "rm -rf" through
// system() started a shell and rm for each (two program starts per test,
// most of the kernel time of the shell tests). Only POSIX headers, so that
// the many test batches that include it parse little more.
#pragma once
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

namespace testfiles {

// Removes path and, for a folder, all it holds, as "rm -rf" does: symbolic
// links are removed, never followed. Folders the owner may not read, write
// or search are opened up first (tests make such folders on purpose).
// True when nothing is left at path, also when nothing was there.
inline bool removeTree(const std::string& path) {
  struct stat st;
  if (lstat(path.c_str(), &st) != 0) return errno == ENOENT;
  if (!S_ISDIR(st.st_mode)) return unlink(path.c_str()) == 0;
  if ((st.st_mode & S_IRWXU) != S_IRWXU) chmod(path.c_str(), st.st_mode | S_IRWXU);
  // The names are read first: a folder changed while it is read may skip
  // entries on some file systems.
  DIR* d = opendir(path.c_str());
  if (!d) return false;
  std::vector<std::string> names;
  while (const dirent* e = readdir(d))
    if (std::strcmp(e->d_name, ".") && std::strcmp(e->d_name, "..")) names.push_back(e->d_name);
  closedir(d);
  bool ok = true;
  for (const std::string& n : names)
    if (!removeTree(path + "/" + n)) ok = false;
  return rmdir(path.c_str()) == 0 && ok;
}

}  // namespace testfiles
