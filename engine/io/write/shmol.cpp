// shMol, the molfile and SD writer (header, counts, atoms, bonds, charge
// lines, data items from the comment's scores, the cell and the caller's
// items), and shMol2, the MOL2 writer (molecule, atoms, bonds,
// substructures, cell). Each record is composed whole and then written,
// so a refused record leaves nothing behind.
#include "engine/io/write/shmol.h"

#include <cctype>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/io/read/atomnames.h"
#include "engine/objects/model/objtree.h"
#include "engine/objects/model/restype.h"
#include "engine/objects/model/selslots.h"
#include "engine/shell/interp/cmwords.h"
#include "engine/shell/interp/interrupt.h"
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vocabulary.h"
#include "engine/shell/vars/vkvars.h"

namespace shmol {

// The widest count the molfile's "%3d" fields hold.
const int kMolCountLimit = 999;
const double kDegrees = 57.29577951308232;

void appendf(std::string& s, const char* format, ...) __attribute__((format(printf, 2, 3)));
// Appends formatted text of whatever length. The first pass goes to a stack buffer and also yields
// the needed length; 511 characters still fit with the terminator, while 512 take the heap path. A
// formatting error adds nothing.
void appendf(std::string& s, const char* format, ...) {
  char buffer[512];
  va_list args;
  va_start(args, format);
  int n = std::vsnprintf(buffer, sizeof buffer, format, args);
  va_end(args);
  if (n < 0) return;
  if (static_cast<size_t>(n) < sizeof buffer) {
    s.append(buffer, static_cast<size_t>(n));
    return;
  }
  std::vector<char> big(static_cast<size_t>(n) + 1);
  // The first vsnprintf used up the argument list, so it has to be started again before the second
  // pass.
  va_start(args, format);
  std::vsnprintf(big.data(), big.size(), format, args);
  va_end(args);
  s.append(big.data(), static_cast<size_t>(n));
}

// Bond codes are packed four bits per neighbour, in the order of the nb list: with bondCodes 0x21,
// entry 0 gives 1 and entry 1 gives 2. The word is read for eight neighbours; later ones get code
// 0.
int bondCode(const S_AT* a, int entry) { return entry < 8 ? static_cast<int>((a->bondCodes >> (4 * entry)) & 15) : 0; }

// The objects of the slot.
std::vector<S_OB*> objectsOf(int slot, uint32_t mask) {
  std::vector<S_OB*> v;
  // Slot 0 means the current object whatever its own mask says, but its atoms must still carry bit
  // 0 to be numbered.
  if (slot == 0) {
    if (sh->cuob) v.push_back(sh->cuob);
    return v;
  }
  for (S_OB* o = sh->firstObject; o; o = o->next)
    if (o->selMask & mask) v.push_back(o);
  return v;
}

// The selected atoms of one object numbered from 1 in atom order, and the
// bonds between them counted once. Virtual atoms leave the slot unless
// they are asked for.
struct Numbering {
  std::vector<S_AT*> atoms;
  std::unordered_map<const S_AT*, int> number;
  int bonds = 0;

  // Building the numbering changes the model: with virt false, selected virtual atoms lose the
  // slot's bit and stay deselected after the writer returns. An atom is numbered only if its
  // residue is selected too, so a->re is never null for a numbered atom.
  Numbering(S_OB* ob, uint32_t mask, bool virt) {
    for (S_AT* a = obFirstAtom(ob); a; a = a->next) {
      if (!virt && (a->selMask & mask) && isVirtual(a)) a->selMask &= ~mask;
      if (!(a->selMask & mask) || !a->re || !(a->re->selMask & mask)) continue;
      atoms.push_back(a);
      number[a] = static_cast<int>(atoms.size());
    }
    // A bond between numbered atoms stands in both neighbour lists and is counted from the lower
    // number only. An unnumbered neighbour gives 0 and fails the same test. eachBond must keep
    // this condition, or the count in the header would differ from the bond lines written.
    for (size_t i = 0; i < atoms.size(); i++)
      for (S_AT** b = atoms[i]->nb; b && *b; b++)
        if (of(*b) > static_cast<int>(i) + 1) bonds++;
  }
  int of(const S_AT* a) const {
    auto it = number.find(a);
    return it == number.end() ? 0 : it->second;
  }
};

// Calls f(i, j, code) for every bond of two numbered atoms, i < j.
template <class F>
void eachBond(const Numbering& n, F f) {
  for (size_t i = 0; i < n.atoms.size(); i++) {
    const S_AT* a = n.atoms[i];
    // k must advance for unnumbered neighbours as well, because it is the index of the bond's code
    // in bondCodes.
    int k = 0;
    for (S_AT** b = a->nb; b && *b; b++, k++) {
      int j = n.of(*b);
      if (j > static_cast<int>(i) + 1) f(static_cast<int>(i) + 1, j, bondCode(a, k));
    }
  }
}

// Formal charges are stored in twelfths of a unit. Only whole, non-zero charges pass: 12 and -24
// do, a third (4) does not.
bool chargedForLines(int q) { return q != 0 && q % 12 == 0; }

// The atom line's charge field counts downwards: +1 (12) gives 3, +3 (36) gives 1, -1 (-12) gives
// 5, -3 (-36) gives 7. Zero, fractional and larger charges give 0; a whole charge beyond 3 can
// still appear in the charge lines.
int chargeCode(int q) {
  if (q == 0 || q % 12 != 0 || q > 36 || q < -36) return 0;
  return 4 - q / 12;
}

// Internal codes 5 and 6 are written as plain single and double bonds, and code 0 as type 8. The
// mask keeps the index inside the table.
int molBondType(int code) {
  static const int kTypes[16] = {8, 1, 2, 3, 4, 1, 2, 7, 8, 9, 10, 11, 12, 13, 14, 15};
  return kTypes[code & 15];
}

const char* mol2BondType(int code) {
  switch (code) {
    case 2: case 6: return "2";
    case 3: return "3";
    case 4: return "ar";
    case 8: return "un";
    case 9: return "4";
    case 10: return "am";
    default: return "1";
  }
}

// The SD items of the comment's scores and the text before them.
void scoreItems(std::string& s, const char* comment, bool& any) {
  // Everything before this marker is free text and becomes the REMARK item; a comment without the
  // marker adds no items at all.
  const char* scores = comment ? std::strstr(comment, "SCORES> ") : nullptr;
  if (!scores) return;
  static const char* const kKeys[][2] = {{"No ", "No"},         {"Nat=", "Nat"},     {"Nva=", "Nva"},
                                         {"dEhb=", "dEhb"},     {"dEgrid=", "dEgrid"}, {"dEin=", "dEin"},
                                         {"dEsurf=", "dEsurf"}, {"dEel=", "dEel"},   {"dEhp=", "dEhp"},
                                         {"Score=", "Score"},   {"mfScore=", "mfScore"}};
  char value[256];
  for (const auto& k : kKeys) {
    if (!findValue(scores, k[0], value, sizeof value)) continue;
    // Items here end without a blank line, so each one first closes its predecessor. The caller
    // carries any on to know whether a separator is still owed.
    if (any) s += "\n";
    appendf(s, ">  <%s>\n%s\n", k[1], value);
    any = true;
  }
  if (scores > comment) {
    if (any) s += "\n";
    s += ">  <REMARK>\n";
    s.append(comment, static_cast<size_t>(scores - comment));
    s += "\n";
    any = true;
  }
}

// One molfile and SD record; false (nothing added) when a count does not
// fit its field.
bool molRecord(std::string& s, S_OB* ob, uint32_t mask, const char* name, const S_VASTAY* items,
               unsigned long long flags) {
  // Both limits are checked before the first append, which is what leaves s untouched on refusal.
  Numbering n(ob, mask, (flags & KF_virtual) != 0);
  int atoms = static_cast<int>(n.atoms.size());
  if (atoms > kMolCountLimit) {
    wrer("[2749] a_%.63s has %d atoms: a molfile holds at most %d; not written", ob->name, atoms, kMolCountLimit);
    return false;
  }
  if (n.bonds > kMolCountLimit) {
    wrer("[2749] a_%.63s has %d bonds: a molfile holds at most %d; not written", ob->name, n.bonds, kMolCountLimit);
    return false;
  }
  bool charges = (flags & KF_charge) != 0;
  std::vector<int> charged;
  for (int i = 0; i < atoms; i++)
    if (chargedForLines(n.atoms[i]->fcharge12)) charged.push_back(i + 1);
  int c = static_cast<int>(charged.size());
  // The count covers the charge lines, eight atoms to a line rounded up, plus the closing "M
  // END": 9 charged atoms give 2 + 1 = 3.
  int properties = charges && c ? (c + 7) / 8 + 1 : 0;
  std::time_t now = std::time(nullptr);
  std::tm t{};
  localtime_r(&now, &t);
  appendf(s, "%s\n  %-8s%2d%2d%2d%2d%2d%2s                              \n%s\n", name && name[0] ? name : ob->name,
          sfwna, t.tm_mon + 1, t.tm_mday, t.tm_year % 100, t.tm_hour, t.tm_min, "3D", "");
  appendf(s, "%3d%3d                        %3d%6s\n", atoms, n.bonds, properties, " V2000");
  bool exact = (flags & KF_exact) != 0;
  for (const S_AT* a : n.atoms)
    appendf(s, "%10.4f%10.4f%10.4f %-3s%2d%3d%3d\n", a->x, a->y, a->z, exact ? a->name : atna2mol(a), 0,
            chargeCode(a->fcharge12), static_cast<int>(a->stereo & 3));
  eachBond(n, [&](int i, int j, int code) { appendf(s, "%3d%3d%3d\n", i, j, molBondType(code)); });
  // Each entry of a charge line is two fields of four columns, as molfile
  // readers take them.
  if (charges)
    for (int k = 0; k < c; k += 8) {
      int group = c - k < 8 ? c - k : 8;
      appendf(s, "M  CHG%3d", group);
      for (int g = 0; g < group; g++) {
        // The charged list holds atom numbers from 1, as the file needs them, hence the step back
        // by one to index the atoms.
        int i = charged[static_cast<size_t>(k + g)];
        appendf(s, "%4d%4d", i, n.atoms[static_cast<size_t>(i - 1)]->fcharge12 / 12);
      }
      s += "\n";
    }
  s += "M  END\n";
  bool any = false;
  scoreItems(s, ob->remark, any);
  if (const S_SY* y = ob->symmetry) {
    if (any) s += "\n";
    appendf(s, "> <crysym>\n%d %d %d %.3f %.3f %.3f %.3f %.3f %.3f\n", y->number, y->setting, y->z, y->cell[0],
            y->cell[1], y->cell[2], y->cell[3] * kDegrees, y->cell[4] * kDegrees, y->cell[5] * kDegrees);
    any = true;
  }
  bool given = false;
  for (int k = 0; items && k < items->size; k++) {
    const char* text = items->pt ? items->pt[k] : nullptr;
    // An item splits at its first blank: "resolution 2.0" becomes the tag resolution with the
    // value 2.0. Items without a blank have no value and are skipped.
    const char* blank = text ? std::strchr(text, ' ') : nullptr;
    if (!text || !text[0] || !blank) continue;
    // The caller's items end with their own blank line, so the separator is needed once, between
    // the earlier items and the first of these.
    if (any && !given) s += "\n";
    given = true;
    const char* value = blank;
    while (*value == ' ') value++;
    appendf(s, ">  <%.*s>\n", static_cast<int>(blank - text), text);
    appendf(s, "%s\n\n", value);
  }
  // A blank line must precede the record end. The caller's items have already left one; otherwise
  // it is added here.
  s += given ? "$$$$\n" : "\n$$$$\n";
  return true;
}

// Residues without a type get 13, which matches neither of the classes tested below (0 protein, 2
// nucleic acid).
int residueClass(const S_RE* re) { return re && re->rety ? re->rety->classIndex : 13; }

// Judges the whole object by the first two residues of its first molecule; class 0 in either one
// wins over class 2. An object without molecules or residues is SMALL.
const char* moleculeType(const S_OB* ob) {
  const S_ML* ml = ob->firstMol;
  const S_RE* first = ml ? ml->firstRes : nullptr;
  // The next links run on into the following molecule, so the owner is compared to stay within the
  // first one.
  const S_RE* second = first && first->next && first->next->ml == ml ? first->next : nullptr;
  if (residueClass(first) == 0 || (second && residueClass(second) == 0)) return "PROTEIN     \n";
  if ((first && residueClass(first) == 2) || (second && residueClass(second) == 2)) return "NUCLEIC_ACID\n";
  return "SMALL       \n";
}

// The first three letters of the residue's name in upper case, "RES"
// when it has none.
std::string residueLabel(const S_RE* re) {
  if (!re || !re->name[0]) return "RES";
  std::string s(re->name, ::strnlen(re->name, 3));
  for (char& ch : s) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
  return s;
}

void mol2Record(std::string& s, S_OB* ob, uint32_t mask, bool virt, bool exact, bool formal) {
  Numbering n(ob, mask, virt);
  // Substructures: the selected residues of the selected molecules that
  // have a written atom, with their first written atom as root.
  std::unordered_map<const S_RE*, int> root;
  // Atoms come in ascending number and a residue already present is left alone, so the root is its
  // lowest-numbered written atom.
  for (const S_AT* a : n.atoms)
    if (!root.count(a->re)) root[a->re] = n.of(a);
  std::vector<const S_RE*> subs;
  for (const S_ML* ml = ob->firstMol; ml; ml = ml->next) {
    if (!(ml->selMask & mask)) continue;
    for (const S_RE* r = ml->firstRes; r && r->ml == ml; r = r->next)
      if ((r->selMask & mask) && root.count(r)) subs.push_back(r);
  }
  appendf(s, "\n@<TRIPOS>MOLECULE\n%.63s\n%6d %5d %5d\n", ob->name, static_cast<int>(n.atoms.size()), n.bonds,
          static_cast<int>(subs.size()));
  s += moleculeType(ob);
  // The charge type line comes before the atoms and depends on all of them, so the charges are
  // gathered first. Formal charges are divided as doubles, keeping fractions: 4 twelfths print as
  // 0.3333.
  std::vector<double> charge;
  bool anyCharge = false;
  for (const S_AT* a : n.atoms) {
    charge.push_back(formal ? a->fcharge12 / 12.0 : a->charge);
    if (charge.back() != 0.0) anyCharge = true;
  }
  s += anyCharge ? (formal ? "DICT_CHARGES\n" : "USER_CHARGES\n") : "NO_CHARGES  \n";
  if (ob->remark && ob->remark[0] && std::strcmp(ob->remark, ob->name) != 0)
    appendf(s, "****        \n%s\n", ob->remark);
  s += "@<TRIPOS>ATOM\n";
  int sub = 0;
  const S_RE* previous = nullptr;
  for (size_t k = 0; k < n.atoms.size(); k++) {
    const S_AT* a = n.atoms[k];
    // The substructure number rises whenever the residue changes from one atom to the next, which
    // relies on the atoms of a residue being adjacent in the atom list.
    if (!previous || a->re != previous) sub++;
    previous = a->re;
    const char* type = mmff2sybyl(a);
    appendf(s, "%5d %-4s %9.4f %9.4f %9.4f %-4s%4d %-3s%-4d  %8.4f\n", static_cast<int>(k + 1),
            exact ? a->name : atna2mol2(a), a->x, a->y, a->z, type ? type : "Du", sub, residueLabel(a->re).c_str(),
            a->re ? a->re->number : 0, charge[k]);
  }
  if (n.bonds) {
    s += "@<TRIPOS>BOND\n";
    int b = 0;
    eachBond(n, [&](int i, int j, int code) { appendf(s, "%5d %5d %5d %-2s\n", ++b, i, j, mol2BondType(code)); });
  }
  s += "@<TRIPOS>SUBSTRUCTURE\n";
  int k = 0;
  for (const S_RE* r : subs) {
    int cls = residueClass(r);
    std::string label = residueLabel(r);
    // Protein and nucleic residues also get the RESIDUE type and their chain letter, a blank when
    // the chain is unset; others end after the root atom.
    if (r->rety && (cls == 0 || cls == 2))
      appendf(s, "%5d %5s%-4d %6d RESIDUE           1 %c\n", ++k, label.c_str(), r->number, root[r],
              std::toupper(static_cast<unsigned char>(r->ml->chain ? r->ml->chain : ' ')));
    else
      appendf(s, "%5d %5s%-4d %6d\n", ++k, label.c_str(), r->number, root[r]);
  }
  const S_SY* y = ob->symmetry;
  if (y && y->valid)
    appendf(s, "@<TRIPOS>CRYSIN\n %9.4f %9.4f %9.4f %9.4f %9.4f %9.4f %5d %5d\n", y->cell[0], y->cell[1], y->cell[2],
            y->cell[3] * kDegrees, y->cell[4] * kDegrees, y->cell[5] * kDegrees, y->number, y->setting);
}

}  // namespace shmol

bool findValue(const char* text, const char* key, char* out, size_t size) {
  using namespace shmol;
  if (!text || !key || !out || !size) return false;
  const char* at = std::strstr(text, key);
  if (!at) return false;
  at += std::strlen(key);
  while (*at == ' ' || *at == '\t') at++;
  size_t n = 0;
  while (at[n] && at[n] != ' ' && at[n] != '\t' && at[n] != '\n' && at[n] != '\r') n++;
  // Only blanks and tabs are skipped after the key, so a key at the end of a line has no value,
  // even if text follows on the next line. On every false return out is left as it was.
  if (!n) return false;
  if (n > size - 1) n = size - 1;
  std::memcpy(out, at, n);
  out[n] = 0;
  return true;
}

const char* atna2mol(const S_AT_* atom) {
  using namespace shmol;
  static char symbol[3];
  const char* s = atom ? atom->name : "";
  // Case decides the element: "Ca" gives Ca, while "CA" gives C. For a null atom or empty name the
  // first test fails before s[1] is read, and the result is an empty string.
  if (std::isupper(static_cast<unsigned char>(s[0])) && std::islower(static_cast<unsigned char>(s[1]))) {
    symbol[0] = s[0];
    symbol[1] = s[1];
    symbol[2] = 0;
  } else {
    symbol[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(s[0])));
    symbol[1] = 0;
  }
  return symbol;
}

const char* atna2mol2(const S_AT_* atom) {
  using namespace shmol;
  // The extra byte leaves room for the terminator when the name fills its whole field.
  static char name[sizeof atom->name + 1];
  const char* s = atom ? atom->name : "";
  size_t k = 0;
  for (; k < sizeof atom->name && s[k]; k++) name[k] = static_cast<char>(std::toupper(static_cast<unsigned char>(s[k])));
  name[k] = 0;
  return name;
}

int shMol(int slot, const char* name, const S_VASTAY* items, unsigned long long flags) {
  using namespace shmol;
  // The slot is reduced to 0..31 so that the shift stays defined; slot 33 acts as slot 1.
  uint32_t mask = 1u << (slot & 31);
  int result = 1;
  for (S_OB* ob : objectsOf(slot & 31, mask)) {
    std::string s;
    if (!molRecord(s, ob, mask, name, items, flags)) {
      // A refused object does not stop the others; the 0 is remembered for the return value.
      result = 0;
      continue;
    }
    // The record goes through "%s" because names and comments may contain percent signs. A
    // non-zero return from wrou ends the loop without changing the result.
    if (wrou("%s", s.c_str())) break;
  }
  return result;
}

int shMol2(int slot) {
  using namespace shmol;
  uint32_t mask = 1u << (slot & 31);
  // The keywords are read once, before the loop, so that every object is written with the same
  // settings.
  bool virt = gecmop(cm_virtual), exact = gecmop(cm_exact), formal = gecmop(cm_formal);
  for (S_OB* ob : objectsOf(slot & 31, mask)) {
    std::string s;
    mol2Record(s, ob, mask, virt, exact, formal);
    if (wrou("%s", s.c_str())) return 1;
  }
  wrou("\n");
  return 1;
}
