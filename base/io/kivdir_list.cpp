// Directory listing by pattern: one directory (optionally recursive), the
// expansion of a path with wildcard parts into the directories it names,
// and KivDir::rdDir, which lists every one of them.
#include "base/io/kivdir.h"

#include <dirent.h>  // for opendir, readdir, closedir

#include "base/io/kivregex.h"
#include "base/values/kivstring.h"
#include "base/values/kivstringvector.h"

namespace {

// The names of a directory's entries other than "." and "..", in the order
// the system gives them; false when it cannot be opened. Reading them all
// first keeps one descriptor open at a time, however deep the recursion.
bool entryNames(const KivString& dir, KivStringVector& names) {
  KivString open = dir.isEmpty() ? KivString(".") : dir.length() == 1 ? dir : dir + "/";
  DIR* d = ::opendir(open.c_str());
  if (!d) return false;
  while (const dirent* e = ::readdir(d)) {
    const char* n = e->d_name;
    if (n[0] == '.' && (n[1] == 0 || (n[1] == '.' && n[2] == 0))) continue;
    names.append(KivString(n));
  }
  ::closedir(d);
  return true;
}

// dir, a '/' unless dir is empty or ends with one, and name.
KivString entryPath(const KivString& dir, const KivString& name) {
  if (dir.isEmpty() || dir.endsWith("/")) return dir + name;
  return dir + "/" + name;
}

bool hasWildcard(const KivString& part) {
  return part.index('*') >= 0 || part.index('?') >= 0 || part.index('[') >= 0;
}

}  // namespace

bool KivDir_rdDir(const KivString& dir, const KivRegex& re, KivStringVector& out,
                  bool dirsOnly, bool fullPaths, bool recursive) {
  KivStringVector names;
  if (!entryNames(dir, names)) return false;
  for (int i = 0; i < names.size(); ++i) {
    const KivString& name = names[i];
    KivString path = entryPath(dir, name);
    bool isDir = (dirsOnly || recursive) && KivDir::isDirectory(path);
    if ((!dirsOnly || isDir) && re.match(name, nullptr)) out.append(fullPaths ? path : name);
    if (recursive && isDir && name[0] != '.')
      KivDir_rdDir(path, re, out, dirsOnly, fullPaths, recursive);
  }
  return true;
}

bool KivDir_rdDir(const KivString& dir, const KivString& wildcard, KivStringVector& out,
                  bool dirsOnly, bool fullPaths, bool recursive) {
  KivRegex re(KivRegex::fromWildcard(wildcard.c_str(), true));
  if (re.compile(0) != 0) return false;  // a broken pattern is never matched
  return KivDir_rdDir(dir, re, out, dirsOnly, fullPaths, recursive);
}

// Each wildcard part is replaced by the matching subdirectories of every
// directory reached so far; the other parts are appended as they are.
bool KivDir_rdDir(const KivStringVector& parts, KivStringVector& out, bool absolute) {
  KivStringVector reached;
  reached.append(absolute ? KivString("/") : KivString(""));
  for (int i = 0; i < parts.size(); ++i) {
    const KivString& part = parts[i];
    KivStringVector next;
    for (int k = 0; k < reached.size(); ++k) {
      if (!hasWildcard(part)) {
        next.append(entryPath(reached[k], part));
        continue;
      }
      KivStringVector matches;
      KivDir_rdDir(reached[k], part, matches, true, false, false);
      matches.sort(1);
      for (int m = 0; m < matches.size(); ++m) next.append(entryPath(reached[k], matches[m]));
    }
    reached = next;
  }
  for (int k = 0; k < reached.size(); ++k) out.append(reached[k]);
  return true;
}

bool KivDir::rdDir(const KivString& path, const KivRegex& re, KivStringVector& out,
                   bool fullPaths, bool dirsOnly, bool recursive) {
  KivStringVector parts(path.split('/', SkipEmptyParts));
  KivStringVector dirs;
  KivDir_rdDir(parts, dirs, isAbsolutePath(path));
  for (int k = 0; k < dirs.size(); ++k)
    KivDir_rdDir(dirs[k], re, out, dirsOnly, fullPaths, recursive);
  return true;
}

bool KivDir::rdDir(const KivString& path, const KivString& wildcard, KivStringVector& out,
                   bool fullPaths, bool dirsOnly, bool recursive) {
  KivRegex re(KivRegex::fromWildcard(wildcard.c_str(), true));
  if (re.compile(0) != 0) return false;
  return rdDir(path, re, out, fullPaths, dirsOnly, recursive);
}
