// The working state of one PDB read, shared by the reader's frame
// (rdpdb.cpp) and its atom records (pdbatoms.cpp). Everything here lives
// for one call of rd_pdb, so two shells or two reads never share counters.
#ifndef VKB_ENGINE_IO_PDBREAD_H
#define VKB_ENGINE_IO_PDBREAD_H

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/objects/objtree.h"
#include "engine/objects/restype.h"

struct S_PDBHEAD;

struct S_PDBRD {
  std::vector<char*> lines;  // the text's lines, lower case, NUL-ended
  std::vector<int> lengths;  // their lengths
  const char* source = "";   // name of the text for messages
  const char* spec = "";     // the spec argument, for messages
  bool exact = false, charge = false;
  bool all = false, stack = false;
  // Part selection: empty chains means every record.
  bool part = false;
  std::string chains;        // "*", "A", "H" or chain characters
  bool waters = true;        // water residues are read
  bool range = false;
  char first[6] = "", last[6] = "";  // residue keys of columns 23-27
  std::string atoms;         // atom names, "" for all
  // The object being built and where its records go.
  S_OB* ob = nullptr;
  S_OB* firstOb = nullptr;
  S_ML* ml = nullptr;
  S_RE* re = nullptr;
  S_AT* lastAtom = nullptr;
  bool ter = false;          // a TER line came since the last residue
  int covered = -1;          // last line the residue look-ahead read
  int model = 0;             // number of the latest MODEL line
  // Counters of one read.
  int posOcc = 0, negB = 0, atomAtoms = 0, caAtoms = 0;
  int waterH = 0;            // alternation of water hydrogens ho1/ho2
  int badOcc = 0;            // atoms with abnormal occupancy
  bool shiftWarned = false, numberWarned = false;
  bool hisMark = false;      // "hd1" met in the current his
  std::unordered_map<std::string, S_ATCD_*> codes;  // atom codes by long name
  std::unordered_map<uint64_t, S_ATCD_*> shortCodes;  // by the bytes of short names
  std::unordered_map<std::string, S_RETY*> types;   // library types by name
  std::unordered_map<uint64_t, S_RETY*> shortTypes;  // by the bytes of short names
  // Annotation tables of the read (HET, HETNAM, MODRES, SITE lines).
  struct Het {
    char name[4];
    std::string text;
    int atoms;
    bool bound;
  };
  std::vector<Het> het;      // at most 128 groups
  int lastHetnam = -1;       // group of the previous HETNAM line
  std::vector<std::string> modres;  // modified residue names
  struct Site {
    std::string name;        // at most 3 characters, or "MOD_RES"
    std::string description;
    std::vector<std::string> residues;  // columns 18-27 of an ATOM line
    std::vector<S_RE*> resolved;        // one per residue, null until made
  };
  std::vector<Site> sites;
  int currentSite = -1;      // site of the latest SITE line
  std::vector<std::string> paragraphs;  // saved remark paragraphs on sites
  bool ssFound = false;      // HELIX or SHEET records were applied
  bool sstruct = false;      // assign secondary structure after reading
  std::vector<S_OB*> objects;  // the objects of this call
  // Settings read once per read: they are looked up for every atom.
  bool warn = false, bug = false;
  void* warnRecord = nullptr;  // l_warn, switched off while looking ahead
  // Header, sequence and crystal records (pdbheader.h), made on first use.
  std::shared_ptr<S_PDBHEAD> head;
};

// Residue classes the reader tests (the residue library's class numbers).
enum { PDB_AMINO = 0, PDB_HETATM = 1, PDB_NUCL = 2, PDB_METAL = 10, PDB_WATER = 11 };

// Columns a..b (1-based) of a line, shorter when the line ends earlier.
inline std::string pdbText(const char* l, int a, int b) {
  size_t n = std::strlen(l);
  std::string s;
  for (int c = a; c <= b && static_cast<size_t>(c) <= n; c++) s += l[c - 1];
  return s;
}
// Column c, a blank beyond the line's end.
inline char pdbColumn(const char* l, int c) { return std::strlen(l) >= static_cast<size_t>(c) ? l[c - 1] : ' '; }
// The number of columns a..b; false when unreadable.
inline bool pdbNumber(const char* l, int a, int b, long* v) {
  std::string f = pdbText(l, a, b);
  char* end = nullptr;
  *v = std::strtol(f.c_str(), &end, 10);
  return end != f.c_str();
}

// True when the line starts with the n characters of prefix (a shorter
// line stops at its NUL).
inline bool pdbPrefix(const char* l, const char* prefix, int n = 4) {
  for (int k = 0; k < n; k++)
    if (l[k] != prefix[k]) return false;
  return true;
}

// Columns a..b of a line of n characters read as strtol (base 10) and
// strtod read them: the same values, false when nothing was read.
bool pdbLongField(const char* l, int n, int a, int b, long* v);
// strtod on a copy of [from, to): exponents, hex, "inf", long mantissas.
bool pdbRealSlow(const char* from, const char* to, double* v);
// Short decimals are read in place: a mantissa below 10^15 over an exact
// power of ten is the correctly rounded value that strtod gives.
inline bool pdbRealField(const char* l, int n, int a, int b, double* v) {
  static const double powers[] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                  1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
  int last = b < n ? b : n;
  const char* from = l + (a - 1 < last ? a - 1 : last);
  const char* to = l + last;
  const char* p = from;
  while (p < to && (*p == ' ' || (*p >= '\t' && *p <= '\r'))) p++;
  bool negative = false;
  if (p < to && (*p == '+' || *p == '-')) negative = *p++ == '-';
  uint64_t m = 0;
  const char* digits = p;
  while (p < to && static_cast<unsigned>(*p - '0') < 10u) m = m * 10 + static_cast<uint64_t>(*p++ - '0');
  int count = static_cast<int>(p - digits), fraction = 0;
  if (p < to && *p == '.') {
    const char* after = ++p;
    while (p < to && static_cast<unsigned>(*p - '0') < 10u) m = m * 10 + static_cast<uint64_t>(*p++ - '0');
    fraction = static_cast<int>(p - after);
    count += fraction;
  }
  if (count == 0 || count > 15 || (p < to && (*p == 'e' || *p == 'E' || *p == 'x' || *p == 'X')))
    return pdbRealSlow(from, to, v);
  double x = static_cast<double>(m) / powers[fraction];
  *v = negative ? -x : x;
  return true;
}

// The residue's class in the residue library, 13 (unknown) without a type.
inline int pdbClass(const S_RE* re) { return re && re->rety ? re->rety->classIndex : 13; }

// The record handler of one "atom"/"heta" line at index i: starts a new
// residue when the look-ahead did not cover the line. 1, or 0 after the
// error was reported (the caller deletes the object).
int pdbAtomLine(S_PDBRD& r, int i);
// After an object's records: HET merging and the names of its molecules.
void pdbNameMolecules(S_OB* ob);
// True for an atom code of a metal.
bool pdbMetal(const S_ATCD_* code);
// True for a name of the built-in list of modified residues.
bool pdbKnownModified(const char* name);
// Sets the ion charge of a finished residue from its name.
void pdbIonCharge(S_RE* re);

// Bonds of an object (pdblinks.cpp): from the residue library and the
// SSBOND lines; 0 after [3484]/[3485].
int pdbBonds(S_PDBRD& r, void* bonds);
// LINK lines into bonds between molecules. 1.
int pdbLinkRecords(S_PDBRD& r);
// Automatic links of the object's molecules through moveMol.
void pdbAutoLinks(S_PDBRD& r, unsigned long long flags, bool linkRecords);
// The first atom of chain, number, name and alternate location; name and
// resName are cut in place at their first blank (the residue name is not
// compared).
S_AT* fnPdbAtom(S_OB* object, char* name, char alt, char chain, char* resName, int number);

// Annotation records (pdbhet.cpp, pdbsites.cpp): line i of the text.
void pdbHetLine(S_PDBRD& r, int i);
void pdbHetnamLine(S_PDBRD& r, int i);
void pdbModresLine(S_PDBRD& r, int i);
void pdbSiteLine(S_PDBRD& r, int i);
// The HET group of that name, or null.
const S_PDBRD::Het* pdbHetGroup(const S_PDBRD& r, const char* name);
// A site record of that name and description (REMARK 800 and MODRES).
S_PDBRD::Site& pdbNewSite(S_PDBRD& r, const std::string& name, const std::string& description);
// Points the site residues of the line's identity (columns 18-27) to re.
void pdbResolveSites(S_PDBRD& r, S_RE* re, const char* line);
// True when a "MOD_RES" site names the line's residue identity.
bool pdbModifiedSite(const S_PDBRD& r, const char* line);
// The sites of the object into sequence features of its molecules.
void pdbSitesToFeatures(S_PDBRD& r);
// The HELIX and SHEET lines applied to every object of the read.
void pdbSecondaryStructure(S_PDBRD& r);

#endif
