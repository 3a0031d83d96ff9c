// The shell's kept PROSITE libraries, looked up by name and checked
// against the file's stamp on every use.
#include "engine/sequence/analysis/prositecache.h"

#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <utility>

#include "engine/shell/interp/vkshell.h"

// Holds parsed pattern and profile libraries in two vectors hanging off the shell, created by the
// first keep call rather than by a lookup. A find call returns a pointer into a vector only while
// the working directory and the file's stamp still match; otherwise it returns null and the caller
// gets nothing stale. A later keep call of the same kind may overwrite or move the entries, so
// found pointers must not be held across it.
struct S_PROSITECACHE {
  std::vector<prositecache::PatternLibrary> patterns;
  std::vector<prositecache::ProfileLibrary> profiles;
};

namespace prositecache {

namespace {

// Modification times within this many seconds of now are not trusted.
constexpr long long kSettleSeconds = 2;

S_PROSITECACHE* cache() {
  if (!sh) return nullptr;
  if (!sh->prositeCache) sh->prositeCache = new S_PROSITECACHE;
  return sh->prositeCache;
}

// The stamp of path when it is the one kept.
bool unchanged(const std::string& path, const FileStamp& kept) {
  FileStamp now;
  return stampOf(path.c_str(), &now) && now == kept;
}

}  // namespace

bool stampOf(const char* path, FileStamp* stamp) {
  struct stat st {};
  // stat follows symbolic links, so the stamp describes the target. On failure *stamp is left as
  // it was.
  if (!path || !*path || ::stat(path, &st) != 0 || !S_ISREG(st.st_mode)) return false;
  stamp->device = static_cast<unsigned long long>(st.st_dev);
  stamp->inode = static_cast<unsigned long long>(st.st_ino);
  stamp->size = static_cast<long long>(st.st_size);
  stamp->mtimeSec = static_cast<long long>(st.st_mtim.tv_sec);
  stamp->mtimeNsec = static_cast<long long>(st.st_mtim.tv_nsec);
  return true;
}

bool settled(const FileStamp& stamp) {
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  // Strict comparison: a file modified at second 100 is unsettled at 102 and settled at 103. A
  // time in the future is unsettled too.
  return stamp.mtimeSec + kSettleSeconds < static_cast<long long>(now.tv_sec);
}

std::string workingDirectory() {
  char buffer[4096];
  return getcwd(buffer, sizeof buffer) ? std::string(buffer) : std::string();
}

const PatternLibrary* findPatterns(const std::string& name, bool own) {
  S_PROSITECACHE* c = sh ? sh->prositeCache : nullptr;
  if (!c) return nullptr;
  for (const PatternLibrary& l : c->patterns) {
    if (l.name != name || l.own != own) continue;
    // The keep call holds one entry per name and own flag, so a stale match ends the search. It
    // stays until replaced.
    if (l.directory != workingDirectory() || !unchanged(l.full, l.stamp)) return nullptr;
    return &l;
  }
  return nullptr;
}

void keepPatterns(PatternLibrary library) {
  S_PROSITECACHE* c = cache();
  if (!c) return;
  for (PatternLibrary& l : c->patterns)
    if (l.name == library.name && l.own == library.own) {
      l = std::move(library);
      return;
    }
  c->patterns.push_back(std::move(library));
}

const ProfileLibrary* findProfiles(const std::string& name) {
  S_PROSITECACHE* c = sh ? sh->prositeCache : nullptr;
  if (!c) return nullptr;
  for (const ProfileLibrary& l : c->profiles) {
    if (l.name != name) continue;
    // The name itself is stamped here; if relative, it means the same file only in the same
    // directory.
    if (l.directory != workingDirectory() || !unchanged(l.name, l.stamp)) return nullptr;
    return &l;
  }
  return nullptr;
}

void keepProfiles(ProfileLibrary library) {
  S_PROSITECACHE* c = cache();
  if (!c) return;
  for (ProfileLibrary& l : c->profiles)
    if (l.name == library.name) {
      l = std::move(library);
      return;
    }
  c->profiles.push_back(std::move(library));
}

}  // namespace prositecache

void freePrositeCache() {
  if (!sh) return;
  delete sh->prositeCache;
  // Cleared so that a later keep call starts a new cache.
  sh->prositeCache = nullptr;
}
