// The starred-section molecule reader: the atoms of a "* atom list"
// section and the bonds of a "* bond list" section become one object with
// one molecule and one residue, never split and without bond-type codes.
// A first pass finds the sections and takes the counts from the numbers of
// their last lines; a second pass fills atoms and bonds in line order.
#include <cctype>
#include <climits>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "engine/functions/text/fileopen.h"
#include "engine/functions/objects/vekname.h"
#include "engine/io/read/atomnames.h"
#include "engine/io/read/rdobjskel.h"
#include "engine/io/read/rdpdb.h"
#include "engine/io/read/rdstruct.h"
#include "engine/objects/build/obname.h"
#include "engine/objects/model/objtree.h"
#include "engine/shell/interp/cmwords.h"
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/objloops.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/util/inbuffer.h"
#include "engine/util/strhelp.h"
#include "engine/util/vkalloc.h"

namespace rdstarred {

bool blank(char c) { return c == ' ' || c == '\t'; }

// Word n (1-based) of a line: its start, and whether a blank follows it;
// null when the line has fewer words.
const char* word(const char* l, int n, bool* terminated) {
  const char* p = l;
  for (int k = 1;; k++) {
    while (blank(*p)) p++;
    if (!*p) return nullptr;
    const char* start = p;
    while (*p && !blank(*p)) p++;
    if (k == n) {
      *terminated = blank(*p);
      return start;
    }
  }
}

// A number of word n that a blank ends; false when missing.
bool number(const char* l, int n, double* v) {
  bool terminated = false;
  const char* w = word(l, n, &terminated);
  if (!w || !terminated) return false;
  char* end = nullptr;
  *v = std::strtod(w, &end);
  return end != w;
}

// The integer that begins word n, 0 when there is none; kept in int.
long long leading(const char* l, int n = 1) {
  bool terminated = false;
  const char* w = word(l, n, &terminated);
  if (!w) return 0;
  long long v = std::strtoll(w, nullptr, 10);
  return v < INT_MIN ? INT_MIN : v > INT_MAX ? INT_MAX : v;
}

bool startsWith(const char* l, const char* p) { return !std::strncmp(l, p, std::strlen(p)); }

struct Sections {
  size_t atomFirst = 0, atomEnd = 0;  // atom lines [atomFirst, atomEnd)
  size_t bondFirst = 0, bondEnd = 0;
};

// The first pass; 0 after its error.
int findSections(const std::vector<char*>& lines, Sections* s) {
  size_t n = lines.size(), k = 0;
  while (k < n && !startsWith(lines[k], "* atom list")) k++;
  if (k >= n) return wrer("[3493] no atom list");
  if (++k >= n || lines[k][0] == '*') return wrer("[3494] no atom list 2");
  s->atomFirst = k;
  while (k < n && lines[k][0] != '*') k++;
  if (k >= n) return wrer("[3495] no atom list 3");
  s->atomEnd = k;
  while (k < n && !startsWith(lines[k], "* bond list")) k++;
  if (k >= n) return wrer("[3496] no bond list");
  if (++k >= n) return wrer("[3497] no bond list 2");
  s->bondFirst = k;
  while (k < n && lines[k][0] != '*') k++;
  if (k >= n) return wrer("[3498] no bond list 3");
  s->bondEnd = k;
  return 1;
}

// One atom line into atom a; 0 after its error (reported).
int atomLine(const char* l, int line, const char* file, S_AT* a) {
  static const char* const kMissing[4] = {"[3499] missing X-coord. in line %d of file %s",
                                          "[3500] missing Y-coord. in line %d of file %s",
                                          "[3501] missing Z-coord. in line %d of file %s",
                                          "[3502] missing charge   in line %d of file %s"};
  static const int kWords[4] = {6, 7, 8, 10};
  double v[4];
  for (int k = 0; k < 4; k++)
    if (!number(l, kWords[k], &v[k])) return wrer(kMissing[k], line, file);
  bool terminated = false;
  const char* name = word(l, 18, &terminated);
  if (!name || !terminated) return wrer("[3503] missing name     in line %d of file %s", line, file);
  size_t n = 0;
  while (n < 4 && name[n] && !blank(name[n])) n++;
  std::memcpy(a->name, name, n);
  a->name[n] = 0;
  a->x = v[0];
  a->y = v[1];
  a->z = v[2];
  a->charge = static_cast<float>(v[3]);
  a->code = pdb_atcd(a->name);
  return 1;
}

// The second pass; 0 after an error. bad is set for the errors that delete
// the object.
int fill(const std::vector<char*>& lines, const Sections& sc, S_READSKEL& s, const char* file, bool* bad) {
  bool bug = settingOn("l_bug");
  int filled = 0;
  for (size_t k = sc.atomFirst; k < sc.atomEnd; k++) {
    const char* l = lines[k];
    int line = static_cast<int>(k + 1);
    if (filled >= s.nat) return *bad = true, wrer("[3504] too many atoms in line %d of file %s", line, file);
    if (leading(l) != filled + 1) skelWarn(" Warning> [405] atom weirdly numbered in line %d\n %s\n", line, l);
    S_AT* a = &s.atoms[filled++];
    if (!atomLine(l, line, file, a)) return *bad = true, 0;
    if (bug) {
      wrou("#%s\n", l);
      wrou("atom   %4d %-4s%c%-3s %c%4d%c   %8.3f%8.3f%8.3f%6.2f%6.2f\n", filled, atna2pdb(a), a->altLoc,
           s.re->name, s.ml->type, s.re->number, s.re->ins, a->x, a->y, a->z, a->occ, a->bfac);
    }
  }
  int bonds = 0;
  for (size_t k = sc.bondFirst; k < sc.bondEnd; k++) {
    const char* l = lines[k];
    int line = static_cast<int>(k + 1);
    if (leading(l) != ++bonds) skelWarn(" Warning> [406] bond weirdly numbered in line %d\n %s\n", line, l);
    long long a = leading(l, 3), b = leading(l, 4);
    if (a < 1 || a > s.nat)
      return wrer("[3505] out-of-range 1st atom number in bond descr. (line %d)\n %s\n", line, l);
    if (b < 1 || b > s.nat)
      return wrer("[3506] out-of-range 2nd atom number in bond descr. (line %d)\n %s\n", line, l);
    // A bond of an atom to itself, or one beyond the bonds the last line
    // numbered, has no room in the lists: it is left out.
    skelAddBondFront(&s, static_cast<int>(a - 1), static_cast<int>(b - 1));
  }
  return 1;
}

}  // namespace rdstarred

int rdStrangeMol(const char* name) {
  using namespace rdstarred;
  // Atom codes come from the libraries, loaded first when missing.
  if (!sh || vknolb(1, 0)) return 0;
  const char* file = gecmst("def");
  if (!vkuopen(0, file, nullptr, ".mol", nullptr, "mol-file") || !sh->gbfibf) return 0;
  bftolw();
  const char* source = sh->gbfina;
  std::vector<char*> lines;
  for (char *p = sh->gbfibf, *end = p + sh->gbfiln; p < end; p += std::strlen(p) + 1) lines.push_back(p);
  Sections sc;
  if (!findSections(lines, &sc)) return bclose(0, nullptr), 0;
  long long nat = leading(lines[sc.atomEnd - 1]);
  long long nbo = sc.bondEnd > sc.bondFirst ? leading(lines[sc.bondEnd - 1]) : 0;
  long long atomLines = static_cast<long long>(sc.atomEnd - sc.atomFirst);
  long long bondLines = static_cast<long long>(sc.bondEnd - sc.bondFirst);
  if (atomLines != nat) skelWarn(" Warning> [403] atoms oddly numbered\n");
  if (bondLines != nbo) skelWarn(" Warning> [404] bonds oddly numbered\n");
  if (settingOn("l_bug"))
    wrou(" nat=%d, nbo=%d [lines %d:%d,%d:%d]\n", static_cast<int>(nat), static_cast<int>(nbo),
         static_cast<int>(sc.atomFirst + 1), static_cast<int>(sc.atomEnd), static_cast<int>(sc.bondFirst + 1),
         static_cast<int>(sc.bondEnd));
  // The counts come from the text: a count that no file of this size can
  // fill fails as the allocation would, before the block size is formed.
  if (nat < 0 || nbo < 0 || nat > sh->gbfiln || nbo > sh->gbfiln || nat + 2 * nbo >= INT_MAX) {
    wrer("%s (%lld atoms, %lld bonds) in rdStrangeMol", NOMORE_MESSAGE[0], nat, nbo);
    return bclose(0, nullptr), 0;
  }
  std::string obName = name ? name : sh->fina.base ? sh->fina.base : "";
  if (obName.empty()) obName = "mol";
  obName = makeVekName(obName.c_str(), 64, MKNAME_VALID | MKNAME_OBJECT);
  const char* confirmed = obNaConfirm(1, obName.c_str());
  if (!confirmed) return bclose(0, nullptr), 0;
  obName = confirmed;
  S_READSKEL s;
  if (!mkReadSkeleton(&s, obName.c_str(), "", nullptr, static_cast<int>(nat), static_cast<int>(nbo)))
    return bclose(0, nullptr), 0;
  // Atoms no line fills stay at the origin with the unknown atom code.
  for (int k = 0; k < s.nat; k++) s.atoms[k].code = sh->atomCodes ? &sh->atomCodes[0] : nullptr;
  bool bad = false;
  if (!fill(lines, sc, s, source, &bad)) {
    if (bad) dtObject(s.ob, 0);
    else countObject();
    return bclose(0, nullptr), 0;
  }
  s.ob->selMask |= 1;
  countObject();
  sh->cuob = s.ob;
  return bclose(0, " Info> 1 molecule (of %d atoms with %d bonds) loaded from ?MOL?-file %s", s.nat, s.nbo, source);
}
