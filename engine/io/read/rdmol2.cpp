// The MOL2 reader: every "@<tripos>molecule" record becomes a new object
// built on the read-object skeleton (atoms with coordinates, codes and
// charges; bonds with their codes), split into molecules by connectivity;
// a CRYSIN section gives the current object its cell and space group.
#include "engine/io/read/rdmol2.h"

#include <cctype>
#include <cstdarg>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "engine/functions/text/fileopen.h"
#include "engine/functions/objects/vekname.h"
#include "engine/io/read/atomnames.h"
#include "engine/maps/spacegroups.h"
#include "engine/io/read/rdobjskel.h"
#include "engine/io/read/rdpdb.h"
#include "engine/objects/build/bondlists.h"
#include "engine/objects/build/obname.h"
#include "engine/objects/model/objtree.h"
#include "engine/objects/model/selslots.h"
#include "engine/shell/interp/cmwords.h"
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/objloops.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vocabulary.h"
#include "engine/util/inbuffer.h"
#include "engine/util/strhelp.h"
#include "engine/util/vkalloc.h"

namespace rdmol2 {

const char* const kMaybe = " (maybe it is not a MOL2-, but a MOL-file)";
const double kDegree = 0.017453292;
const int kOutSlot = 4, kOut2Slot = 5;  // as_out, as2_out

struct Reader {
  std::vector<char*> lines;
  const char* file = "";
  size_t at = 0;  // next line
  bool header(size_t i) const { return i < lines.size() && lines[i][0] == '@'; }
};

bool startsWith(const char* s, const char* p) { return !std::strncmp(s, p, std::strlen(p)); }

std::string trimRight(std::string s) {
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.pop_back();
  return s;
}

int countFields(const char* l) {
  int n = 0;
  for (const char* p = l; *p;) {
    while (*p && std::isspace(static_cast<unsigned char>(*p))) p++;
    if (!*p) break;
    n++;
    while (*p && !std::isspace(static_cast<unsigned char>(*p))) p++;
  }
  return n;
}

char upper(char c) { return static_cast<char>(std::toupper(static_cast<unsigned char>(c))); }

// The element part of an atom code's name as atom names spell it: a
// two-letter element ("Cl", "Fe") as it stands, else the first letter in
// lower case ("C3" and "c" are both carbon codes).
std::string codeElement(const S_ATCD_* code) {
  const char* c = code->name;
  if (std::isupper(static_cast<unsigned char>(c[0])) && std::islower(static_cast<unsigned char>(c[1])))
    return std::string(c, 2);
  return std::string(1, static_cast<char>(std::tolower(static_cast<unsigned char>(c[0]))));
}

// The name fits its code when it starts with the code's element.
bool fits(const char* name, const S_ATCD_* code) {
  std::string e = codeElement(code);
  return !std::strncmp(name, e.c_str(), e.size());
}

// An error of the atom or bond lines: the object goes, the line is named.
int atomsOrBondsFailed(Reader& rd, S_OB* ob, size_t line) {
  dtObject(ob, 0);
  return wrer("[3512] in line %d of file %s%s", static_cast<int>(line + 1), rd.file, kMaybe);
}

// The atom lines of the record into the skeleton; -1 after an error
// (reported, object deleted), else the atoms read.
int readAtoms(Reader& rd, S_READSKEL& s, bool charges, bool* renamed) {
  int got = 0;
  bool bug = settingOn("l_bug");
  size_t i = rd.at;
  for (; i < rd.lines.size() && !rd.header(i); i++) {
    if (got == s.nat) continue;  // the rest of the section is skipped
    const char* l = rd.lines[i];
    if (!*l) continue;
    int number = 0;
    char name[64] = "", type[64] = "";
    double x = 0, y = 0, z = 0;
    float charge = 0;
    if (charges) {
      if (std::sscanf(l, "%d %63s %lf %lf %lf %63s %*s %*s %f", &number, name, &x, &y, &z, type, &charge) != 7) {
        wrer("[3121] bad ATOM record in object  a_%s.", s.ob->name);
        return atomsOrBondsFailed(rd, s.ob, i), -1;
      }
    } else if (std::sscanf(l, "%d %63s %lf %lf %lf %63s", &number, name, &x, &y, &z, type) != 6) {
      wrer("[3122] bad ATOM record in object  a_%s.", s.ob->name);
      return atomsOrBondsFailed(rd, s.ob, i), -1;
    }
    if (number != got + 1) {
      wrer("[3123] ATOM number mismatch in object  a_%s. (#%d after #%d)", s.ob->name, number, got);
      return atomsOrBondsFailed(rd, s.ob, i), -1;
    }
    S_AT* a = &s.atoms[got];
    if (std::strlen(name) > 4) {
      skelWarn(" Warning> [4093] truncating mol2 atom name %s to 4 letters (and selecting in as2_out)\n", name);
      name[4] = 0;
      a->selMask |= 1u << kOut2Slot;
      *renamed = true;
    }
    if (std::isalpha(static_cast<unsigned char>(type[1]))) {
      name[0] = upper(name[0]);
      type[0] = upper(type[0]);
    }
    S_ATCD_* code = mol2_atcd(type);
    if (!code || code == &sh->atomCodes[0]) code = pdb_atcd(name);
    if (code && !fits(name, code)) {
      char buf[8];
      std::snprintf(buf, sizeof buf, "%s", name);
      const char* norm = atna2vk(buf, 1, nullptr);
      std::string normal = norm ? norm : buf;
      std::snprintf(name, 5, "%.4s", normal.c_str());
      if (!fits(name, code)) {
        std::string e = codeElement(code);
        if (e.size() == 2 && !name[1]) name[2] = 0;
        std::memcpy(name, e.data(), e.size());
      }
      skelWarn("Warning> [4091] mol2 atom name changed to %s to match atom type. Atom selected in as_out\n", name);
      a->selMask |= 1u << kOutSlot;
      *renamed = true;
    }
    std::snprintf(a->name, sizeof a->name, "%s", name);
    a->x = x;
    a->y = y;
    a->z = z;
    a->charge = charge;
    a->code = code;
    got++;
    if (bug) {
      wrou("#%s\n", l);
      wrou("atom   %4d %-4s%c%-3s %c%4d%c   %8.3f%8.3f%8.3f%6.2f%6.2f\n", static_cast<int>(i + 1), atna2pdb(a),
           a->altLoc, s.re->name, s.ml->type, s.re->number, s.re->ins, a->x, a->y, a->z, a->occ, a->bfac);
    }
  }
  rd.at = i;
  if (got < s.nat) {
    skelWarn(" Warning> [410] ATOM count mismatch in object  a_%s. (%d, less than declared in HEADER=%d)\n",
           s.ob->name, got, s.nat);
    if (got) s.atoms[got - 1].next = nullptr;
    else s.re->firstAtom = s.re->labelAtom = nullptr;
  }
  return got;
}

struct Mol2Bond {
  int lo, hi, code;
};

// Some writers type the bonds of an aromatic ring beside a charged or
// amide-like atom (a pyridinium's N-C) "am": such a bond closes a ring of
// aromatic and "am" bonds, and is read as the ring's aromatic bond, so
// that the ring and its cation are seen as written with "ar" bonds.
void aromaticAmideBonds(std::vector<Mol2Bond>& bonds, int atoms) {
  const int kAromatic = 4, kAmide = 10;
  std::vector<std::vector<std::pair<int, size_t>>> around(static_cast<size_t>(atoms));
  for (size_t k = 0; k < bonds.size(); k++)
    if (bonds[k].code == kAromatic || bonds[k].code == kAmide) {
      around[static_cast<size_t>(bonds[k].lo)].push_back({bonds[k].hi, k});
      around[static_cast<size_t>(bonds[k].hi)].push_back({bonds[k].lo, k});
    }
  std::vector<size_t> turned;
  for (size_t k = 0; k < bonds.size(); k++) {
    if (bonds[k].code != kAmide) continue;
    std::vector<char> seen(static_cast<size_t>(atoms), 0);
    std::vector<int> todo{bonds[k].lo};
    seen[static_cast<size_t>(bonds[k].lo)] = 1;
    bool ring = false;
    while (!todo.empty() && !ring) {
      const int x = todo.back();
      todo.pop_back();
      for (const auto& e : around[static_cast<size_t>(x)]) {
        if (e.second == k || seen[static_cast<size_t>(e.first)]) continue;
        if (e.first == bonds[k].hi) ring = true;
        seen[static_cast<size_t>(e.first)] = 1;
        todo.push_back(e.first);
      }
    }
    if (ring) turned.push_back(k);
  }
  for (size_t k : turned) bonds[k].code = kAromatic;
}

// The bond lines; 0 after an error (reported, object deleted).
int readBonds(Reader& rd, S_READSKEL& s, int atoms) {
  int got = 0;
  std::vector<Mol2Bond> bonds;
  size_t i = rd.at;
  for (; i < rd.lines.size() && !rd.header(i); i++) {
    const char* l = rd.lines[i];
    if (!*l && got >= s.nbo) continue;
    int number = 0, a = 0, b = 0;
    char type[64] = "";
    if (std::sscanf(l, "%d %d %d %63s", &number, &a, &b, type) < 3) {
      wrer("[3124] bad BOND record in object  a_%s.", s.ob->name);
      return atomsOrBondsFailed(rd, s.ob, i);
    }
    if (number != got + 1) {
      wrer("[3125] BOND number mismatch in object  a_%s. (#%d after #%d)", s.ob->name, number, got);
      return atomsOrBondsFailed(rd, s.ob, i);
    }
    int lo = a < b ? a : b, hi = a < b ? b : a;
    // Atoms past those read are not in the object: they bond nothing.
    if (lo < 1 || lo > atoms) {
      wrer("[3126] out-of-range 1st atom number in BOND record (HEADER declared %d atoms)", s.nat);
      return atomsOrBondsFailed(rd, s.ob, i);
    }
    if (hi > atoms) {
      wrer("[3127] out-of-range 2nd atom number in BOND record (HEADER declared %d atoms)", s.nat);
      return atomsOrBondsFailed(rd, s.ob, i);
    }
    if (got >= s.nbo) {
      wrer("[3128] BOND count mismatch in object  a_%s. (more than declared in HEADER=%d)", s.ob->name, s.nbo);
      return atomsOrBondsFailed(rd, s.ob, i);
    }
    got++;
    if (lo != hi) bonds.push_back({lo - 1, hi - 1, mol2BondCode(type)});
  }
  aromaticAmideBonds(bonds, atoms);
  for (const Mol2Bond& b : bonds) skelAddBond(&s, b.lo, b.hi, b.code);
  rd.at = i;
  if (got < s.nbo)
    skelWarn(" Warning> [412] BOND count mismatch in object  a_%s. (%d, less than declared in HEADER=%d)\n",
           s.ob->name, got, s.nbo);
  return 1;
}

// The formal charges the record's UNITY_ATOM_ATTR section gives (lines
// "atom count", then count lines "name value"; only "charge" is kept), from
// line `from` to the record's end: a lone ion carries its charge nowhere
// else. Charges of atoms beyond the record's are ignored.
void atomAttributes(const Reader& rd, S_READSKEL& s, size_t from) {
  size_t i = from;
  while (i < rd.lines.size() && !(rd.header(i) && std::strstr(rd.lines[i], "molecule")) &&
         !(rd.header(i) && std::strstr(rd.lines[i], "unity_atom_attr")))
    i++;
  if (i >= rd.lines.size() || !std::strstr(rd.lines[i], "unity_atom_attr")) return;
  for (i++; i < rd.lines.size() && !rd.header(i);) {
    int atom = 0, count = 0;
    if (std::sscanf(rd.lines[i++], "%d %d", &atom, &count) != 2 || count < 0) continue;
    for (int k = 0; k < count && i < rd.lines.size() && !rd.header(i); k++, i++) {
      char name[32] = "";
      double value = 0;
      if (std::sscanf(rd.lines[i], "%31s %lf", name, &value) != 2 || std::strcmp(name, "charge") != 0) continue;
      if (atom >= 1 && atom <= s.nat && value >= -8 && value <= 8)
        s.atoms[atom - 1].fcharge12 = static_cast<signed char>(std::lround(value * 12));
    }
  }
}

// A lone atom is its own group: a formal charge from the attributes is its
// partial charge too, when the file's charge column gives none.
void loneIonCharges(S_READSKEL& s) {
  for (int k = 0; k < s.nat; k++) {
    S_AT* a = &s.atoms[k];
    if (a->fcharge12 && (!a->nb || !a->nb[0]) && a->charge == 0) a->charge = static_cast<float>(a->fcharge12) / 12;
  }
}

// A molecule record from the line after its header; 0 after an error.
int molecule(Reader& rd, const char* given, unsigned long long flags, bool simple) {
  size_t i = rd.at;
  int line = static_cast<int>(i + 1);
  if (i >= rd.lines.size()) return wrer("[3508] reading name of the molecule, line %d of file %s%s", line, rd.file, kMaybe);
  std::string molName = trimRight(rd.lines[i]);
  int nat = 0, nbo = 0;
  // Counts must fit the lines left: one line per atom and per bond.
  long long left = static_cast<long long>(rd.lines.size()) - static_cast<long long>(i) - 1;
  if (i + 1 >= rd.lines.size() || std::sscanf(rd.lines[i + 1], "%d %d", &nat, &nbo) != 2 || nat < 1 || nbo < 0 ||
      nat > left || nbo > left || static_cast<long long>(nat) + nbo > left)
    return wrer("[3509] reading atoms/bonds info, line %d of file %s%s", line + 1, rd.file, kMaybe);
  if (i + 3 >= rd.lines.size())
    return wrer("[3510] reading molecule info, line %d of file %s%s", line + 2, rd.file, kMaybe);
  bool charges = !std::strstr(rd.lines[i + 3], "no_charge");
  std::string obName = given ? trimRight(given) : molName;
  while (!obName.empty() && std::isspace(static_cast<unsigned char>(obName[0]))) obName.erase(0, 1);
  if (obName.empty()) {
    obName = sh->fina.base && *sh->fina.base ? sh->fina.base : "mol2";
    skelWarn(" Warning> [408] no compound name provided, using file name (%s) instead\n", obName.c_str());
  }
  obName = makeVekName(obName.c_str(), 64, MKNAME_VALID | MKNAME_OBJECT);
  std::string title;
  bool status = false, haveTitle = false;
  for (i += 4; i < rd.lines.size(); i++) {
    const char* l = rd.lines[i];
    if (rd.header(i) && std::strstr(l, "atom")) break;
    if (status && !haveTitle) {
      title = trimRight(l);
      haveTitle = true;
    }
    if (startsWith(l, "****")) status = true;
  }
  if (i >= rd.lines.size())
    return wrer("[3511] no ATOM section, line %d of file %s%s", static_cast<int>(i), rd.file, kMaybe);
  if (settingOn("l_bug")) wrou(" obna=%s, nat=%d, nbo=%d\n", obName.c_str(), nat, nbo);
  if (flags & MOL2_DELETE) {
    const char* ok = obNaConfirm(1, obName.c_str());
    if (!ok) return 0;
    obName = ok;
  } else {
    obName = makeVekName(obName.c_str(), 64, MKNAME_VALID | MKNAME_OBJECT | MKNAME_UNIQUE);
  }
  S_READSKEL s;
  const char* description = haveTitle && !title.empty() ? title.c_str() : obName.c_str();
  if (!mkReadSkeleton(&s, obName.c_str(), description, haveTitle ? title.c_str() : nullptr, nat, nbo))
    return wrer("%s S_AT", "out of memory in rdmol2");
  rd.at = i + 1;
  bool renamed = false;
  int atoms = readAtoms(rd, s, charges, &renamed);
  if (atoms < 0) return 0;
  atomAttributes(rd, s, rd.at);
  while (rd.at < rd.lines.size() && !(rd.header(rd.at) && std::strstr(rd.lines[rd.at], "bond"))) rd.at++;
  if (rd.at >= rd.lines.size()) {
    skelWarn(" Warning> [411] auto-assigning missing bonds in object a_%s. (in MOL2-file %s) ...\n", s.ob->name,
           rd.file);
    if (!mkboli(s.ob, 0, nullptr)) return 0;
  } else {
    rd.at++;
    if (!readBonds(rd, s, atoms)) return 0;
  }
  loneIonCharges(s);
  endReadObject(s.ob, simple, settingOn("l_readMolArom"), rd.file);
  if (renamed) {
    sh->slotLevel[kOutSlot] = LEVEL_ATOM;
    sh->slotLevel[kOut2Slot] = LEVEL_ATOM;
    a_ascend(kOutSlot);
    a_ascend(kOut2Slot);
  }
  return 1;
}

// The CRYSIN line after line rd.at - 1 for the current object; 0 after an error.
int crysin(Reader& rd, S_OB* ob) {
  if (rd.at >= rd.lines.size())
    return wrer("[3507] reading CRYST info of the molecule, line %d of file %s%s", static_cast<int>(rd.at), rd.file,
                kMaybe);
  const char* l = rd.lines[rd.at++];
  if (!ob->symmetry) ob->symmetry = NEW0(S_SY);
  S_SY* sy = ob->symmetry;
  if (!sy) return 0;
  int fields = countFields(l);
  float c[6] = {0, 0, 0, 0, 0, 0};
  int number = 0, setting = 0, z = 0;
  char group[64] = "";
  if (fields == 8) {
    std::sscanf(l, "%f %f %f %f %f %f %d %d", &c[0], &c[1], &c[2], &c[3], &c[4], &c[5], &number, &setting);
  } else if (fields >= 10) {
    std::sscanf(l, "%f %f %f %f %f %f %d %d %d %63s", &c[0], &c[1], &c[2], &c[3], &c[4], &c[5], &number, &setting, &z,
                group);
  } else {
    // Reported as the error that ends the read; nothing aborts.
    return wrer("assertion failed. Wrong number of fields %d in the crysin record", fields);
  }
  for (int k = 0; k < 3; k++) sy->cell[k] = c[k];
  for (int k = 3; k < 6; k++) sy->cell[k] = static_cast<float>(c[k] * kDegree);
  // The entry of the group lists its settings separated by ";", each with
  // its synonyms after ","; setting n takes the n-th setting's first name.
  std::string name;
  if (number >= 0 && number <= 230) {
    std::string entry = spaceGroupEntry(number);
    int n = setting < 2 ? 1 : setting;
    std::vector<std::string> settings;
    for (size_t at = 0; at <= entry.size();) {
      size_t end = entry.find(';', at);
      if (end == std::string::npos) end = entry.size();
      std::string one = entry.substr(at, end - at);
      settings.push_back(one.substr(0, one.find(',')));
      at = end + 1;
    }
    if (n > static_cast<int>(settings.size())) {
      skelWarn(" Warning> [407] unknown setting %d of the group #%d (%s)\n", setting, number, entry.c_str());
      n = 1;
    }
    name = settings[n - 1];
    for (char& ch : name) ch = upper(ch);
  } else {
    char b[40];
    std::snprintf(b, sizeof b, "ISPG %d/%d", number, setting);
    name = b;
    skelWarn(" Warning> [407] unknown setting %d of the group #%d\n", setting, number);
  }
  std::snprintf(sy->group, sizeof sy->group, "%s", name.c_str());
  sy->number = fnSymGroup(sy->group, 1);
  if (!sy->number) skelWarn(" Warning> [3927] group not found %s\n", sy->group);
  sy->valid = true;
  if (z == 0) z = 1;
  sy->z = z;
  sy->setting = setting;
  if (settingOn("l_bug"))
    wrou("#%s\nCRYST1 %8.3f %8.3f %8.3f %6.2f %6.2f %6.2f %-10s %4d\n", l, c[0], c[1], c[2], c[3], c[4], c[5],
         sy->group, z);
  return 1;
}

}  // namespace rdmol2

int mol2BondCode(const char* t) {
  if (!t || !*t) return 0;
  switch (t[0]) {
    case '2': return 2;
    case '3': return 3;
    case '4': return 9;
    case 'u': return 0;
    case 'a':
      if (t[1] == 'r') return 4;
      if (t[1] == 'm') return 10;
      return 0;
    default: return 1;
  }
}

int rdMol2(const char* name, unsigned long long flags) {
  if (!sh || vknolb(1, 0)) return 0;
  bool memory = (flags & MOL2_MEMORY) != 0;
  bool simple = false;
  if (!memory) {
    simple = gecmop(cm_simple) != 0;
    const char* file = gecmst("def");
    if (!vkuopen(0, file, nullptr, ".mol2", nullptr, "mol2-file")) return 0;
  }
  if (!sh->gbfibf) return 0;
  bftolw();
  rdmol2::Reader rd;
  rd.file = sh->gbfina;
  for (char *p = sh->gbfibf, *end = p + sh->gbfiln; p < end; p += std::strlen(p) + 1) rd.lines.push_back(p);
  int molecules = 0;
  S_OB* current = nullptr;
  while (rd.at < rd.lines.size()) {
    const char* l = rd.lines[rd.at];
    if (!rd.header(rd.at)) {
      rd.at++;
      continue;
    }
    rd.at++;
    if (std::strstr(l, ">crysin")) {
      if (molecules && current && !rdmol2::crysin(rd, current)) return bclose(0, nullptr), 0;
      continue;
    }
    if (!std::strstr(l, "molecule")) continue;
    if (!rdmol2::molecule(rd, name, flags, simple)) return bclose(0, nullptr), 0;
    molecules++;
    current = sh->cuob;
    // A request to stop ends the read after this molecule, successfully.
    if (sh->interruptRequest) {
      sh->interruptRequest = 0;
      break;
    }
  }
  if (!molecules && settingOn("l_warn"))
    wrwarn(" Warning> [413] file  %s  doesn't seem to contain MOL2-formatted data%s\n", rd.file, rdmol2::kMaybe);
  bclose(0, nullptr);
  return 1;
}
