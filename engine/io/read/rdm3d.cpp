// The M3D reader: every "structure" record (counts line, atom lines, bond
// lines, a closing line) becomes a new object on the read-object skeleton,
// atom codes from SYBYL-like types, bond codes from one-letter bond types,
// split into molecules. Short atom names are numbered by counters that run
// across the records of one file.
#include <cctype>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "engine/functions/text/fileopen.h"
#include "engine/functions/objects/vekname.h"
#include "engine/io/read/atomnames.h"
#include "engine/io/read/rdobjskel.h"
#include "engine/io/read/rdpdb.h"
#include "engine/io/read/rdstruct.h"
#include "engine/objects/build/bondlists.h"
#include "engine/objects/build/obname.h"
#include "engine/objects/model/objtree.h"
#include "engine/shell/interp/cmwords.h"
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/objloops.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/util/inbuffer.h"
#include "engine/util/strhelp.h"

namespace rdm3d {

struct Reader {
  std::vector<char*> lines;
  const char* file = "";
  size_t at = 0;        // next line
  int counters[64] = {};  // numbers of short names, by first character
};

const char* skipBlanks(const char* p) {
  while (*p == ' ' || *p == '\t') p++;
  return p;
}

const char* skipWord(const char* p) {
  while (*p && *p != ' ' && *p != '\t') p++;
  return p;
}

std::string trimRight(std::string s) {
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.pop_back();
  return s;
}

// The counts line's text from its fifth word on.
std::string title(const char* l) {
  const char* p = skipBlanks(l);
  for (int k = 0; k < 4 && *p; k++) p = skipBlanks(skipWord(p));
  return trimRight(p);
}

int bondCode(const char* type) {
  switch (type[0]) {
    case 'd': return 2;
    case 't': return 3;
    case 'r': return 4;
    default: return 1;
  }
}

bool isLetter(char c) { return std::isalpha(static_cast<unsigned char>(c)) != 0; }

// The atom's name after its case change, numbered when short.
void atomName(Reader& rd, char* name, char out[5]) {
  size_t n = std::strlen(name);
  std::string s = name;
  if (n >= 2 && isLetter(name[1])) s[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(s[0])));
  if (n == 1 || (n == 2 && isLetter(name[1])))
    s += std::to_string(++rd.counters[static_cast<unsigned char>(s[0]) & 63]);
  std::snprintf(out, 5, "%.4s", s.c_str());
}

// An error of the atom or bond lines: the object goes, the line is named.
int recordFailed(Reader& rd, S_OB* ob, size_t line) {
  dtObject(ob, 0);
  return wrer("[3515] in line %d of file %s%s", static_cast<int>(line + 1), rd.file, "");
}

// The atom lines into the skeleton; -1 after an error (reported, object
// deleted), else the atoms read.
int readAtoms(Reader& rd, S_READSKEL& s, int declared) {
  bool bug = settingOn("l_bug");
  int got = 0;
  for (; got < s.nat && rd.at < rd.lines.size(); rd.at++) {
    const char* l = rd.lines[rd.at];
    int number = 0, hybrid = 0;
    char name[64] = "", type[64] = "";
    double x = 0, y = 0, z = 0;
    float charge = 0;
    int values = std::sscanf(l, "%d %63s %d %lf %lf %lf %f %63s", &number, name, &hybrid, &x, &y, &z, &charge, type);
    if (values < 6) return recordFailed(rd, s.ob, rd.at), -1;
    if (values < 8) std::snprintf(type, sizeof type, "%s", name);
    if (number != got + 1) {
      wrer("[3129] ATOM number mismatch in object  a_%s. (#%d after #%d)", s.ob->name, number, got);
      return recordFailed(rd, s.ob, rd.at), -1;
    }
    if (!name[1] && !type[1]) {
      char t = type[0];
      std::snprintf(type, sizeof type, "%c.%d", t, hybrid);
    }
    if (isLetter(type[1])) type[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(type[0])));
    S_AT* a = &s.atoms[got];
    atomName(rd, name, a->name);
    a->x = x;
    a->y = y;
    a->z = z;
    a->charge = charge;
    a->code = mol2_atcd(type);
    // A type without a code of its own takes the table's unknown entry.
    if (!a->code && sh->atomCodes) a->code = &sh->atomCodes[0];
    got++;
    if (bug) {
      wrou("#%s\n", l);
      wrou("atom   %4d %-4s%c%-3s %c%4d%c   %8.3f%8.3f%8.3f%6.2f%6.2f\n", got, atna2pdb(a), a->altLoc,
           s.re->name, s.ml->type, s.re->number, s.re->ins, a->x, a->y, a->z, a->occ, a->bfac);
    }
  }
  if (got < declared) {
    skelWarn(" Warning> [414] ATOM count mismatch in object  a_%s. (%d, less than declared in HEADER=%d)\n",
         s.ob->name, got, declared);
    if (got) s.atoms[got - 1].next = nullptr;
    else s.re->firstAtom = s.re->labelAtom = nullptr;
  }
  return got;
}

// The bond lines and the closing line; 0 after an error (reported, object
// deleted).
int readBonds(Reader& rd, S_READSKEL& s, int declared) {
  int got = 0;
  for (; got < declared && rd.at < rd.lines.size(); rd.at++) {
    const char* l = rd.lines[rd.at];
    int a = 0, b = 0;
    char type[64] = "";
    std::sscanf(skipWord(skipBlanks(l)), "%d %d %63s", &a, &b, type);
    int lo = a < b ? a : b, hi = a < b ? b : a;
    if (lo < 1 || lo > s.nat) {
      wrer("[3130] out-of-range 1st atom number in BOND record (HEADER declared %d atoms)", s.nat);
      return recordFailed(rd, s.ob, rd.at);
    }
    if (hi > s.nat) {
      wrer("[3131] out-of-range 2nd atom number in BOND record (HEADER declared %d atoms)", s.nat);
      return recordFailed(rd, s.ob, rd.at);
    }
    got++;
    if (lo != hi) skelAddBond(&s, lo - 1, hi - 1, bondCode(type));
  }
  if (got < declared)
    skelWarn(" Warning> [416] BOND count mismatch in object  a_%s. (%d, less than declared in HEADER=%d)\n", s.ob->name,
         got, declared);
  else if (rd.at < rd.lines.size())
    rd.at++;
  return 1;
}

// The record after its "structure" line; 0 after an error.
int record(Reader& rd, const char* given) {
  size_t i = rd.at;
  int line = static_cast<int>(i + 1);
  if (i >= rd.lines.size()) return wrer("[3513] reading name of the molecule, line %d of file %s%s", line, rd.file, "");
  int nat = 0, nbo = 0;
  if (std::sscanf(rd.lines[i], "%d %d", &nat, &nbo) != 2 || nat < 1 || nbo < 0)
    return wrer("[3514] reading atoms/bonds info, line %d of file %s%s", line, rd.file, "");
  std::string text = title(rd.lines[i]);
  std::string obName = given ? given : sh->fina.base ? sh->fina.base : "";
  if (obName.empty()) obName = "m3d";
  obName = makeVekName(obName.c_str(), 64, MKNAME_VALID | MKNAME_OBJECT);
  const char* confirmed = obNaConfirm(1, obName.c_str());
  if (settingOn("l_bug"))
    wrou(" obna=%s, nat=%d, nbo=%d, obnalr=%s\n", obName.c_str(), nat, nbo, confirmed ? confirmed : "");
  if (!confirmed) return 0;
  obName = confirmed;
  // One line per atom and per bond: counts beyond the lines left are not
  // allocated (the file ends before them).
  long long left = static_cast<long long>(rd.lines.size() - i - 1);
  int atoms = nat < left ? nat : static_cast<int>(left);
  long long bondLines = left - atoms;
  int bonds = nbo < bondLines ? nbo : static_cast<int>(bondLines);
  S_READSKEL s;
  if (!mkReadSkeleton(&s, obName.c_str(), text.empty() ? obName.c_str() : text.c_str(),
                      text.empty() ? nullptr : text.c_str(), atoms, bonds))
    return 0;
  rd.at = i + 1;
  int got = readAtoms(rd, s, nat);
  if (got < 0) return 0;
  if (got < nat) {
    skelWarn(" Warning> [415] auto-assigning missing bonds in object a_%s. (in MOL3D-file %s) ...\n", s.ob->name,
         rd.file);
    if (!mkboli(s.ob, 0, nullptr)) return 0;
  } else if (!readBonds(rd, s, nbo)) {
    return 0;
  }
  endReadObject(s.ob, false, settingOn("l_readMolArom"), rd.file);
  return 1;
}

}  // namespace rdm3d

int rdMol3D(const char* name) {
  if (!sh || vknolb(1, 0)) return 0;
  const char* file = gecmst("def");
  if (!vkuopen(0, file, nullptr, ".m3d", nullptr, "m3d-file") || !sh->gbfibf) return 0;
  bftolw();
  rdm3d::Reader rd;
  rd.file = sh->gbfina;
  for (char *p = sh->gbfibf, *end = p + sh->gbfiln; p < end; p += std::strlen(p) + 1) rd.lines.push_back(p);
  int records = 0;
  while (rd.at < rd.lines.size()) {
    const char* l = rdm3d::skipBlanks(rd.lines[rd.at++]);
    if (std::strncmp(l, "structure", 9)) continue;
    if (!rdm3d::record(rd, name)) return bclose(0, nullptr), 0;
    records++;
  }
  if (!records) skelWarn(" Warning> [417] file  %s  doesn't seem to contain M3D-formatted data%s\n", rd.file, "");
  bclose(0, nullptr);
  return 1;
}
