// The component dictionary "comp.cif" in the home folder as a bond source
// of read residues: an index of its residue blocks, kept per shell and
// rebuilt when the file's path, time or size changes, and the reading of one
// residue's four-word bond lines.
#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "engine/objects/build/bondlists.h"
#include "engine/objects/model/specialsel.h"  // for vdwRadius
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/util/strhelp.h"  // for s_lib1

// Finds the bonds of one residue in the component dictionary and returns them as index pairs with
// bond codes. rdhebCif opens the file, gets the shell's index from indexOf, looks up the residue's
// padded key and lets readBlock parse the lines at the stored offset. Each line goes to Reader,
// which matches names to atoms, checks distances and records the pairs. The result is all or
// nothing: an unknown bond type or a single unbonded atom gives 0, and the caller's list stays
// untouched.
enum { CIF_MAX_ENTRIES = 19999 };

// Path, modification time and size identify the file the entries were built from; a difference in
// any of them makes the index stale.
struct S_CIFIX {
  std::string path;
  long long seconds = 0, nanoseconds = 0, size = 0;
  bool refused = false;  // too many entries: the file is not used
  struct Entry {
    char key[4];
    long long offset;
  };
  // Lookup is a binary search, so the order by key must hold whenever the index is used.
  std::vector<Entry> entries;  // sorted by key, file order among equals
};

// The pointer is cleared after the delete, so the next lookup builds a new index and a second call
// does no harm.
void freeCifIndex() {
  if (!sh) return;
  delete sh->cifIndex;
  sh->cifIndex = nullptr;
}

namespace bondcif {

// One line of any length without its end; false at the end of the file.
bool readLine(FILE* fp, std::string* line, long long* offset) {
  line->clear();
  int c;
  bool any = false;
  while ((c = std::getc(fp)) != EOF) {
    any = true;
    // The line end is counted too, so after the call the offset is the start of the next line.
    ++*offset;
    if (c == '\n') break;
    line->push_back(static_cast<char>(c));
  }
  // True for an empty line and for a last line without a line end; false only when nothing was
  // left to read.
  return any;
}

// Up to max words of the line and their total count.
int words(const std::string& line, std::vector<std::string>* out, size_t max) {
  out->clear();
  int n = 0;
  size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && std::isspace(static_cast<unsigned char>(line[i]))) i++;
    if (i >= line.size()) break;
    size_t j = i;
    while (j < line.size() && !std::isspace(static_cast<unsigned char>(line[j]))) j++;
    if (out->size() < max) out->push_back(line.substr(i, j - i));
    // Words beyond max are still counted, which lets a caller tell a line of exactly four words
    // from a longer one.
    n++;
    i = j;
  }
  return n;
}

bool keyLess(const S_CIFIX::Entry& a, const S_CIFIX::Entry& b) { return std::memcmp(a.key, b.key, 4) < 0; }

// Builds the whole index or none: false after "too many entries".
bool buildIndex(FILE* fp, S_CIFIX* ix, const char* path) {
  bool bug = settingOn("l_bug");
  std::string line, previous;
  std::vector<std::string> w;
  long long offset = 0, start = 0;
  while (readLine(fp, &line, &offset)) {
    // Keeps the start of the line just read, while start moves on to the next. If the first line
    // takes 10 bytes, here is 0 and start becomes 10.
    long long here = start;
    start = offset;
    if (line.empty() || std::isspace(static_cast<unsigned char>(line[0]))) continue;
    if (words(line, &w, 2) < 2 || w[0].size() < 2 || w[0].size() > 3) continue;
    // Consecutive lines with the same first word form one block, and only the first of them gets
    // an entry.
    if (w[0] == previous) continue;
    previous = w[0];
    if (ix->entries.size() >= CIF_MAX_ENTRIES) {
      wrer("too many entries in %s", path);
      ix->entries.clear();
      return false;
    }
    S_CIFIX::Entry e;
    // Keys are padded with blanks to four bytes and have no terminating null, hence the memcmp and
    // the %.4s. The lookup key must be padded in the same way.
    std::memset(e.key, ' ', 4);
    std::memcpy(e.key, w[0].data(), w[0].size());
    e.offset = here;
    if (bug) wrou(">>>>> %d %.4s %lld\n", static_cast<int>(ix->entries.size()), e.key, here);
    ix->entries.push_back(e);
  }
  // A stable sort keeps repeated names in file order, so the search finds the earliest block.
  std::stable_sort(ix->entries.begin(), ix->entries.end(), keyLess);
  return true;
}

// The shell's index of the file, built when missing or out of date; null
// when the file is refused.
const S_CIFIX* indexOf(FILE* fp, const char* path, const struct stat& st) {
  S_CIFIX* ix = sh->cifIndex;
  if (ix && ix->path == path && ix->seconds == st.st_mtim.tv_sec && ix->nanoseconds == st.st_mtim.tv_nsec &&
      ix->size == st.st_size)
    return ix->refused ? nullptr : ix;
  // The build reads from the current position, so fp must still be at the start of the file.
  freeCifIndex();
  ix = new S_CIFIX;
  ix->path = path;
  ix->seconds = st.st_mtim.tv_sec;
  ix->nanoseconds = st.st_mtim.tv_nsec;
  ix->size = st.st_size;
  // A refused file keeps its empty index, so it is not scanned again for each residue until it
  // changes.
  ix->refused = !buildIndex(fp, ix, path);
  sh->cifIndex = ix;
  return ix->refused ? nullptr : ix;
}

// Aromatic, delocalised and pi bonds share code 4; 0 marks an unknown word, on which readBlock
// gives up the residue.
int bondCode(const std::string& t) {
  if (t == "sing" || t == "s") return 1;
  if (t == "doub" || t == "d") return 2;
  if (t == "trip" || t == "t") return 3;
  if (t == "arom" || t == "a" || t == "delo" || t == "l" || t == "pi" || t == "p") return 4;
  return 0;
}

// Only the outer pair of quotes goes, so 'c1'' becomes c1'. A lone pair of quotes gives an empty
// name, which readBlock skips.
std::string unquoted(const std::string& s) {
  if (s.size() >= 2 && s.front() == '\'' && s.back() == '\'') return s.substr(1, s.size() - 2);
  return s;
}

// The first letter without regard to case, the rest exactly.
bool sameName(const char* atom, const std::string& name) {
  if (name.empty() || name.size() > 4) return false;
  return std::tolower(static_cast<unsigned char>(atom[0])) == std::tolower(static_cast<unsigned char>(name[0])) &&
         !std::strcmp(atom + 1, name.c_str() + 1);
}

// The next atom from position from on with that name; -1 when none.
int findAtom(S_AT* const* atoms, int n, const std::string& name, int from) {
  for (int i = std::max(from, 0); i < n; i++)
    if (sameName(atoms[i]->name, name)) return i;
  return -1;
}

// Compares the full name exactly and looks only past the given atom; it serves to find the next
// alternate location.
int findNamedAfter(S_AT* const* atoms, int n, int after) {
  for (int i = after + 1; i < n; i++)
    if (!std::strcmp(atoms[i]->name, atoms[after]->name)) return i;
  return -1;
}

double dist2(const S_AT* a, const S_AT* b) {
  double dx = a->x - b->x, dy = a->y - b->y, dz = a->z - b->z;
  return dx * dx + dy * dy + dz * dz;
}

// For names starting with s and F, in either order, a fixed sum replaces the radii: times 0.7 it
// gives a limit of 2.4 A.
double radiusSum(const S_AT* a, const S_AT* b) {
  if ((a->name[0] == 's' && b->name[0] == 'F') || (a->name[0] == 'F' && b->name[0] == 's')) return 3.428571428571429;
  return vdwRadius(a) + vdwRadius(b);
}

// Holds the state of one residue: bonded has one flag per atom and must be sized n before the
// first bond.
struct Reader {
  S_AT* const* atoms;
  int n;
  const char* key;
  bool warn;
  std::vector<S_CIFBOND>* pairs;
  std::vector<char> bonded;
  int made = 0, missingH = 0;

  void bond(int i, int j, int code) {
    pairs->push_back({i, j, code});
    bonded[i] = bonded[j] = 1;
    made++;
  }
  // Compares squares to avoid a root, and hands back the limit for the warnings.
  bool close(int i, int j, double* limit) const {
    *limit = 0.7 * radiusSum(atoms[i], atoms[j]);
    return *limit * *limit >= dist2(atoms[i], atoms[j]);
  }
  // The atoms of one bond line, with the search past too distant pairs and
  // the second alternate location.
  void pair(const std::string& n1, const std::string& n2, int code) {
    int i = findAtom(atoms, n, n1, 0);
    int j = i >= 0 ? findAtom(atoms, n, n2, 0) : -1;
    if (i < 0 || j < 0 || i == j) {
      // A missing hydrogen is expected and only counted; other missing atoms are warned about.
      // Both names must be non-empty here.
      if (n1[0] != 'h' && n2[0] != 'h') {
        if (warn)
          wrwarn(" Warning> [451] atom pair '%s' - '%s' not found. Hint: het-atoms in '%s' missing or have wrong names\n",
                 n1.c_str(), n2.c_str(), key);
      } else {
        missingH++;
      }
      return;
    }
    double limit;
    while (!close(i, j, &limit)) {
      if (warn)
        wrwarn(" Warning> [453] atom pair %s - %s too distant (>%.1fA): hint: het-atoms in '%s' may have WRONG names\n",
               n1.c_str(), n2.c_str(), limit, key);
      // Only a name of three or more characters is searched further, the first name before the
      // second. Each pass moves one index upward, so the loop ends.
      if (n1.size() >= 3) i = findAtom(atoms, n, n1, i + 1);
      else if (n2.size() >= 3) j = findAtom(atoms, n, n2, j + 1);
      else return;
      if (i < 0 || j < 0 || i == j) return;
    }
    bond(i, j, code);
    int i2 = blank(atoms[i]->altLoc) ? -1 : findNamedAfter(atoms, n, i);
    int j2 = blank(atoms[j]->altLoc) ? -1 : findNamedAfter(atoms, n, j);
    if (i2 < 0 && j2 < 0) return;
    // An atom without a second location stands in for itself: with one ca and two cb, the ca is
    // bonded to both.
    int a = i2 >= 0 ? i2 : i, b = j2 >= 0 ? j2 : j;
    if (a == b) return;
    if (close(a, b, &limit)) bond(a, b, code);
    else if (warn)
      wrwarn(" Warning> [450] atom pair '%s' - '%s' too (>%.1fA): hint: het-atoms in '%s' may have WRONG names\n",
             n1.c_str(), n2.c_str(), limit, key);
  }
  static bool blank(char c) { return c == ' ' || c == 0; }
};

// Reads the residue's block from offset: 1 with the pairs, else 0.
int readBlock(FILE* fp, long long offset, const std::string& name, const char* key, const char* path, Reader* r) {
  if (std::fseek(fp, static_cast<long>(offset), SEEK_SET) != 0) return 0;
  bool bug = settingOn("l_bug");
  std::string line, prefix = name + " ";
  std::vector<std::string> w;
  long long at = offset;
  bool started = false;
  while (readLine(fp, &line, &at)) {
    for (char& c : line) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    // The block is compared in lower case, so name must arrive in lower case. The trailing blank
    // keeps a longer name with the same beginning from matching.
    if (line.compare(0, prefix.size(), prefix) != 0) break;  // the block's end
    started = true;
    if (words(line, &w, 4) != 4) continue;
    std::string n1 = unquoted(w[1]), n2 = unquoted(w[2]);
    if (n1 == n2) {
      if (r->warn) wrwarn(" Warning> equal atom names in comp.cif: %s %s\n", n1.c_str(), n2.c_str());
      continue;
    }
    if (bug) wrou("rdheboli: %s %s %s\n", n1.c_str(), n2.c_str(), w[3].c_str());
    int code = bondCode(w[3]);
    if (!code) {
      if (r->warn) wrwarn(" Warning> strange bond type %s in %s\n", w[3].c_str(), path);
      return 0;
    }
    if (n1.empty() || n2.empty()) continue;
    r->pair(n1, n2, code);
  }
  // The end of the file ends the last block as well.
  if (!started || !r->made) return 0;
  // One atom without a bond is enough to drop all pairs, since the caller then bonds by distance.
  int unbonded = 0;
  for (int i = 0; i < r->n; i++) unbonded += !r->bonded[i];
  if (bug) wrou(">>>>>>>>  %d %d <<<<<<<<<<<<<\n", unbonded, r->n);
  if (unbonded) {
    if (r->warn)
      wrwarn(" Warning> [451] some (%d) of the atoms in residue %s didn't get bonded, switching to bonding by distance\n",
             unbonded, key);
    return 0;
  }
  if (settingOn("l_info"))
    wrou(" Info> %d connectivity records for residue '%s' read from %s (%d hydrogens missing)\n", r->made, name.c_str(),
         path, r->missingH);
  return 1;
}

}  // namespace bondcif

int rdhebCif(const S_RE* re, S_AT* const* atoms, int n, std::vector<S_CIFBOND>* pairs) {
  if (!re || !n) return 0;
  const char* path = s_lib1("comp.cif");
  if (!path[0]) return 0;
  FILE* fp = std::fopen(path, "r");
  if (!fp) return 0;
  struct stat st;
  // The stamp is taken from the open file, so it describes the same file that is indexed and read.
  const S_CIFIX* ix = fstat(fileno(fp), &st) == 0 ? bondcif::indexOf(fp, path, st) : nullptr;
  std::string name = re->name;
  int ok = 0;
  // Longer names cannot fit a padded key and are not looked up.
  if (ix && name.size() < 4 && !name.empty()) {
    S_CIFIX::Entry probe;
    std::memset(probe.key, ' ', 4);
    // The probe is in capitals while index keys keep the file's case, so only blocks named in
    // capitals are found.
    for (size_t i = 0; i < name.size(); i++) probe.key[i] = static_cast<char>(std::toupper(static_cast<unsigned char>(name[i])));
    if (settingOn("l_bug")) wrou("rena= %.4s \n", probe.key);
    auto it = std::lower_bound(ix->entries.begin(), ix->entries.end(), probe, bondcif::keyLess);
    if (it != ix->entries.end() && !std::memcmp(it->key, probe.key, 4)) {
      char key[5];
      std::memcpy(key, probe.key, 4);
      key[4] = 0;
      for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
      std::vector<S_CIFBOND> found;
      bondcif::Reader r{atoms, n, key, settingOn("l_warn"), &found, std::vector<char>(n, 0)};
      ok = bondcif::readBlock(fp, it->offset, name, key, path, &r);
      // Pairs are collected in a local list and copied only on success, replacing what the
      // caller's list held.
      if (ok) *pairs = found;
    }
  }
  std::fclose(fp);
  return ok;
}
