// The working state of one PDB read, shared by the reader's frame
// (rdpdb.cpp) and its atom records (pdbatoms.cpp). Everything here lives
// for one call of rd_pdb, so two shells or two reads never share counters.
#ifndef VKB_ENGINE_IO_READ_PDBREAD_H
#define VKB_ENGINE_IO_READ_PDBREAD_H

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "engine/objects/model/objtree.h"
#include "engine/objects/model/restype.h"
#include "engine/shell/interp/shellnames.h"

struct S_PDBHEAD;

struct S_PDBRD {
  std::vector<char*> lines;  // the text's lines, lower case, NUL-ended
  std::vector<int> lengths;  // their lengths
  std::vector<int> ssLines;  // the HELIX and SHEET lines among them
  std::vector<int> linkLines;  // the LINK lines among them
  int firstSsbond = -1;      // the first SSBOND line, -1 when none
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
  S_OB* previous = nullptr;  // the chain's tail before ob joined it
  S_OBNAMES names;           // the chain's object names for free new ones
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
  // Atom codes of HET atoms by name and element (elementCode).
  std::unordered_map<uint64_t, S_ATCD_*> elementCodes;
  // The atomic numbers of the atom codes' elements by code index, -1 not
  // yet looked up (codeElement).
  std::vector<int> codeElements;
  // The hydrogens among the object's HET atoms (of HETATM records or HET
  // groups), typed by their bonded atom once the bonds are made.
  std::vector<S_AT*> hetHydrogens;
  std::unordered_map<std::string, S_RETY*> types;   // library types by name
  std::unordered_map<uint64_t, S_RETY*> shortTypes;  // by the bytes of short names
  // Engine names (and their atom codes once asked for) of atom-name
  // columns 13-16 that start with a blank: atna2vk gives those names
  // without messages, counts or a look at the element, so a read works
  // each out once. By a hash of the four columns; a clash replaces.
  struct BlankName {
    uint32_t columns = 0;
    bool named = false, coded = false;
    char name[5] = "";
    S_ATCD_* code = nullptr;
  };
  BlankName blankNames[256];
  std::vector<int> aheadLines;  // the atom lines of the residue looked ahead over
  // The object's molecules in the order made, each with its last residue.
  std::vector<std::pair<S_ML*, S_RE*>> tails;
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
  // The site residues by their identity texts, made again after a change
  // of the sites (sitesChanged) when an atom record needs it.
  std::unordered_map<uint64_t, std::vector<std::pair<int, int>>> siteIndex;
  bool sitesChanged = true;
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
  // The header page or header text (read with html or header), kept with
  // every object made.
  bool keepPage = false;
  std::string page;
  // Bytes the first object's atom records surely take, until the heap has
  // been mapped in for them (newObject).
  size_t warmBytes = 0;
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
// strtod read them: the same values, false when nothing was read. The
// inline forms take the usual fields (wholly inside the line: blanks, an
// optional minus, digits) at once and leave every other form to these.
bool pdbLongGeneral(const char* l, int n, int a, int b, long* v);
bool pdbRealGeneral(const char* l, int n, int a, int b, double* v);
// strtod on a copy of [from, to): exponents, hex, "inf", long mantissas.
bool pdbRealSlow(const char* from, const char* to, double* v);

inline bool pdbLongField(const char* l, int n, int a, int b, long* v) {
  if (b <= n && a >= 1 && b - a < 17) {
    const char* p = l + a - 1;
    const char* to = l + b;
    while (p < to && *p == ' ') p++;
    bool negative = p < to && *p == '-';
    p += negative;
    const char* digits = p;
    long value = 0;
    while (p < to && static_cast<unsigned>(*p - '0') < 10u) value = value * 10 + (*p++ - '0');
    // strtol stops at the first other character too; no digit is left
    // to the general reader (other blanks, "+", nothing).
    if (p != digits) {
      *v = negative ? -value : value;
      return true;
    }
  }
  return pdbLongGeneral(l, n, a, b, v);
}

// Eight bytes of a line as one word, the first byte lowest.
inline uint64_t pdbWord(const char* p) {
  uint64_t w;
  std::memcpy(&w, p, sizeof w);
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
  w = __builtin_bswap64(w);
#endif
  return w;
}

// 0x80 in each byte of x that is zero, exactly (no carry crosses bytes).
inline uint64_t pdbZeroBytes(uint64_t x) {
  const uint64_t low7 = 0x7F7F7F7F7F7F7F7FULL;
  return ~(((x & low7) + low7) | x | low7);
}

// A fixed-point field of W (6 or 8) columns that ends before end: blanks,
// an optional minus, at least one digit, a point and D (2 or 3) digits.
// The eight bytes before end are tested at once in one word (those
// before the field count as blanks) and the digits joined in three
// multiplications. The mantissa over 10^D is the division the general
// reader makes. False for any other form.
template <int D, int W>
inline bool pdbFixedPoint(const char* end, double* v) {
  static_assert(D >= 2 && D <= 3 && W >= D + 2 && W <= 8, "a short fixed-point field");
  constexpr uint64_t ones = 0x0101010101010101ULL, high = 0x8080808080808080ULL;
  constexpr int dot = 7 - D;                     // byte of the point
  constexpr uint64_t before = W == 8 ? 0 : (1ULL << (8 * (8 - W))) - 1;
  constexpr uint64_t point = 0x80ULL << (8 * dot);
  constexpr uint64_t integer = high & (point - 1);  // the integer part's bytes
  constexpr uint64_t fraction = high & ~(point - 1) & ~point;
  constexpr uint64_t integerBytes = (1ULL << (8 * dot)) - 1;
  constexpr uint64_t fractionBytes = ~((1ULL << (8 * (dot + 1))) - 1);
  constexpr double scale = D == 3 ? 1e3 : 1e2;
  uint64_t w = pdbWord(end - 8);
  if (before) w = (w & ~before) | (0x2020202020202020ULL & before);
  uint64_t x = w ^ (0x30 * ones);
  uint64_t digits = ~(((x & 0x7F7F7F7F7F7F7F7FULL) + 0x7676767676767676ULL) | x) & high;
  if (((w >> (8 * dot)) & 0xFF) != '.' || (digits & fraction) != fraction || !(digits & (point >> 8)))
    return false;
  // The integer part: blanks, then one run of a minus and digits that
  // ends at the point.
  uint64_t minus = pdbZeroBytes(w ^ (0x2D * ones)) & integer;
  uint64_t marks = (digits | minus) & integer;
  uint64_t first = marks & (~marks + 1);
  if (marks != (integer & ~(first - 1)) || (minus & ~first)) return false;
  if (((pdbZeroBytes(w ^ (0x20 * ones)) | marks) & integer) != integer) return false;
  // Digit values without the point: a zero first, then the digits in order.
  uint64_t values = x & ((digits >> 7) * 0xFF);
  values = (values & integerBytes) << 8 | (values & fractionBytes);
  values = (values * 2561) >> 8;
  values = ((values & 0x00FF00FF00FF00FFULL) * 6553601) >> 16;
  values = ((values & 0x0000FFFF0000FFFFULL) * 42949672960001ULL) >> 32;
  double m = static_cast<double>(values & 0xFFFFFFFFULL) / scale;
  *v = minus ? -m : m;
  return true;
}

// Coordinates (8.3), occupancies and temperature factors (6.2) as the
// format writes them are read at once.
inline bool pdbRealField(const char* l, int n, int a, int b, double* v) {
  if (b <= n && b >= 8) {
    if (b - a == 7 && l[b - 4] == '.' && pdbFixedPoint<3, 8>(l + b, v)) return true;
    if (b - a == 5 && l[b - 3] == '.' && pdbFixedPoint<2, 6>(l + b, v)) return true;
  }
  return pdbRealGeneral(l, n, a, b, v);
}

// The three coordinates (columns 31-54) of a line of n characters when
// each is a fixed-point field of the written form (blanks, an optional
// minus, digits up to column 34 + 8k, a point, three digits): the values
// pdbRealField gives, sixteen columns tested at once. False for any
// other form, which the caller reads field by field.
inline bool pdbCoordinates(const char* l, int n, double* xyz) {
#if defined(__SSE2__)
  if (n < 54) return false;
  const __m128i zero = _mm_setzero_si128();
  __m128i xy = _mm_loadu_si128(reinterpret_cast<const __m128i*>(l + 30));
  __m128i z = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(l + 46));
  auto masks = [](__m128i v, unsigned* digit, unsigned* blank, unsigned* minus, unsigned* dot) {
    __m128i d = _mm_and_si128(_mm_cmpgt_epi8(v, _mm_set1_epi8('0' - 1)), _mm_cmplt_epi8(v, _mm_set1_epi8('9' + 1)));
    *digit = static_cast<unsigned>(_mm_movemask_epi8(d));
    *blank = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, _mm_set1_epi8(' '))));
    *minus = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, _mm_set1_epi8('-'))));
    *dot = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, _mm_set1_epi8('.'))));
    return d;
  };
  unsigned d[2], b[2], m[2], p[2];
  __m128i dxy = masks(xy, &d[0], &b[0], &m[0], &p[0]);
  __m128i dz = masks(z, &d[1], &b[1], &m[1], &p[1]);
  // Per field (eight bits of the masks): the point at byte 4, digits at
  // 3, 5, 6, 7; bytes 0-2 blanks, then at most one minus, then digits
  // that run on to byte 3.
  for (int f = 0; f < 3; f++) {
    int v = f == 2, shift = f == 1 ? 8 : 0;
    unsigned fd = (d[v] >> shift) & 0xFF, fb = (b[v] >> shift) & 0xFF, fm = (m[v] >> shift) & 0xFF;
    if (((p[v] >> shift) & 0xFF) != 0x10 || (fd & 0xE8) != 0xE8) return false;
    unsigned lo = fd & 7, mi = fm & 7, bl = fb & 7;
    if ((lo | mi | bl) != 7 || (lo != 0 && lo != 4 && lo != 6 && lo != 7)) return false;
    unsigned firstDigit = (lo | 8) & (~(lo | 8) + 1);
    if (mi && mi != firstDigit >> 1) return false;
  }
  // Digit values (other bytes 0), weighted 1000, 100, 10, 1 in the integer
  // bytes and 0, 100, 10, 1 after them.
  const __m128i weights = _mm_setr_epi16(1000, 100, 10, 1, 0, 100, 10, 1);
  __m128i vxy = _mm_and_si128(_mm_sub_epi8(xy, _mm_set1_epi8('0')), dxy);
  __m128i vz = _mm_and_si128(_mm_sub_epi8(z, _mm_set1_epi8('0')), dz);
  __m128i sums[3] = {_mm_madd_epi16(_mm_unpacklo_epi8(vxy, zero), weights),
                     _mm_madd_epi16(_mm_unpackhi_epi8(vxy, zero), weights),
                     _mm_madd_epi16(_mm_unpacklo_epi8(vz, zero), weights)};
  for (int f = 0; f < 3; f++) {
    alignas(16) int32_t s[4];
    _mm_store_si128(reinterpret_cast<__m128i*>(s), sums[f]);
    int32_t mantissa = (s[0] + s[1]) * 1000 + s[2] + s[3];
    double value = static_cast<double>(mantissa) / 1e3;
    unsigned fm = (m[f == 2] >> (f == 1 ? 8 : 0)) & 7;
    xyz[f] = fm ? -value : value;
  }
  return true;
#else
  (void)l;
  (void)n;
  (void)xyz;
  return false;
#endif
}

// Occupancy and temperature factor (columns 55-60 and 61-66 of a line of
// n characters) when both are of the written form (blanks, an optional
// minus, digits up to the third column, a point, two digits): the values
// pdbRealField gives. False for any other form.
inline bool pdbOccupancyB(const char* l, int n, double* occ, double* b) {
#if defined(__SSE2__)
  if (n < 66) return false;
  // Columns 51-66: the two fields are the last twelve bytes.
  __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(l + 50));
  __m128i dm = _mm_and_si128(_mm_cmpgt_epi8(v, _mm_set1_epi8('0' - 1)), _mm_cmplt_epi8(v, _mm_set1_epi8('9' + 1)));
  unsigned digit = static_cast<unsigned>(_mm_movemask_epi8(dm));
  unsigned blank = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, _mm_set1_epi8(' '))));
  unsigned minus = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, _mm_set1_epi8('-'))));
  unsigned dot = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, _mm_set1_epi8('.'))));
  alignas(16) unsigned char c[16];
  _mm_store_si128(reinterpret_cast<__m128i*>(c), _mm_and_si128(_mm_sub_epi8(v, _mm_set1_epi8('0')), dm));
  double* out[2] = {occ, b};
  for (int f = 0; f < 2; f++) {
    int at = 4 + 6 * f;
    unsigned fd = (digit >> at) & 0x3F, fb = (blank >> at) & 3, fm = (minus >> at) & 3;
    // The point at byte 3, digits at 2, 4 and 5; bytes 0-1 blanks, at
    // most one minus, then digits that run on to byte 2.
    if (((dot >> at) & 0x3F) != 0x08 || (fd & 0x34) != 0x34) return false;
    unsigned lo = fd & 3;
    if ((lo | fm | fb) != 3 || lo == 1) return false;
    unsigned firstDigit = (lo | 4) & (~(lo | 4) + 1);
    if (fm && fm != firstDigit >> 1) return false;
  }
  for (int f = 0; f < 2; f++) {
    const unsigned char* d = c + 4 + 6 * f;
    int mantissa = (d[0] * 100 + d[1] * 10 + d[2]) * 100 + d[4] * 10 + d[5];
    double value = static_cast<double>(mantissa) / 1e2;
    *out[f] = ((minus >> (4 + 6 * f)) & 3) ? -value : value;
  }
  return true;
#else
  (void)l;
  (void)n;
  (void)occ;
  (void)b;
  return false;
#endif
}

// The residue's class in the residue library, 13 (unknown) without a type.
inline int pdbClass(const S_RE* re) { return re && re->rety ? re->rety->classIndex : 13; }

// The record handler of one "atom"/"heta" line at index i: starts a new
// residue when the look-ahead did not cover the line. 1, or 0 after the
// error was reported (the caller deletes the object).
int pdbAtomLine(S_PDBRD& r, int i);
// After an object's records: HET merging and the names of its molecules.
// The molecules' last residues (tails) are those the reader appended.
void pdbNameMolecules(S_OB* ob, const std::vector<std::pair<S_ML*, S_RE*>>& tails);
// True for an atom code of a metal.
bool pdbMetal(const S_ATCD_* code);
// True for a name of the built-in list of modified residues.
bool pdbKnownModified(const char* name);
// Sets the ion charge of a finished residue from its name.
void pdbIonCharge(S_RE* re);
// After the bonds: the hydrogens among the object's HET atoms take the
// code of a hydrogen on their bonded atom (on water its hydrogen's); the
// list is emptied.
void pdbHydrogenCodes(S_PDBRD& r);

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
