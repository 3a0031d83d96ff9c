// ATOM and HETATM records of the PDB reader: the residue look-ahead that
// decides residue and molecule breaks, the filling of atoms, ion charges,
// the chain-break test, the merging of HET molecules, the names of the
// molecules and the PDB form of atom names.
#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cmath>
#include <string.h>  // strnlen
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/forcefield/energy/atomcodes.h"
#include "engine/forcefield/energy/elements.h"
#include "engine/forcefield/energy/vdw.h"
#include "engine/io/read/atomnames.h"
#include "engine/io/read/pdbheader.h"
#include "engine/io/read/pdbread.h"
#include "engine/io/read/rdpdb.h"
#include "engine/objects/build/objnames.h"
#include "engine/objects/model/resblock.h"
#include "engine/objects/model/restype.h"
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/vars/vkvars.h"
#include "engine/util/vkalloc.h"

namespace {

enum { AMINO = 0, HETATM = 1, NUCL = 2, METAL = 10, WATER = 11 };

// Columns a..b (1-based) of the line of n characters into out, shorter
// when the line ends.
const char* pdbField(const char* line, int n, int a, int b, char* out) {
  int k = 0;
  for (int c = a; c <= b && c <= n; c++) out[k++] = line[c - 1];
  out[k] = 0;
  return out;
}

const char* pdbField(const char* line, int a, int b, char* out) {
  return pdbField(line, static_cast<int>(std::strlen(line)), a, b, out);
}

bool pdbLong(const char* line, int n, int a, int b, long* v) { return pdbLongField(line, n, a, b, v); }

bool pdbDouble(const char* line, int n, int a, int b, double* v) {
  return pdbRealField(line, n, a, b, v) && std::isfinite(*v);
}

bool pdbLong(const char* line, int a, int b, long* v) {
  return pdbLong(line, static_cast<int>(std::strlen(line)), a, b, v);
}

bool pdbDouble(const char* line, int a, int b, double* v) {
  return pdbDouble(line, static_cast<int>(std::strlen(line)), a, b, v);
}

bool isAtomLine(const char* l) { return pdbPrefix(l, "atom") || pdbPrefix(l, "heta"); }

// The engine name of the line's atom (columns 13-16) in buf; "" when empty.
const char* lineAtomName(const char* line, int n, char* buf);
S_ATCD_* atomCode(S_PDBRD& r, const char* name);

// The memo entry of the line's name when columns 13-16 start with a blank
// (made on first use), else null.
S_PDBRD::BlankName* blankNameEntry(S_PDBRD& r, const char* line, int n) {
  if (n < 16 || line[12] != ' ') return nullptr;
  uint32_t columns;
  std::memcpy(&columns, line + 12, sizeof columns);
  S_PDBRD::BlankName& e = r.blankNames[(columns * 2654435761u) >> 24];
  if (e.named && e.columns == columns) return &e;
  char buf[8];
  const char* name = lineAtomName(line, n, buf);
  e.columns = columns;
  e.named = true;
  e.coded = false;
  size_t k = 0;
  for (; k + 1 < sizeof e.name && name[k]; k++) e.name[k] = name[k];
  e.name[k] = 0;
  return &e;
}

// The look-ahead names each atom once more: its renamings are neither
// printed nor counted twice.
const char* quietAtomName(S_PDBRD& r, const char* line, int n, char* buf) {
  if (const S_PDBRD::BlankName* e = blankNameEntry(r, line, n)) return e->name;
  if (!r.warnRecord) {
    int type = 0;
    r.warnRecord = fnimnaValue("l_warn", &type);
    if (type != WD_LOGICAL) r.warnRecord = nullptr;
  }
  S_VALO* warn = static_cast<S_VALO*>(r.warnRecord);
  unsigned char saved = warn ? warn->value : 0;
  int renamed = sh->renamedAtoms;
  if (warn) warn->value = 0;
  const char* name = lineAtomName(line, n, buf);
  if (warn) warn->value = saved;
  sh->renamedAtoms = renamed;
  return name;
}

const char* lineAtomName(const char* line, int n, char* buf) {
  int k = 0;
  for (int c = 13; c <= 16 && c <= n; c++) buf[k++] = line[c - 1];
  while (k > 0 && buf[k - 1] == ' ') k--;
  buf[k] = 0;
  const char* p = buf;
  while (*p == ' ') p++;
  if (!*p) return "";
  char element[3] = {0, 0, 0};
  bool withElement = n > 77;
  if (withElement) {
    element[0] = line[76] == ' ' ? line[77] : line[76];
    element[1] = line[76] == ' ' ? 0 : line[77];
    if (element[0] == ' ') element[0] = 0;
  }
  // The look-ahead names with the element too (quietAtomName only silences
  // the warnings): a residue's first hydrogen "1hg " with " h" is "hg1"
  // there as well, not a mercury ion that would start a residue of its
  // own. Names of blank-led columns do not depend on the element, so the
  // memo of blankNameEntry keeps them by their columns alone.
  char* got = atna2vk(buf, 0, withElement && element[0] ? element : nullptr);
  return got ? got : "";
}

// Residue identity: columns 18-27 of lines of na and nb characters.
bool sameIdentity(const char* a, int na, const char* b, int nb) {
  if (na >= 27 && nb >= 27) {
    // Both hold all ten columns: two words compared at once.
    uint64_t wa, wb;
    uint16_t ta, tb;
    std::memcpy(&wa, a + 17, sizeof wa);
    std::memcpy(&wb, b + 17, sizeof wb);
    std::memcpy(&ta, a + 25, sizeof ta);
    std::memcpy(&tb, b + 25, sizeof tb);
    return wa == wb && ta == tb;
  }
  int x = (na < 27 ? na : 27) - 17, y = (nb < 27 ? nb : 27) - 17;
  if (x < 0) x = 0;
  if (y < 0) y = 0;
  return x == y && !std::memcmp(a + 17, b + 17, static_cast<size_t>(x));
}

bool inWords(const char* words, const char* name) {
  char w[8];
  std::snprintf(w, sizeof w, "%s ", name);
  for (const char* p = words; (p = std::strstr(p, w)); p++)
    if (p == words || p[-1] == ' ') return true;
  return false;
}

int codeIndex(const S_ATCD_* code) {
  return code && sh->atomCodes ? static_cast<int>(code - sh->atomCodes) : -1;
}

// pdb_atcd of a name, remembered for the read: a file repeats few names.
S_ATCD_* atomCode(S_PDBRD& r, const char* name) {
  // Names of up to seven characters are their own key.
  uint64_t key = 0;
  int k = 0;
  for (; k < 8 && name[k]; k++) key |= static_cast<uint64_t>(static_cast<unsigned char>(name[k])) << (8 * k);
  if (k < 8) {
    auto it = r.shortCodes.find(key);
    if (it != r.shortCodes.end()) return it->second;
    S_ATCD_* code = pdb_atcd(name);
    r.shortCodes.emplace(key, code);
    return code;
  }
  auto it = r.codes.find(name);
  if (it != r.codes.end()) return it->second;
  S_ATCD_* code = pdb_atcd(name);
  r.codes.emplace(name, code);
  return code;
}

// The atomic number of an element symbol of one or two letters (any
// case), 0 when it is none; *hydrogen is set for "h" (deuterium stays as
// its name says).
int symbolElement(char a, char b, bool* hydrogen) {
  // The engine's form: one-letter elements in lower case, two-letter
  // ones capitalised.
  char symbol[3] = {static_cast<char>(std::tolower(static_cast<unsigned char>(a))),
                    static_cast<char>(std::tolower(static_cast<unsigned char>(b))), 0};
  if (symbol[1]) symbol[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(symbol[0])));
  int z = fnMendel(symbol);
  *hydrogen = !std::strcmp(symbol, "h");
  return z > 0 ? z : 0;
}

bool letter(char c) { return std::isalpha(static_cast<unsigned char>(c)) != 0; }

// The element of the line's element columns (77-78) alone, 0 when the
// line is not longer than 77 characters or they hold no symbol.
int columnElement(const char* l, int n, bool* hydrogen) {
  *hydrogen = false;
  if (n <= 77) return 0;
  char a = l[76], b = l[77];
  if (a == ' ') a = b, b = 0;
  return letter(a) && (!b || letter(b)) ? symbolElement(a, b, hydrogen) : 0;
}

// The element of a line: its element columns (77-78) when the line is
// longer than 77 characters and they hold a symbol; otherwise, as entries
// without those columns write it (older ones keep other numbers there),
// the symbol right-aligned in the name columns 13-14 (a four-character
// hydrogen name starts in column 13). The atomic number, 0 when neither
// says.
int lineElement(const char* l, int n, bool* hydrogen) {
  if (int z = columnElement(l, n, hydrogen)) return z;
  if (n < 14) return 0;
  char a = l[12], b = l[13];
  if (!letter(b)) return 0;
  if (a == ' ' || std::isdigit(static_cast<unsigned char>(a))) return symbolElement(b, 0, hydrogen);
  if (!letter(a)) return 0;
  if ((a == 'h' || a == 'H') && n >= 16 && l[15] != ' ') return symbolElement(a, 0, hydrogen);
  return symbolElement(a, b, hydrogen);
}

// The atomic number of an atom code's element (its element text, any
// case), 0 for none (virtual atoms); remembered per code for the read.
int codeElement(S_PDBRD& r, const S_ATCD_* code) {
  int k = codeIndex(code);
  if (k < 0) return 0;
  if (static_cast<size_t>(k) >= r.codeElements.size()) r.codeElements.resize(static_cast<size_t>(k) + 1, -1);
  int& z = r.codeElements[static_cast<size_t>(k)];
  if (z < 0) {
    bool hydrogen = false;
    z = letter(code->element[0]) ? symbolElement(code->element[0], code->element[1], &hydrogen) : 0;
  }
  return z;
}

// pdb_atcdElement of a name, remembered for the read; pdb_atcd when the
// element has no code of one atom.
S_ATCD_* elementCode(S_PDBRD& r, const char* name, int z) {
  uint64_t key = static_cast<uint64_t>(z) << 56;
  for (int k = 0; k < 4 && name[k]; k++) key |= static_cast<uint64_t>(static_cast<unsigned char>(name[k])) << (8 * k);
  auto it = r.elementCodes.find(key);
  if (it != r.elementCodes.end()) return it->second;
  S_ATCD_* code = pdb_atcdElement(name, z);
  if (!code) code = atomCode(r, name);
  r.elementCodes.emplace(key, code);
  return code;
}

// furety of a name, remembered for the read.
S_RETY* libraryType(S_PDBRD& r, const char* name) {
  uint64_t key = 0;
  int k = 0;
  for (; k < 8 && name[k]; k++) key |= static_cast<uint64_t>(static_cast<unsigned char>(name[k])) << (8 * k);
  if (k < 8) {
    auto it = r.shortTypes.find(key);
    if (it != r.shortTypes.end()) return it->second;
    S_RETY* type = furety(name);
    r.shortTypes.emplace(key, type);
    return type;
  }
  auto it = r.types.find(name);
  if (it != r.types.end()) return it->second;
  S_RETY* type = furety(name);
  r.types.emplace(name, type);
  return type;
}

// Line filter of the part selection.
bool partKeeps(const S_PDBRD& r, const char* line, int n) {
  if (!r.part) return true;
  (void)n;
  char name[8];
  pdbField(line, 18, 20, name);
  if (!r.waters && std::strstr(name, "hoh")) return false;
  bool het = line[0] == 'h';
  if (r.chains == "A") {
    if (het) return false;
  } else if (r.chains == "H") {
    if (!het) return false;
  } else if (r.chains != "*") {
    char chain = std::strlen(line) >= 22 ? line[21] : ' ';
    if (r.chains.find(chain) == std::string::npos) return false;
  }
  if (r.range) {
    char key[8];
    pdbField(line, 23, 27, key);
    while (std::strlen(key) < 5) std::strcat(key, " ");
    if (std::strcmp(key, r.first) < 0 || std::strcmp(key, r.last) > 0) return false;
  }
  return true;
}

// What the look-ahead found of one residue.
struct Ahead {
  // The read's list, emptied: one list serves every residue.
  explicit Ahead(std::vector<int>& list) : lines(list) { lines.clear(); }
  std::vector<int>& lines;  // lines whose atoms are made
  int end = 0;             // first line after the residue
  bool metal = false;
  int backbone = 0;
  double n[3] = {0, 0, 0};
  bool hetMerged = false;
};

void backboneBits(Ahead& a, const char* name, const char* line, int n) {
  if (!std::strcmp(name, "ca")) a.backbone |= 0x1;
  else if (!std::strcmp(name, "c")) a.backbone |= 0x4;
  else if (!std::strcmp(name, "n")) {
    a.backbone |= 0x10;
    pdbDouble(line, n, 31, 38, &a.n[0]);
    pdbDouble(line, n, 39, 46, &a.n[1]);
    pdbDouble(line, n, 47, 54, &a.n[2]);
  } else if (!std::strcmp(name, "p")) a.backbone |= 0x100;
  else if (!std::strcmp(name, "o3*") || !std::strcmp(name, "o3'")) a.backbone |= 0x400;
  else if (!std::strcmp(name, "o2*") || !std::strcmp(name, "o2'")) a.backbone |= 0x80;
  else if (name[0] == 'c' && (name[1] == '3' || name[1] == '4' || name[1] == '5') &&
           (name[2] == '*' || name[2] == '\'') && !name[3])
    a.backbone |= 0x40;
}

// A HETATM line after an ATOM residue with its chain, number and insertion
// code (columns 22-27) but another name: a HET group of the table joins
// the residue (with the exact option only a bound one), which takes the
// group's name after its own.
bool hetGroupJoins(S_PDBRD& r, const char* l, int n, const char* head, char* name, Ahead* a) {
  if (l[0] != 'h' || head[0] != 'a' || std::strncmp(l + 21, head + 21, 6)) return false;
  char f[8], group[4];
  pdbField(l, n, 18, 20, f);
  const char* p = f;
  while (*p == ' ') p++;
  int k = 0;
  while (p[k] && p[k] != ' ' && k < 3) group[k] = p[k], k++;
  group[k] = 0;
  const S_PDBRD::Het* h = pdbHetGroup(r, group);
  if (!h || (r.exact && !h->bound)) return false;
  if (!a->hetMerged) {
    a->hetMerged = true;
    char id[12];
    if (r.warn)
      wrwarn(" Warning> [372] merging HET-group \"%s\"(%d atoms) to \"%s\" in  a_%s.\n", h->name, h->atoms,
             pdbField(head, 18, 27, id), r.spec);
    char joined[16];
    std::snprintf(joined, sizeof joined, "%s%s", name, h->name);
    std::snprintf(name, 5, "%.4s", joined);
  }
  return true;
}

// Whether the look-ahead needs the engine name of line j: the residue's
// first line (metal test), atom-name parts, residues the library does not
// know (backbone test) and the nucleotide renamings. Other lines are only
// tested for a missing name.
bool needsName(const S_PDBRD& r, int i, int j, const char* name, const S_RETY* type) {
  return j == i || !r.atoms.empty() || !type || type->classIndex == RETY_UNKNOWN_CLASS ||
         (type->classIndex == NUCL && name[0] == 'd') || (name[0] == 'r' && name[1] == 'u');
}

// Columns 13-16 all blank: the line's engine name is "" (lineAtomName
// keeps every name with another character).
bool blankName(const char* line, int n) {
  for (int c = 13; c <= 16 && c <= n; c++)
    if (line[c - 1] != ' ') return false;
  return true;
}

// Reads ahead over the residue that starts at line i; name and type may
// change (ribonucleotides).
Ahead lookAhead(S_PDBRD& r, int i, char* name, S_RETY** type) {
  Ahead a(r.aheadLines);
  const char* head = r.lines[i];
  int headLength = r.lengths[i];
  int n = static_cast<int>(r.lines.size());
  int j = i;
  for (; j < n; j++) {
    const char* l = r.lines[j];
    int ln = r.lengths[j];
    bool atomLine = isAtomLine(l);
    if (j > i) {
      if (ln < 26) break;
      if (!atomLine) continue;
      if (!sameIdentity(l, ln, head, headLength) && !hetGroupJoins(r, l, ln, head, name, &a)) break;
      if (a.metal && std::strncmp(l + 12, head + 12, 4) && !inWords("alf sf4 wo4 fco fes f3s sf3 nfr nfu c2o c1o cua ", name))
        break;
    }
    if (!atomLine || !partKeeps(r, l, ln)) continue;
    char buf[8];
    const char* an = needsName(r, i, j, name, *type) ? quietAtomName(r, l, ln, buf) : blankName(l, ln) ? "" : "?";
    if (!*an) {
      if (settingOn("l_warn"))
        wrwarn(" Warning> missing atom name in line %d of file %s. Skipped.\n", j + 1, r.source);
      continue;
    }
    if (j == i) {
      // The code fillAtom takes for the name, remembered with it.
      S_PDBRD::BlankName* memo = blankNameEntry(r, l, ln);
      if (memo && !memo->coded) {
        memo->code = atomCode(r, memo->name);
        memo->coded = true;
      }
      a.metal = pdbMetal(memo ? memo->code : atomCode(r, an));
    }
    if (*type && (*type)->classIndex == NUCL && name[0] == 'd' && !std::strcmp(an, "o2'")) {
      name[0] = 'r';
      if (S_RETY* t = libraryType(r, name)) *type = t;
    }
    if (name[0] == 'r' && name[1] == 'u' && an[0] == 'R' && an[1] == 'u') {
      std::strcpy(name, "rut");
      if (S_RETY* t = libraryType(r, "rut3")) *type = t;
    }
    if (!*type || (*type)->classIndex == RETY_UNKNOWN_CLASS) backboneBits(a, an, l, ln);
    if (r.atoms.empty() || inList(r.atoms.c_str(), an)) a.lines.push_back(j);
  }
  a.end = j;
  return a;
}

// The residue name of the line, converted as the reader's conventions say.
void residueName(S_PDBRD& r, const char* line, char* name) {
  char f[8];
  pdbField(line, 18, 20, f);
  int k = 0;
  for (const char* p = f; *p; p++)
    if (*p != ' ') name[k++] = *p;
  name[k] = 0;
  bool het = line[0] == 'h';
  if (!k) {
    char made[16];
    std::snprintf(made, sizeof made, "r%d", (r.ml ? r.ml->nRes : 0) + 1);
    std::snprintf(name, 5, "%.4s", made);
    if (settingOn("l_warn"))
      wrwarn("%s\n Warning>        ^^^--no residue name in line %d of file %s. Using %s instead\n", line,
             r.covered + 2, r.source, name);
    return;
  }
  static const char* const conv[][2] = {{"h2o", "hoh"}, {"oh2", "hoh"}, {"tip", "hoh"}, {"wat", "hoh"}};
  if (k == 1 && std::strchr("gtuca", name[0])) {
    char c = name[0];
    std::snprintf(name, 5, "%c%c", c == 'u' ? 'r' : 'd', c);
    return;
  }
  for (const auto& c : conv)
    if (!std::strcmp(name, c[0])) return (void)std::strcpy(name, c[1]);
  if (!std::strcmp(name, "asz")) return (void)std::strcpy(name, "asp");
  if (het) return;
  static const char* const atomConv[][2] = {
      {"hsp", "hip"}, {"hse", "hie"}, {"hsd", "his"}, {"cyx", "cys"}, {"hid", "his"}};
  for (const auto& c : atomConv)
    if (!std::strcmp(name, c[0])) return (void)std::strcpy(name, c[1]);
}

// A residue type the library does not know, with its class.
S_RETY* newType(const char* name, int classIndex) {
  S_RETY* t = NEW0(S_RETY);
  if (!t) return nullptr;
  t->code = 'X';
  std::snprintf(t->name, sizeof t->name, "%s", name);
  t->description = msncpy(name, -1);
  t->classIndex = classIndex;
  t->entry = -1;
  return t;
}

int classOf(const S_RETY* t) { return t ? t->classIndex : RETY_UNKNOWN_CLASS; }

S_ML* newMolecule(S_PDBRD& r, char chain) {
  S_ML* ml = NEW0(S_ML);
  if (!ml) return nullptr;
  ml->flags = 1;
  ml->selMask = 1;
  ml->ob = r.ob;
  ml->chain = chain;
  ml->name[0] = chain;
  r.tails.push_back({ml, nullptr});
  // The walk to the end starts at the object's latest molecule.
  S_ML** tail = r.ml ? &r.ml->next : &r.ob->firstMol;
  while (*tail) tail = &(*tail)->next;
  *tail = ml;
  r.ml = ml;
  return ml;
}

bool onlyAtomIsMetal(const S_RE* re) {
  const S_AT* a = re ? re->firstAtom : nullptr;
  return a && (!a->next || a->next->re != re) && pdbMetal(a->code);
}

// Whether the residue about to start begins a new molecule.
bool startsMolecule(S_PDBRD& r, const char* line, const char* name, int cls, bool metal,
                    const Ahead& a) {
  char chain = line[21];
  if (!r.ml || r.ml->chain != chain || r.ter) return true;
  bool ionRule = (onlyAtomIsMetal(r.re) || metal) && !inWords("sf4 wo4 ", name);
  if (ionRule || cls == WATER) return true;
  if (cls == HETATM) {
    if (r.re && classOf(r.re->rety) == AMINO && r.re != r.ml->firstRes) {
      if (r.ml->name[0] == ' ' && !r.ml->name[1]) std::strcpy(r.ml->name, "m");
      if (settingOn("l_warn"))
        wrwarn(" Warning> [373] unknown group `%s' after %s may be breaking polypeptide chain\n", name,
               rest(r.re));
    }
    return true;
  }
  if (line[0] == 'h' && cls == AMINO) {
    double x = a.n[0], y = a.n[1], z = a.n[2];
    return broken(r.re, line, &x, &y, &z);
  }
  return false;
}

// Water atoms get the engine's water names: "o", and "ho1"/"ho2"
// alternating over the hydrogens of one read.
void waterName(S_PDBRD& r, S_AT* at) {
  if (at->name[0] == 'o') {
    std::strcpy(at->name, "o");
  } else if (at->name[0] == 'h') {
    char c1 = at->name[1], c2 = c1 ? at->name[2] : 0;
    if (!std::isdigit(static_cast<unsigned char>(c1)) && !std::isdigit(static_cast<unsigned char>(c2))) {
      std::snprintf(at->name, sizeof at->name, "ho%c", r.waterH ? '2' : '1');
      r.waterH ^= 1;
    } else {
      std::snprintf(at->name, sizeof at->name, "ho%c", c1);
    }
  }
}

void blankToM(S_ML* ml) {
  if (ml && ml->name[0] == ' ' && !ml->name[1]) std::strcpy(ml->name, "m");
}

void occupancyAndB(S_PDBRD& r, S_AT* at, const char* l, int n) {
  bool warn = r.warn;
  if (n < 60) {
    at->occ = r.charge ? 0.0f : 1.0f;
    at->bfac = 20.0f;
    return;
  }
  double v = 0, b = 20;
  bool both = pdbOccupancyB(l, n, &v, &b);
  bool ok = both || pdbDouble(l, n, 55, 60, &v);
  if (r.charge || (ok && v >= 0 && v <= 1)) {
    at->occ = static_cast<float>(v);
    if (v > 0) r.posOcc++;
  } else {
    blankToM(r.ml);
    at->occ = 1.0f;
    if (warn) {
      r.badOcc++;
      if (r.badOcc <= 3) wrwarn(" Warning> [378] abnormal occupancy %.2f for atom %s , reset to 1\n", v, atst(at));
      else if (r.badOcc % 100 == 0)
        wrwarn(" Warning> [378] > %d atoms with abnormal occupancy >1. reset to 1.\n", r.badOcc);
    }
  }
  if (!both && (n < 66 || !pdbDouble(l, n, 61, 66, &b))) b = 20;
  at->bfac = static_cast<float>(b);
  if (b < 0 && warn) {
    blankToM(r.ml);
    if (r.negB++ == 0) wrwarn(" Warning> [379] abnormal Bfactor %.2f for atom %s \n", b, atst(at));
  }
}

// Residue renamings that the hydrogens of protonated forms imply.
void protonation(S_PDBRD& r, S_RE* re, const char* an) {
  if (an[0] != 'h') return;  // each renaming below is by a hydrogen's name
  const char* info = nullptr;
  if (!std::strncmp(an, "hd1", 3) && !std::strncmp(re->name, "asp", 3)) {
    std::strcpy(re->name, "ash");
    info = " Info> renamed asp->ash for residue %s\n";
  } else if (!std::strncmp(an, "he1", 3) && !std::strncmp(re->name, "glu", 3)) {
    std::strcpy(re->name, "glh");
    info = " Info> renamed glu->glh for residue %s\n";
  } else if (!std::strncmp(an, "hd1", 3) && !std::strncmp(re->name, "his", 3)) {
    r.hisMark = true;
  } else if (!std::strncmp(an, "he2", 3) && !std::strncmp(re->name, "his", 3)) {
    std::strcpy(re->name, r.hisMark ? "hip" : "hie");
    info = r.hisMark ? " Info> renamed his->hip for residue %s\n" : " Info> renamed his->hie for residue %s\n";
  }
  if (!info) return;
  S_RETY* t = furety(re->name);
  if (t && t->classIndex != RETY_UNKNOWN_CLASS && !isPrivateRety(re->ml, re->rety)) re->rety = t;
  if (settingOn("l_info")) wrou(info, rest(re));
}

// One atom from line l (index i) into at; 0 after a reported error.
int fillAtom(S_PDBRD& r, S_AT* at, S_RE* re, int i, bool het) {
  const char* l = r.lines[i];
  int n = r.lengths[i];
  char buf[8];
  S_PDBRD::BlankName* memo = blankNameEntry(r, l, n);
  const char* name = memo ? memo->name : lineAtomName(l, n, buf);
  int k = 0;
  for (; k < 4 && name[k]; k++) at->name[k] = name[k];
  at->name[k] = 0;
  at->re = re;
  at->selMask |= 1;  // read atoms stand in slot 0, where the viewer picks
  // An atom of a HETATM record or of a HET group takes a code of its
  // element: the longest-prefix rule alone would make "c1", "c2", "c3"
  // united atoms, whose radii bond across a ring. Atoms of standard
  // residues in ATOM records keep the name rule.
  bool hydrogen = false;
  int z = l[0] == 'h' || classOf(re->rety) == HETATM ? lineElement(l, n, &hydrogen) : 0;
  if (z) {
    at->code = elementCode(r, at->name, z);
    if (hydrogen) r.hetHydrogens.push_back(at);
  } else {
    if (memo && !memo->coded) {
      memo->code = atomCode(r, at->name);
      memo->coded = true;
    }
    at->code = memo ? memo->code : atomCode(r, at->name);
    // The element columns win over the name: an atom of a standard
    // residue whose name rule gives a code of another element (a name
    // that cannot read as its element) takes a code of the record's.
    bool columnHydrogen = false;
    int e = columnElement(l, n, &columnHydrogen);
    if (e && codeElement(r, at->code) != e) at->code = elementCode(r, at->name, e);
  }
  int cls = classOf(re->rety);
  bool ca = at->name[0] == 'c' && at->name[1] == 'a' && !at->name[2];
  if (cls == AMINO && ca) re->labelAtom = at;
  if (cls == NUCL && (!std::strcmp(at->name, "c1*") || !std::strcmp(at->name, "c1'"))) re->labelAtom = at;
  if (cls == WATER) waterName(r, at);
  static const char* const coordError[3] = {"[3458] missing X-coord. in line %d of file %s",
                                            "[3459] missing Y-coord. in line %d of file %s",
                                            "[3460] missing Z-coord. in line %d of file %s"};
  double xyz[3];
  if (!pdbCoordinates(l, n, xyz)) {
    for (int k = 0; k < 3; k++)
      if (!pdbDouble(l, n, 31 + 8 * k, 38 + 8 * k, &xyz[k])) return wrer(coordError[k], i + 1, r.source);
  }
  at->x = xyz[0];
  at->y = xyz[1];
  at->z = xyz[2];
  at->altLoc = l[16];
  // 9999.x in every coordinate (compared as doubles: huge values do not fit an integer).
  auto is9999 = [](double v) { return v >= 9999 && v < 10000; };
  if (is9999(at->x) && is9999(at->y) && is9999(at->z) && settingOn("l_warn"))
    wrwarn(" Warning> [452] abnormal x,y,z=9999. for atom '%s' [line %d, file %s] detected. Comment it out "
           "and re-read\n", at->name, i + 1, r.source);
  occupancyAndB(r, at, l, n);
  protonation(r, re, at->name);
  if (!het) {
    r.atomAtoms++;
    if (ca) r.caAtoms++;
  }
  if (r.bug) {
    wrou("#%s\n", l + 1);
    wrou("%s %4d %-4s%c%-3s %c%4d%c   %8.3f%8.3f%8.3f%6.2f%6.2f\n", het ? "hetatm" : "atom  ", i + 1,
         atna2pdb(at), at->altLoc, re->name, re->ml ? re->ml->chain : ' ', re->number, re->ins, at->x,
         at->y, at->z, at->occ, at->bfac);
  }
  return 1;
}

// The residue's number and insertion code from columns 23-27.
int residueNumber(S_PDBRD& r, S_RE* re, int i) {
  const char* l = r.lines[i];
  int length = r.lengths[i];
  long n = 0;
  if (!pdbLong(l, length, 23, 26, &n))
    return wrer("[3456] missing res. number in line %d of file %s", i + 1, r.source);
  char ins = length >= 27 ? l[26] : ' ';
  if (std::isdigit(static_cast<unsigned char>(ins))) {
    n = n * 10 + (ins - '0');
    ins = ' ';
    if (!r.numberWarned && settingOn("l_warn"))
      wrwarn(" Warning> [374] wrong PDB format,e.g.: %s residue number %d is shifted\n", re->name,
             static_cast<int>(n));
    r.numberWarned = true;
  }
  re->number = static_cast<int16_t>(n);
  re->ins = ins ? ins : ' ';
  return 1;
}

// The type of a residue the library does not know, from its backbone.
S_RETY* readerType(S_PDBRD& r, const char* line, const char* name, const Ahead& a, bool* het) {
  int cls = HETATM;
  bool modres = false;
  for (const std::string& m : r.modres) modres = modres || m == name;
  if (modres || pdbKnownModified(name)) {
    if ((a.backbone & 0x15) == 0x15) cls = AMINO;
    else if (a.backbone >= 0x540) cls = NUCL;
    if (cls != HETATM) *het = false;
  }
  bool known = modres || pdbKnownModified(name);
  if (settingOn("l_bug"))
    wrou("%s %s %x %s among HETRES\n", name, reso_[cls], a.backbone, known ? "found" : "NOT found");
  S_RETY* t = newType(name, cls);
  if (t && cls == HETATM) {
    const S_PDBRD::Het* h = pdbHetGroup(r, name);
    if (h && !h->text.empty()) {
      free(t->description);
      t->description = msncpy(h->text.c_str(), -1);
    }
    if (r.re && pdbModifiedSite(r, line)) *het = false;
  }
  return t;
}

// Starts the residue of line i: look-ahead, type, molecule, atom block.
int startResidue(S_PDBRD& r, int i) {
  const char* l = r.lines[i];
  bool het = l[0] == 'h';
  char name[8];
  residueName(r, l, name);
  S_RETY* type = libraryType(r, name);
  if (het && !std::strcmp(name, "unk")) type = nullptr;
  Ahead a = lookAhead(r, i, name, &type);
  r.covered = a.end - 1;
  if (a.lines.empty()) return 1;
  S_RETY* own = nullptr;
  if (!type || type->classIndex == RETY_UNKNOWN_CLASS) {
    own = readerType(r, l, name, a, &het);
    if (!own) return 0;
    type = own;
  }
  int cls = type->classIndex;
  if (startsMolecule(r, l, name, cls, a.metal, a) && !newMolecule(r, l[21])) {
    freeRetyChain(own);
    return 0;
  }
  r.ter = false;
  if (own) {
    own->next = r.ml->ownTypes;
    r.ml->ownTypes = own;
  }
  // The residue, its tables and its atoms are one block.
  int n = static_cast<int>(a.lines.size());
  S_RE* re = newResidueBlock(n, 0);
  if (!re) return 0;
  re->ml = r.ml;
  re->selMask = 1;
  re->rety = type;
  size_t k = 0;
  for (; k + 1 < sizeof re->name && name[k]; k++) re->name[k] = name[k];
  re->name[k] = 0;
  re->ss = cls == AMINO ? '_' : '?';
  // The walk to the end starts at the molecule's latest residue.
  S_RE** tail = r.re && r.re->ml == r.ml ? &r.re->next : &r.ml->firstRes;
  while (*tail) tail = &(*tail)->next;
  *tail = re;
  r.ml->nRes++;
  if (!r.tails.empty() && r.tails.back().first == r.ml) r.tails.back().second = re;
  if (!residueNumber(r, re, i)) return 0;
  if (cls == AMINO) pdbSeqresResidue(r, re, i, a.end);
  pdbResolveSites(r, re, l);
  // Room for the bond block mkboli adds next: an empty slot ("_") that
  // it fills, so neither list grows once more per residue.
  S_AT* atoms = nullptr;
  takeResidueParts(re, n, 0, &atoms, nullptr);
  re->tamm[std::strlen(re->tamm)] = '_';
  re->firstAtom = re->labelAtom = atoms;
  r.hisMark = false;
  for (int k = 0; k < n; k++) {
    S_AT* at = &atoms[k];
    at->prev = r.lastAtom;
    if (r.lastAtom) r.lastAtom->next = at;
    r.lastAtom = at;
    at->re = re;
    if (!fillAtom(r, at, re, a.lines[k], het)) return 0;
  }
  pdbIonCharge(re);
  r.re = re;
  return 1;
}

}  // namespace

bool pdbMetal(const S_ATCD_* code) {
  int k = codeIndex(code);
  return (k >= 281 && k < VK_FIRST_VIRTUAL) || (k > VK_LAST_VIRTUAL && k < 400);
}

void pdbIonCharge(S_RE* re) {
  S_AT* at = re ? re->firstAtom : nullptr;
  if (!at) return;
  const char* n = re->name[0] == ' ' ? re->name + 1 : re->name;
  if (!std::strcmp(n, "i") || !std::strcmp(n, "f") || !std::strcmp(n, "cl") || !std::strcmp(n, "br")) {
    at->fcharge12 = -12;
    at->charge = -1.0f;
  } else if (!std::strcmp(n, "amm")) {
    at->fcharge12 = 12;
    at->charge = 1.0f;
  }
}

// The MMFF type of a hydrogen on an atom of MMFF type parent, 0 when the
// type bears no hydrogen of its own kind (the element decides then). The
// codes of HET atoms come from their names and elements, so only types
// that tell more than the element are taken from them.
int hydrogenOnType(int parent) {
  switch (parent) {
    case 9: return 27;                                   // imine nitrogen
    case 10: case 40: case 43: return 28;                // amide, enamine, sulfonamide
    case 34: case 54: case 55: case 56: case 81: return 36;  // cationic nitrogens
    case 8: case 39: return 23;                          // amine, pyrrole nitrogen
    case 49: return 50;                                  // oxonium
    case 51: return 52;                                  // protonated carbonyl
    case 70: return 31;                                  // water
    default: return 0;
  }
}

// The MMFF type of a hydrogen on an atom of the element (atomic number).
int hydrogenOnElement(int z) {
  switch (z) {
    case 6: case 14: return 5;    // on carbon and silicon
    case 7: return 23;            // on nitrogen
    case 8: return 21;            // on oxygen
    case 15: case 16: return 71;  // on phosphorus and sulfur
    default: return 0;
  }
}

void pdbHydrogenCodes(S_PDBRD& r) {
  for (S_AT* h : r.hetHydrogens) {
    const S_AT* partner = h->nb ? h->nb[0] : nullptr;
    if (!partner || !partner->code) continue;
    bool water = partner->re && classOf(partner->re->rety) == WATER;
    int type = water ? 31 : hydrogenOnType(partner->code->mmffType);
    if (!type) type = hydrogenOnElement(fnMendel(partner->code->name));
    if (!type || (h->code && h->code->mmffType == type)) continue;
    int code = MMFFtoCD(type);
    if (code > 0) h->code = &sh->atomCodes[code];
  }
  r.hetHydrogens.clear();
}

int pdbAtomLine(S_PDBRD& r, int i) {
  const char* l = r.lines[i];
  int n = r.lengths[i];
  if (!partKeeps(r, l, n)) return 1;
  if (n < 54) return wrer("[3453] incomplete ATOM description in line %d of file %s", i + 1, r.source);
  long serial = 0;
  if (!pdbLong(l, n, 7, 11, &serial) || serial < 1)
    return wrer("[3454] missing atom number in line %d of file %s", i + 1, r.source);
  if (i <= r.covered) return 1;
  return startResidue(r, i);
}

bool broken(const S_RE_* previous, const char* line, double* x, double* y, double* z) {
  double n[3] = {*x, *y, *z};
  *x = *y = *z = 0;
  if (!previous || !previous->firstAtom) return false;
  if ((n[0] == 0 && n[1] == 0 && n[2] == 0) || (line[13] == 'n' && line[14] == ' ')) {
    pdbDouble(line, 31, 38, &n[0]);
    pdbDouble(line, 39, 46, &n[1]);
    pdbDouble(line, 47, 54, &n[2]);
  }
  long number = 0;
  pdbLong(line, 23, 26, &number);
  long g = number - previous->number - 1;
  const S_AT* a = previous->firstAtom;
  double d = std::sqrt((a->x - n[0]) * (a->x - n[0]) + (a->y - n[1]) * (a->y - n[1]) + (a->z - n[2]) * (a->z - n[2]));
  if (g >= 1 && g <= 79) return d > std::fmin(static_cast<double>(g), 20.0) * 3.7 + 4.0;
  return d > 4.0;
}

namespace {

S_RE* lastResidue(S_ML* ml) {
  S_RE* re = ml->firstRes;
  while (re && re->next) re = re->next;
  return re;
}

double vdwRadius(const S_ATCD_* code) {
  if (!code || !sh->vwty || code->vdwType < 0 || code->vdwType >= sh->nvwty) return 0;
  return sh->vwty[code->vdwType].rvw;
}

// The residue's atoms: its block runs on along the atom chain.
template <class F>
void forAtoms(S_RE* re, F f) {
  for (S_AT* a = re->firstAtom; a && a->re == re; a = a->next) f(a);
}

// Number of close pairs of heavy, non-metal atoms (stops at 3).
int closePairs(S_RE* x, S_RE* y) {
  int close = 0;
  bool bug = settingOn("l_bug");
  forAtoms(x, [&](S_AT* a) {
    if (close > 2 || a->name[0] == 'h' || codeIndex(a->code) >= 281) return;
    forAtoms(y, [&](S_AT* b) {
      if (close > 2 || b->name[0] == 'h' || codeIndex(b->code) >= 281) return;
      double s = 0.6 * (vdwRadius(a->code) + vdwRadius(b->code));
      double dx = a->x - b->x, dy = a->y - b->y, dz = a->z - b->z;
      if (dx * dx + dy * dy + dz * dz < s * s) {
        close++;
        if (bug) wrou("To be merged %s and %s\n", atst(a), atst(b));
      }
    });
  });
  return close;
}

// Moves the reader-made types of gone to keep and frees gone's record.
void dropMolecule(S_OB* ob, S_ML* gone, S_ML* keep) {
  S_ML** link = &ob->firstMol;
  while (*link && *link != gone) link = &(*link)->next;
  if (*link) *link = gone->next;
  S_RETY** tail = &keep->ownTypes;
  while (*tail) tail = &(*tail)->next;
  *tail = gone->ownTypes;
  gone->ownTypes = nullptr;
  free(gone);
}

// Joins b's first residue to a, whose last residue is la (or a's lone
// residue to b).
void mergePair(S_OB* ob, S_ML* a, S_RE* la, S_ML* b) {
  S_RE* fb = b->firstRes;
  if (a->firstRes == la && fb->next) {
    // A lone HET residue goes to the front of b.
    la->ml = b;
    la->next = b->firstRes;
    b->firstRes = la;
    b->nRes++;
    dropMolecule(ob, a, b);
    return;
  }
  b->firstRes = fb->next;
  b->nRes--;
  fb->next = nullptr;
  fb->ml = a;
  la->next = fb;
  a->nRes++;
  // A type the reader made for the residue goes with it: b may be deleted
  // before a once the molecules are put in another order.
  for (S_RETY** t = &b->ownTypes; *t; t = &(*t)->next)
    if (*t == fb->rety) {
      S_RETY* moved = *t;
      *t = moved->next;
      moved->next = a->ownTypes;
      a->ownTypes = moved;
      break;
    }
  if (!b->firstRes) dropMolecule(ob, b, a);
}

// mergeHetMol with the last residues of the molecules as far as known
// (the reader notes them as it appends): a known one is not walked to.
void mergeKnownTails(S_OB* ob, std::unordered_map<const S_ML*, S_RE*>& tails) {
  bool merged = false, bug = settingOn("l_bug");
  S_ML* a = ob->firstMol;
  while (a && a->next) {
    S_ML* b = a->next;
    auto known = tails.find(a);
    S_RE* la = known != tails.end() && known->second ? known->second : lastResidue(a);
    S_RE* fb = b->firstRes;
    if (!la || !fb) {
      a = b;
      continue;
    }
    bool test = (classOf(la->rety) == HETATM && classOf(fb->rety) != WATER) ||
                (classOf(fb->rety) == HETATM && classOf(la->rety) != WATER) || merged;
    merged = false;
    if (test) {
      if (bug) wrou("To be tested for merge %s and %s\n", mlst(a), mlst(b));
      int n = closePairs(la, fb);
      if (n >= 1 && n <= 2) {
        bool aGoes = a->firstRes == la && fb->next;
        bool bGoes = !aGoes && !fb->next;
        mergePair(ob, a, la, b);
        // Only a's end moves: b keeps its last residue unless it is gone.
        if (aGoes) {
          tails.erase(a);
        } else {
          tails[a] = fb;
          if (bGoes) tails.erase(b);
        }
        merged = true;
        // The walk goes on with the merged molecule.
        if (aGoes) a = b;
        continue;
      }
    }
    a = b;
  }
}

}  // namespace

void mergeHetMol(S_OB_* ob) {
  if (!ob) return;
  std::unordered_map<const S_ML*, S_RE*> none;
  mergeKnownTails(ob, none);
}

namespace {

// The names already given, for appending numbers to a name that an
// earlier molecule has. The rule compares the name with the earlier
// molecules in order and changes it at each match: the number goes after
// the name's own characters (at most 29), one more than the number there
// in the matched name, or 2, so "a", "a", "a" become "a", "a2", "a3".
// That walk starts at the first molecule of the name and goes from each
// match to the first later molecule named as the changed name; these
// steps never change once found (molecules are only added at the end),
// so each is looked up once and walks jump over those already taken:
// many waters, named w, w2, w3 ..., cost n log n instead of n squared.
struct S_MLNAMES {
  std::vector<const char*> names;                          // given names in order
  std::unordered_map<std::string, std::vector<int>> seen;  // indices of each name, rising
  std::unordered_map<uint64_t, int> ahead;  // (index, column): a later match of the walk
  std::vector<int> path;                    // scratch of one walk
};

// A molecule name's room, and the last column its number may start at.
constexpr size_t kNameSize = sizeof(S_ML::name);
constexpr size_t kNumberColumn = 29;

// The name after a match with name, the number at column at.
void bumpedName(const char* name, size_t at, char* out) {
  const char* tail = name + at;
  long k = std::isdigit(static_cast<unsigned char>(*tail)) ? std::strtol(tail, nullptr, 10) + 1 : 2;
  std::memmove(out, name, at);
  std::snprintf(out + at, kNameSize - at, "%ld", k);
}

// The last match of the walk with the number at column at from the
// earlier molecule e.
int walkEnd(S_MLNAMES& t, int e, size_t at) {
  auto key = [at](int k) { return static_cast<uint64_t>(k) << 5 | at; };
  t.path.clear();
  for (;;) {
    int next = -1;
    auto j = t.ahead.find(key(e));
    if (j != t.ahead.end()) {
      next = j->second;
    } else {
      char name[kNameSize];
      bumpedName(t.names[e], at, name);
      auto s = t.seen.find(name);
      if (s != t.seen.end()) {
        auto later = std::upper_bound(s->second.begin(), s->second.end(), e);
        if (later != s->second.end()) next = *later;
      }
    }
    if (next < 0) break;
    t.path.push_back(e);
    e = next;
  }
  for (int k : t.path) t.ahead[key(k)] = e;
  return e;
}

void uniqueName(S_MLNAMES& t, S_ML* ml) {
  size_t n = std::strlen(ml->name);
  auto s = t.seen.find(ml->name);
  if (s == t.seen.end()) return;
  size_t at = n < kNumberColumn ? n : kNumberColumn;
  bumpedName(t.names[walkEnd(t, s->second.front(), at)], at, ml->name);
}

void nameMolecule(S_MLNAMES& t, S_ML* ml, int index, const S_ML* previous) {
  S_RE* first = ml->firstRes;
  char chain = ml->chain ? ml->chain : ' ';
  if (settingOn("l_bug"))
    wrou(" XXX iml=%d %s %s mlna=%s chain= %c firstchar=%c\n", index, first && !first->next ? "ONE" : "MUL",
         previous && previous->firstRes && classOf(previous->firstRes->rety) == HETATM ? "het" : "non",
         ml->name, chain, ml->name[0]);
  if (first && !first->next) {
    if (!std::strcmp(first->name, "hoh") || !std::strcmp(first->name, "dod")) {
      std::snprintf(ml->name, sizeof ml->name, chain == ' ' ? "w" : "w%c", chain);
    } else if (classOf(first->rety) == METAL || classOf(first->rety) == HETATM) {
      if (chain == ' ') std::snprintf(ml->name, sizeof ml->name, "%s", first->name);
      else std::snprintf(ml->name, sizeof ml->name, "%c%s", chain, first->name);
    } else if (!std::strcmp(ml->name, " ")) {
      std::strcpy(ml->name, "m");
    }
  } else if (!std::strcmp(ml->name, " ") || !ml->name[0]) {
    std::strcpy(ml->name, "m");
  }
  for (char* p = ml->name; *p; p++)
    if (!std::isalnum(static_cast<unsigned char>(*p))) *p = '_';
  uniqueName(t, ml);
  if (std::isdigit(static_cast<unsigned char>(ml->name[0])) && !std::isdigit(static_cast<unsigned char>(chain))) {
    char named[32];
    std::snprintf(named, sizeof named, "%c%s", chain == ' ' ? 'm' : chain, ml->name);
    std::snprintf(ml->name, sizeof ml->name, "%s", named);
  }
  if (previous && !std::strcmp(previous->name, ml->name) && settingOn("l_warn"))
    wrwarn(" Warning> [455] identical molecule names found: %s\n", ml->name);
  t.seen[ml->name].push_back(static_cast<int>(t.names.size()));
  t.names.push_back(ml->name);
}

}  // namespace

void pdbNameMolecules(S_OB* ob, const std::vector<std::pair<S_ML*, S_RE*>>& tails) {
  std::unordered_map<const S_ML*, S_RE*> known;
  for (const auto& t : tails) known[t.first] = t.second;
  if (ob) mergeKnownTails(ob, known);
  int k = 1;
  S_ML* previous = nullptr;
  S_MLNAMES names;
  for (S_ML* ml = ob->firstMol; ml; previous = ml, ml = ml->next) nameMolecule(names, ml, k++, previous);
}

const char* atna2pdb(const S_AT_* at) {
  static char out[8];
  const char* s = at ? at->name : "";
  size_t n = ::strnlen(s, 5);
  char c = s[0];
  if (n > 4 || std::isupper(static_cast<unsigned char>(c))) {
    std::snprintf(out, sizeof out, "%.4s", s);
    return out;
  }
  bool moves = (n == 3 || n == 4) && (c == 'd' || c == 'h') &&
               (std::isalpha(static_cast<unsigned char>(s[1])) || n == 4) &&
               std::isdigit(static_cast<unsigned char>(s[n - 1]));
  if (moves && n == 3 && at->nb && at->nb[0] && !at->nb[1] && !std::strcmp(at->nb[0]->name + 1, s + 1))
    moves = false;
  if (moves) std::snprintf(out, sizeof out, "%c%.*s", s[n - 1], static_cast<int>(n - 1), s);
  else if (n == 4) std::snprintf(out, sizeof out, "%s", s);
  else std::snprintf(out, sizeof out, " %s", s);
  return out;
}
