// The listing of the protein sequence databases of one directory: each
// index file (.atb, .pin) read for its counts, printed as one line and kept
// in S_out. The directory is read with opendir and fnmatch, never through
// a shell, so its name is only ever a name.
#include "engine/sequence/analysis/seqdblist.h"

#include <dirent.h>
#include <fnmatch.h>

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "engine/sequence/analysis/seqdbfile.h"
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/pagegate.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/vars/varfree.h"  // freeSarray
#include "engine/shell/vars/vkvars.h"
#include "engine/util/filehelp.h"  // dateofFile
#include "engine/util/vkalloc.h"

namespace seqdblist {

// S_out keeps the first lines only.
const size_t kKept = 99;

std::string format(const char* f, ...) __attribute__((format(printf, 1, 2)));
std::string format(const char* f, ...) {
  va_list a, b;
  va_start(a, f);
  va_copy(b, a);
  int n = std::vsnprintf(nullptr, 0, f, a);
  va_end(a);
  std::string s(n > 0 ? static_cast<size_t>(n) : 0, '\0');
  if (n > 0) std::vsnprintf(&s[0], s.size() + 1, f, b);
  va_end(b);
  return s;
}

bool endsWith(const std::string& s, const char* tail) {
  size_t n = std::strlen(tail);
  return s.size() >= n && s.compare(s.size() - n, n, tail) == 0;
}

// The index files of dir, as "ls -d dir/*.atb dir/*.pin" names and sorts
// them: one list in collation order, hidden files left out.
std::vector<std::string> indexFiles(const std::string& dir) {
  std::vector<std::string> names;
  DIR* d = opendir(dir.c_str());
  if (!d) return names;
  const char* slash = endsWith(dir, "/") || endsWith(dir, "\\") ? "" : "/";
  while (const dirent* e = readdir(d))
    if (fnmatch("*.atb", e->d_name, FNM_PERIOD) == 0 || fnmatch("*.pin", e->d_name, FNM_PERIOD) == 0)
      names.push_back(dir + slash + e->d_name);
  closedir(d);
  std::sort(names.begin(), names.end(),
            [](const std::string& a, const std::string& b) { return std::strcoll(a.c_str(), b.c_str()) < 0; });
  return names;
}

// One database's line; false when it is not listed (its messages given).
bool listOne(const std::string& file, std::string* line) {
  S_SQDB db;
  db.own = endsWith(file, ".atb");
  db.path = file.substr(0, file.size() - 4);
  db.index = file;
  if (!pageMayRead(file.c_str())) return false;
  db.fdIndex = sqdbOpenFile(file);
  if (db.fdIndex < 0) {
    wrou("blast\t%s\t...cannot open...\n", file.c_str());
    return false;
  }
  std::string date = dateofFile(file.c_str());
  int r = sqdbReadHead(db, SQDB_LIST);
  sqdbClose(db);
  if (r == SQDB_NEWER) return false;
  if (r != 1) {
    wrer("[1348] while reading database file %s", db.path.c_str());
    return false;
  }
  if (!db.own && !db.date.empty()) date = db.date;
  *line = format("blast%s\t%-31s\t%7d\t%6.3fM\t%7d\t%s\t%s", db.own ? "" : "2", db.path.c_str(), db.nse,
                 db.total / 1048576.0, db.lemx, date.c_str(), db.title.c_str());
  return true;
}

// S_out's old texts freed, the lines in their place.
int keep(const std::vector<std::string>& lines) {
  int type = 0;
  S_VASTAY* a = static_cast<S_VASTAY*>(fnimnaValue("S_out", &type));
  if (!a || type != WD_SARRAY) return 1;
  freeSarray(a);
  long long n = lines.empty() ? 1 : static_cast<long long>(lines.size());
  void* p = vkRealloc(a->pt, sizeof(char*), n, "sh->vastay[ 2].pt", "char*", __FILE__, __LINE__);
  if (!p) return 0;
  a->pt = static_cast<char**>(p);
  for (const std::string& l : lines) {
    char* t = msncpy(l.c_str(), -1);
    if (!t) return 0;
    a->pt[a->size++] = t;
  }
  return 1;
}

}  // namespace seqdblist

int lsDatabase(int which) {
  using namespace seqdblist;
  std::string dir;
  if (which) {
    dir = format("%s%cblastdb%c", settingText("s_userDir"), '/', '/');
  } else {
    dir = settingText("s_blastdbDir");
    if (dir.empty()) {
      if (settingOn("l_warn")) wrwarn("[1339] Please set your s_blastdbDir variable. e.g. s_blastdbDir=Getenv(\"BLASTDB\")\n");
      return 1;
    }
  }
  if (!pageMayRead(dir.c_str())) return 0;
  std::vector<std::string> files = indexFiles(dir);
  if (files.empty()) return wrer("[1341] no databases found in %s", dir.c_str());
  wrou("# type\t%-31s\tentries\tTot.len\tMax.len\tFile date\n", "path");
  std::vector<std::string> lines;
  for (const std::string& f : files) {
    std::string line;
    if (!listOne(f, &line)) continue;
    wrou("%s\n", line.c_str());
    if (lines.size() < kKept) lines.push_back(line);
  }
  return keep(lines);
}
