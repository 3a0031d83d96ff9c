// Atom names and atom codes of read structures. The atom-code table is the
// shell's array of codes in code order; only defined codes take part. The
// renaming counter of atna2vk lives in the shell, from the null-name call
// that starts a file to the empty-name call that ends it.
#include "engine/io/read/atomnames.h"

#include <cctype>
#include <cstring>
#include <vector>

#include "engine/forcefield/energy/atomcodes.h"
#include "engine/forcefield/energy/elements.h"
#include "engine/objects/model/objtree.h"
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/vkshell.h"

int vxFix = 0;

namespace {

// SYBYL type names by MMFF type.
const char* const sybyl_atty[100] = {
    "Du",    "C.3",   "C.2",   "C.2",   "C.1",   "H",     "O.3",   "O.2",   "N.3",   "N.2",
    "N.am",  "F",     "Cl",    "Br",    "I",     "S.3",   "S.2",   "S.o",   "S.o2",  "Si",
    "C.3",   "H",     "C.3",   "H",     "H",     "P.3",   "P.3",   "H",     "H",     "H",
    "C.2",   "H",     "O.co2", "H",     "N.4",   "O.co2", "H",     "C.ar",  "N.ar",  "N.pl3",
    "N.pl3", "C.2",   "N.1",   "N.am",  "S.3",   "N.pl3", "N.2",   "N.1",   "N.2",   "O.2",
    "H",     "O.2",   "H",     "N.2",   "N.2",   "N.pl3", "N.pl3", "C.cat", "N.ar",  "O.3",
    "C.1",   "N.1",   "N.2",   "C.ar",  "C.ar",  "N.ar",  "N.ar",  "N.pl3", "N.4",   "N.pl3",
    "O.3",   "H",     "S.2",   "S.o",   "S.3",   "P.3",   "N.ar",  "Cl",    "C.ar",  "N.ar",
    "C.cat", "N.ar",  "N.ar",  "Du",    "Du",    "Du",    "Du",    "Du",    "Du",    "F",
    "Cl",    "Br",    "Du",    "Du",    "Du",    "Du",    "Du",    "Du",    "Du",    "Du"};

// How a row of the SYBYL table matches a type.
enum { MATCH_WHOLE, MATCH_START, MATCH_THREE };

struct S_SYBYLROW {
  const char* text;
  int how;
  int mmff;
};

// In this order; "c" and "c.3" and the like are two rows of one type.
const S_SYBYLROW kSybylRows[] = {
    {"Br", MATCH_START, 13},   {"Cl", MATCH_START, 12},   {"Si", MATCH_START, 19},
    {"c", MATCH_WHOLE, 1},     {"c.3", MATCH_THREE, 1},   {"c.1", MATCH_THREE, 4},
    {"c.2", MATCH_THREE, 2},   {"c.ar", MATCH_START, 37}, {"c.cat", MATCH_WHOLE, 57},
    {"f", MATCH_START, 11},    {"h", MATCH_START, 5},     {"i", MATCH_START, 14},
    {"n", MATCH_WHOLE, 8},     {"n.3", MATCH_THREE, 8},   {"n.1", MATCH_THREE, 42},
    {"n.2", MATCH_THREE, 9},   {"n.4", MATCH_THREE, 34},  {"n.ar", MATCH_START, 38},
    {"n.am", MATCH_START, 10}, {"n.pl3", MATCH_WHOLE, 40}, {"o", MATCH_WHOLE, 6},
    {"o.3", MATCH_THREE, 6},   {"o.2", MATCH_START, 7},   {"o.co2", MATCH_WHOLE, 32},
    {"p.3", MATCH_WHOLE, 25},  {"p", MATCH_START, 26},    {"s", MATCH_WHOLE, 15},
    {"s.3", MATCH_THREE, 15},  {"s.o", MATCH_WHOLE, 17},  {"s.o2", MATCH_START, 18},
    {"s.2", MATCH_THREE, 16},
};

bool rowMatches(const S_SYBYLROW& row, const char* type) {
  switch (row.how) {
    case MATCH_WHOLE: return !strcmp(type, row.text);
    case MATCH_START: return !strncmp(type, row.text, strlen(row.text));
    default: return !strncmp(type, row.text, 3);
  }
}

// The defined codes in code order; false at the end.
bool nextCode(int* k, S_ATCD_** code) {
  while (sh && sh->atomCodes && *k < sh->natcd) {
    S_ATCD_* c = &sh->atomCodes[(*k)++];
    if (c->defined || c == sh->atomCodes) {
      *code = c;
      return true;
    }
  }
  return false;
}

bool tableEmpty() { return !sh || !sh->atomCodes || sh->natcd <= 0; }

// Moves the first character to the end ("1hb" becomes "hb1").
void rotate(char* s) {
  size_t n = strlen(s);
  if (n < 2) return;
  char c = s[0];
  memmove(s, s + 1, n - 1);
  s[n - 1] = c;
}

void trimRight(char* s) {
  for (size_t n = strlen(s); n > 0 && s[n - 1] == ' '; n--) s[n - 1] = 0;
}

bool isLetter(char c) { return isalpha(static_cast<unsigned char>(c)) != 0; }
bool isDigit(char c) { return isdigit(static_cast<unsigned char>(c)) != 0; }

// Whether a rename is to be printed; the counter grows either way.
bool printRename() {
  bool print = settingOn("l_warn") && sh->renamedAtoms < 3;
  return print;
}

// Rotates the name with the warning of the given number ([394] or [396]).
char* rotateWarned(char* name, int number, bool counted) {
  char before[8];
  snprintf(before, sizeof before, "%s", name);
  char c = name[0];
  rotate(name);
  if (!counted) return name;
  if (printRename())
    wrwarn(" Warning> [%d] renaming atom \"%-4s\" to \"%s%c\" (Use option  exact  to override)\n",
           number, before, before + 1, c);
  sh->renamedAtoms++;
  return name;
}

// Step for a PDB element field whose second letter matches the name's.
char* byElement(char* name, const char* element) {
  char c = name[0];
  if (c == element[0]) {
    name[0] = static_cast<char>(toupper(static_cast<unsigned char>(c)));
    return name;
  }
  if (c == 'h' && element[1] == 'h') return name;
  if (settingOn("l_warn")) {
    if (sh->renamedAtoms < 3)
      wrwarn(" Warning> [393] renaming atom \"%c%s\" to \"%s%c\"\n", c, name + 1, name + 1, c);
    else if (sh->renamedAtoms % 50 == 0)
      wrwarn(" Warning> [393] >%d atoms renamed\n", sh->renamedAtoms);
  }
  rotate(name);
  sh->renamedAtoms++;
  return name;
}

// The one-letter element an element field names ("h" as the PDB reader
// passes it, or " h" as columns 77-78 hold it; deuterium "d" too), 0 when
// it names none or a two-letter element. A name of such a record stays in
// the one-letter form: "1hg" with the field " h" is the hydrogen "hg1",
// not the mercury "Hg1".
char oneLetterElement(const char* element) {
  if (!element) return 0;
  const char* e = element[0] == ' ' ? element + 1 : element;
  if (!isLetter(e[0]) || (e[1] && e[1] != ' ')) return 0;
  char symbol[2] = {static_cast<char>(tolower(static_cast<unsigned char>(e[0]))), 0};
  return fnMendel(symbol) > 0 ? symbol[0] : 0;
}

// Whether a name of two letters may start with a two-letter element.
bool elementCandidate(const char* name, const char* element) {
  char c = name[0], second = name[1];
  return !strchr("abenpicg", c) || (!vxFix && !strchr("cnosph", second)) ||
         (element && element[0] == ' ' && element[1] != second) || !strncmp(name, "co", 2);
}

// The defined codes by their name's first character, and the codes of one
// atom (united atoms left out) by the element their name names, each in
// code order from code 1 on (code 0 takes part in the first list only), as
// the scans of nextCode would meet them. It is made again whenever the
// table differs from the copy it was made of, in any byte: a command that
// edits or reloads the codes between two reads is seen by the next read.
// Within a read (AtomCodeReadScope) the table stays as it is, and the
// comparison is made once, at the read's first lookup.
struct CodeIndex {
  const S_ATCD_* table = nullptr;
  int count = -1;
  std::vector<S_ATCD_> copy;
  std::vector<int> byFirst[256];
  std::vector<std::vector<int>> byElement;
};

CodeIndex& theIndex() {
  static CodeIndex x;
  return x;
}

int trustDepth = 0;
bool trusted = false;  // checked in the current read scope

bool indexCurrent(const CodeIndex& x) {
  return x.table == sh->atomCodes && x.count == sh->natcd &&
         !std::memcmp(x.copy.data(), sh->atomCodes, sizeof(S_ATCD_) * static_cast<size_t>(sh->natcd));
}

void buildIndex(CodeIndex& x) {
  x.table = sh->atomCodes;
  x.count = sh->natcd;
  x.copy.assign(sh->atomCodes, sh->atomCodes + sh->natcd);
  for (std::vector<int>& v : x.byFirst) v.clear();
  x.byElement.clear();
  S_ATCD_* c = nullptr;
  for (int k = 0; nextCode(&k, &c);) {
    int i = static_cast<int>(c - sh->atomCodes);
    x.byFirst[static_cast<unsigned char>(c->name[0])].push_back(i);
    if (i == 0 || c->vdwType2 != c->vdwType) continue;
    int z = fnMendel(c->name);
    if (z < 1) continue;
    if (static_cast<size_t>(z) >= x.byElement.size()) x.byElement.resize(static_cast<size_t>(z) + 1);
    x.byElement[static_cast<size_t>(z)].push_back(i);
  }
}

// The index of the current table (not empty: the callers check) within a
// read's scope; null outside one, where the lookups scan the table (a
// check of the whole table at every call would cost as much as the scan).
const CodeIndex* codeIndex() {
  if (trustDepth == 0) return nullptr;
  CodeIndex& x = theIndex();
  if (trusted && x.table == sh->atomCodes && x.count == sh->natcd) return &x;
  if (!indexCurrent(x)) buildIndex(x);
  trusted = true;
  return &x;
}

}  // namespace

int inList(const char* list, const char* word) {
  if (!list || !*list || !word) return 0;
  size_t n = strlen(word);
  for (const char* p = list;;) {
    size_t len = strcspn(p, ",/");
    if (len == n && !strncmp(p, word, n)) return 1;
    if (!p[len]) return 0;
    p += len + 1;
  }
}

S_ATCD_* isatcd(const char* name) {
  if (!name || tableEmpty()) return nullptr;
  if (const CodeIndex* x = codeIndex()) {
    for (int k : x->byFirst[static_cast<unsigned char>(name[0])]) {
      S_ATCD_* c = &sh->atomCodes[k];
      if (!c->name[1] || (name[0] && c->name[1] == name[1])) return c;
    }
    return nullptr;
  }
  S_ATCD_* c = nullptr;
  for (int k = 0; nextCode(&k, &c);)
    if (c->name[0] == name[0] && (!c->name[1] || (name[0] && c->name[1] == name[1]))) return c;
  return nullptr;
}

// How many leading characters of name the code's name shares.
static int codePrefixLength(const char* name, const S_ATCD_* c) {
  int n = 0;
  while (name[n] && n < static_cast<int>(sizeof c->name) && name[n] == c->name[n]) n++;
  return n;
}

// Whether c is a better match of name than the best so far (the first in
// table order on ties).
static bool longer(const char* name, S_ATCD_* c, S_ATCD_** best, int* bestLength) {
  int n = codePrefixLength(name, c);
  if (n <= *bestLength) return false;
  *best = c;
  *bestLength = n;
  return true;
}

S_ATCD_* pdb_atcd(const char* name) {
  if (tableEmpty()) return nullptr;
  S_ATCD_* best = sh->atomCodes;
  if (!name || !name[0]) return best;
  int bestLength = 0;
  if (const CodeIndex* x = codeIndex()) {
    for (int k : x->byFirst[static_cast<unsigned char>(name[0])]) longer(name, &sh->atomCodes[k], &best, &bestLength);
    return best;
  }
  S_ATCD_* c = nullptr;
  for (int k = 0; nextCode(&k, &c);)
    if (c->name[0] == name[0]) longer(name, c, &best, &bestLength);
  return best;
}

S_ATCD_* pdb_atcdElement(const char* name, int element) {
  if (tableEmpty() || !name || element < 1) return nullptr;
  S_ATCD_* best = nullptr;
  int bestLength = -1;
  if (const CodeIndex* x = codeIndex()) {
    if (static_cast<size_t>(element) >= x->byElement.size()) return nullptr;
    for (int k : x->byElement[static_cast<size_t>(element)]) longer(name, &sh->atomCodes[k], &best, &bestLength);
    return best;
  }
  S_ATCD_* c = nullptr;
  for (int k = 1; nextCode(&k, &c);) {
    // A united atom's radius holds its hydrogens: a record of one atom
    // (with its hydrogens listed apart or missing) is not one. The element
    // is looked up last, only for a code that would be the better match.
    if (c->vdwType2 != c->vdwType) continue;
    if (codePrefixLength(name, c) <= bestLength || fnMendel(c->name) != element) continue;
    longer(name, c, &best, &bestLength);
  }
  return best;
}

int fnatcd(const char* name) {
  for (int k = 0; sh->atcdNames && k < sh->natcdNames; k++)
    if (!std::strcmp(sh->atcdNames[k], name)) return k + 1;
  return -1;
}

S_ATCD_* mol2_atcd(const char* type) {
  int mmff = 0;
  for (const S_SYBYLROW& row : kSybylRows)
    if (type && rowMatches(row, type)) {
      mmff = row.mmff;
      break;
    }
  int code = MMFFtoCD(mmff);
  if (code < 0 || tableEmpty()) return nullptr;
  return &sh->atomCodes[code];
}

const char* mmff2sybyl(const S_AT_* atom) {
  if (!atom || !atom->code) return nullptr;
  int type = atom->code->mmffType;
  if (type == 18) {
    int oxygens = 0;
    for (S_AT_** b = atom->nb; b && *b; b++)
      if ((*b)->name[0] == 'o') oxygens++;
    return oxygens > 1 ? "S.o2" : "S.3";
  }
  if (type == 32) {
    const S_AT_* first = atom->nb ? atom->nb[0] : nullptr;
    return first && (first->name[0] == 'c' || first->name[0] == 'p') ? "O.co2" : "O.2";
  }
  return type >= 0 && type < 100 ? sybyl_atty[type] : nullptr;
}

void dbgrco(const double* m, const double* f, double* x) {
  x[0] = m[0] * f[0] + m[1] * f[1] + m[2] * f[2];
  x[1] = m[4] * f[1] + m[5] * f[2];
  x[2] = m[8] * f[2];
}

char* atna2vk(char* name, int mode, const char* element) {
  static char none[1] = "";
  if (!name) {
    if (sh) sh->renamedAtoms = 0;
    return none;
  }
  if (!name[0]) {
    if (sh && settingOn("l_warn") && sh->renamedAtoms)
      wrwarn(" Warning> [394] %d atoms renamed\n", sh->renamedAtoms);
    return name;
  }
  if (element && element[0] && element[1] && element[1] == name[1] && isLetter(name[0]))
    return byElement(name, element);
  trimRight(name);
  if (strlen(name) > 2 && name[2] == ' ') {
    name[2] = '_';
    trimRight(name);
  }
  if (name[0] == ' ') {
    char* p = name + 1;
    if ((p[0] == 'g' && p[1] && strchr("cnosph", p[1])) || (p[0] == 'n' && p[1] == 'n')) rotate(p);
    return p;
  }
  if (isDigit(name[0]) && (!name[1] || !name[2] || !isDigit(name[3]))) rotate(name);
  char c = name[0];
  if (!strncmp(name, "Du", 2) || !strncmp(name, "Lp", 2)) return name;
  size_t n = strlen(name);
  if (isLetter(c) && isLetter(name[1])) {
    bool star = name[2] == '*' || (name[2] && name[3] == '*');
    if (star || !elementCandidate(name, element)) return rotateWarned(name, 394, mode == 0);
    if (mode == 0 && (n <= 3 || !strncmp(name, "cl", 2)) && !oneLetterElement(element)) {
      char symbol[3] = {static_cast<char>(toupper(static_cast<unsigned char>(c))),
                        static_cast<char>(tolower(static_cast<unsigned char>(name[1]))), 0};
      if (fnMendel(symbol) > 0) {
        char before[8];
        snprintf(before, sizeof before, "%s", name + 1);
        name[0] = symbol[0];
        if (strchr("hcnsop", c)) {
          if (printRename())
            wrwarn(" Warning> [395] renaming atom \"%c%-3s\" to \"%s\" (Use option  exact  to override)\n",
                   c, before, name);
          sh->renamedAtoms++;
        }
        return name;
      }
    }
  }
  if (c != 'q' && !isatcd(name) && isatcd(name + 1)) return rotateWarned(name, 396, !isDigit(c));
  return name;
}

AtomCodeReadScope::AtomCodeReadScope() {
  if (trustDepth++ == 0) trusted = false;
}

AtomCodeReadScope::~AtomCodeReadScope() {
  if (--trustDepth == 0) trusted = false;
}
