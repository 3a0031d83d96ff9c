// The crystallographic built-in functions: Cell, Resolution, MaxHKL,
// Rfactor and Rfree, and Bracket. Cells are a, b, c and alpha, beta, gamma; objects and
// map headers keep the angles in radians as floats, results give degrees.
#include "engine/functions/objects/fcrystal.h"

#include <strings.h>  // strncasecmp
#include <unistd.h>   // access

#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "engine/functions/objects/fnsel.h"
#include "engine/functions/text/pdbentry.h"
#include "engine/functions/text/fileopen.h"  // UOPEN_BUFFER
#include "engine/io/read/pdbheader.h"        // init_m3x3
#include "engine/maps/mapcell.h"
#include "engine/maps/mkfactor.h"  // maxhkl, maxhklv
#include "engine/objects/model/objtree.h"
#include "engine/objects/model/selslots.h"
#include "engine/shell/vars/exprwords.h"  // mapSizes, mapValueCount
#include "engine/shell/interp/filenames.h"
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/objloops.h"  // calcBoundingBox, vknoob
#include "engine/shell/interp/pagegate.h"
#include "engine/shell/interp/protos.h"
#include "engine/shell/interp/scratch.h"   // isbfcm
#include "engine/shell/interp/tempvals.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/vars/vkvars.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/interp/vocabulary.h"
#include "engine/util/inbuffer.h"
#include "engine/util/mapheader.h"
#include "engine/util/matrix.h"      // clpamp
#include "engine/util/splinegrid.h"  // cotogr, MAPW_MAPC

namespace fcrystal {

const char* const kCellSyntax =
    " Syntax:\n Cell( [<os> | <map> ] ) => <R_6abcAlphaBetaGamma>\n Cell( <os> <r_margin> ) => <R_6abc90.90.90.> : "
    "orthogonal box\n Cell( <R_3> <r_step>  ) => <R_3> FFT corrected dimensions\n Cell( <R_6cell> [inverse]) => "
    "<R_6cellInReciprocalSpace> corrected\n";
const char* const kResolutionSyntax =
    "Syntax:\n Resolution() => <r_curObjResolution>\n Resolution( <os_many> ) => <R_resolutions>\n Resolution( "
    "<s_fileName> pdb ) => <r_readResolution>\n Resolution( <I_hkl> [<R3_or_6_cell>] ) => <r_xray>\n Resolution( "
    "<T_hkl> [<R3_or_6_cell>] ) => <R_xray>\n";
const char* const kMaxHKLSyntax = " MaxKHL(<m>|<os_xray>|<R6_cell> <r_resolution>)=> <I_3hkl>";
const char* const kBracketSyntax =
    " Syntax:\n  Bracket( <map> <r_min> <r_max>) => <map_valuesTrimmed>\n  Bracket( <map> <R6_box> ) => "
    "<map_zeroOutsideBox>\n  ";

const double kDegToRad = 0.017453292519943;
const double kRadToDeg = 57.29577951308232;
// What a PDB file without a usable resolution record gives.
const double kUnknownResolution = 9.9;
// The resolution of the reflection 0 0 0, which has none.
const double kOriginResolution = 9999.9;
// Byte offset of the cell (six floats) in a map header.
const int kMapCellOffset = 40;

int realResult(S_CMWD* w, double v) {
  w->code = 0;
  w->real = v;
  return 1;
}

// A new real array of n elements as the word's value; null when the
// scratch space is exhausted (the allocator has said so).
S_VADBAY* arrayResult(S_CMWD* w, int n) {
  S_VADBAY* r = mkbfdbay(n);
  if (r) w->value = r;
  return r;
}

// ---- Cell

int cellWrong() { return wrer("[1445] wrong arguments in function %s\n%s", "Cell", kCellSyntax); }

// Lengths and angles in radians, as objects and maps keep them, as the
// result with the angles in degrees.
int cellResult(S_CMWD* w, const float* cell) {
  S_VADBAY* r = arrayResult(w, 6);
  if (!r) return 0;
  for (int k = 0; k < 6; k++) r->pt[k] = k < 3 ? cell[k] : cell[k] * kRadToDeg;
  return 1;
}

int objectCell(S_CMWD* w, const S_OB* ob) {
  if (!ob) return wrer("[1443] empty selection in function %s", "Cell");
  const S_SY* sy = ob->symmetry;
  if (!sy || !sy->valid)
    return wrer("[1444] Cell(os_): no crystallographic space group info for  a_%s.\n%s", ob->name, kCellSyntax);
  return cellResult(w, sy->cell);
}

// The extents of the selected atoms' box grown by the margin, as an
// orthogonal cell.
int boxCell(S_CMWD* w, const S_VASLAT* a, double margin) {
  if (!sh->firstObject || !sh->cuob) return wrer("[1443] empty selection in function %s\n%s", "Cell", kCellSyntax);
  double lo[3], hi[3];
  int n = 0;
  calcBoundingBox(fnSlotOf(a), &lo[0], &lo[1], &lo[2], &hi[0], &hi[1], &hi[2], margin, &n);
  // Without atoms the box is the inverted limits of the search, no cell.
  if (n < 1) return wrer("[1443] empty selection in function %s\n%s", "Cell", kCellSyntax);
  S_VADBAY* r = arrayResult(w, 6);
  if (!r) return 0;
  for (int k = 0; k < 3; k++) r->pt[k] = hi[k] - lo[k], r->pt[k + 3] = 90;
  return 1;
}

// Each dimension raised to the next grid size of the FFT in steps of
// step; the third also even.
int fftCell(S_CMWD* w, const S_VADBAY* v, double step) {
  if (v->size != 3 || !(step > 0)) return cellWrong();
  int sizes[3];
  for (int k = 0; k < 3; k++) {
    double q = std::ceil(v->pt[k] / step);
    // Beyond the integer range there is no grid size.
    if (!(std::fabs(q) < 2147483647.0)) return cellWrong();
    sizes[k] = allowedFFT(static_cast<int>(q), k == 2 ? 2 : 1);
  }
  S_VADBAY* r = arrayResult(w, 3);
  if (!r) return 0;
  for (int k = 0; k < 3; k++) r->pt[k] = sizes[k] * step;
  return 1;
}

int mapCell(S_CMWD* w, const S_VAMP* m) {
  if (!m || !m->fi || m->bytes < 1024) return cellWrong();
  float cell[6];
  std::memcpy(cell, static_cast<const char*>(m->fi) + kMapCellOffset, sizeof cell);
  return cellResult(w, cell);
}

int reciprocalCell(S_CMWD* w, const S_VADBAY* v) {
  if (v->size != 6) return cellWrong();
  S_VADBAY* r = arrayResult(w, 6);
  if (!r) return 0;
  return clInvCell(v->pt, r->pt, 1);
}

// ---- Resolution

int resolutionWrong() { return wrer("[1572] wrong arguments. %s", kResolutionSyntax); }

// One value per object marked in the slot, in object order.
int objectResolutions(S_CMWD* w, int slot) {
  const uint32_t bit = slotBit(slot);
  int n = 0;
  for (const S_OB* ob = sh->firstObject; ob; ob = ob->next)
    if (ob->selMask & bit) n++;
  if (!n) return wrer("[1569] object(s) not found");
  S_VADBAY* r = arrayResult(w, n);
  if (!r) return 0;
  int k = 0;
  for (const S_OB* ob = sh->firstObject; ob && k < n; ob = ob->next)
    if (ob->selMask & bit) r->pt[k++] = ob->resolution;
  return 1;
}

bool blank(char c) { return c == ' ' || c == '\t'; }

// Whether the line is the REMARK 2 resolution record; its value into *v
// (not positive, as for NOT APPLICABLE: the unknown resolution).
bool resolutionRecord(const char* line, double* v) {
  static const char kWord[] = "resolution.";
  const size_t wordLength = sizeof kWord - 1;
  const size_t n = std::strlen(line);
  if (n < 12 || strncasecmp(line, "rema", 4) || line[9] != '2') return false;
  bool lowered = n >= 11 + wordLength;
  for (size_t i = 0; lowered && i < wordLength; i++)
    lowered = std::tolower(static_cast<unsigned char>(line[11 + i])) == kWord[i];
  const bool shifted = n >= 12 + wordLength && !std::strncmp(line + 12, kWord, wordLength);
  if (!lowered && !shifted) return false;
  // The number opens the word after the one that runs on from the 14th
  // character, the record's keyword.
  const char* p = line + (n > 13 ? 13 : n);
  while (*p && !blank(*p)) p++;
  while (blank(*p)) p++;
  const double x = std::strtod(p, nullptr);
  *v = x > 0 ? x : kUnknownResolution;
  return true;
}

// Loads the PDB file as the input buffer: a readable file as named, else
// the entry the name or code stands for in the PDB directories.
bool openPdb(const char* name) {
  if (!finadiv(name, &sh->fina)) return false;
  sh->fina.full[0] = 0;
  if (access(name, R_OK) == 0) return bmopen(0, name, nullptr) != nullptr;
  return vkopen_pdb(UOPEN_BUFFER, &sh->fina) != nullptr;
}

int fileResolution(S_CMWD* w, const char* name) {
  if (!name || !*name) return wrer("[1570] pdb-file  %s  not found", "");
  // The gate answers with its own message, the same for a missing file.
  if (!pageMayRead(name)) return 0;
  if (!openPdb(name)) return wrer("[1570] pdb-file  %s  not found", name);
  double v = kUnknownResolution;
  bool found = false;
  for (const char* line = bgets(); line && !found; line = bgets()) found = resolutionRecord(line, &v);
  bclose(0, nullptr);
  if (!found && settingOn("l_warn"))
    wrwarn(" Warning> [166] resolution record was not found in file  %s\n", name);
  return realResult(w, v);
}

// The matrix that takes h, k, l to the reciprocal-space vector of the
// reflection: the orthogonalisation of the reciprocal cell. 0 after the
// message of a flat cell.
int reciprocalMatrix(const S_VADBAY* cell, double* m) {
  double inv[6];
  if (!clInvCell(cell->pt, inv, 1)) return 0;
  return init_m3x3(m, inv[0], inv[1], inv[2], inv[3] * kDegToRad, inv[4] * kDegToRad, inv[5] * kDegToRad);
}

double reflectionResolution(const double* m, long long h, long long k, long long l) {
  if (!h && !k && !l) return kOriginResolution;
  const double x = m[0] * h + m[1] * k + m[2] * l, y = m[4] * k + m[5] * l, z = m[8] * l;
  return 1 / std::sqrt(x * x + y * y + z * z);
}

// The default cell, null when the system array is missing.
const S_VADBAY* defaultCell() {
  int type = 0;
  const void* v = fnimnaValue("defCell", &type);
  return type == WD_RARRAY ? static_cast<const S_VADBAY*>(v) : nullptr;
}

int hklResolution(S_CMWD* w, const S_VAIIAY* hkl, const S_VADBAY* cell) {
  if (!cell || cell->size != 6 || hkl->size != 3) return resolutionWrong();
  double m[9];
  if (!reciprocalMatrix(cell, m)) return 0;
  return realResult(w, reflectionResolution(m, hkl->pt[0], hkl->pt[1], hkl->pt[2]));
}

// ---- MaxHKL

int maxHKLWrong() { return wrer("[1676] wrong arguments. %s", kMaxHKLSyntax); }

// The limits into a new integer array of three as the word's value.
int maxHKLResult(S_CMWD* w, const int* max) {
  S_VAIIAY* r = mkbfiiay(3);
  if (!r) return 0;
  for (int i = 0; i < 3; i++) r->pt[i] = max[i];
  w->value = r;
  return 1;
}

int mapMaxHKL(S_CMWD* w, const S_VAMP* m, double d) {
  if (!m || !m->fi || m->bytes < 1024) return maxHKLWrong();
  int max[3];
  return maxhkl(m, max, d) && maxHKLResult(w, max);
}

// A cell of six with the angles in degrees.
int cellMaxHKL(S_CMWD* w, const S_VADBAY* cell, double d) {
  if (!cell || cell->size != 6) return maxHKLWrong();
  const double* c = cell->pt;
  int max[3];
  return maxhklv(max, c[0], c[1], c[2], c[3] * kDegToRad, c[4] * kDegToRad, c[5] * kDegToRad, d) &&
         maxHKLResult(w, max);
}

int objectMaxHKL(S_CMWD* w, const S_VASLAT* a, double d) {
  const int slot = fnSlotOf(a);
  if (slot <= 0 || slot >= 32 || sh->slotLevel[slot] != LEVEL_OBJECT) return maxHKLWrong();
  const S_OB* ob = fsslob(slot);
  if (!ob) return wrer("[1674] empty selection");
  const S_SY* sy = ob->symmetry;
  if (!sy || !sy->valid) return wrer("[1675] no Cell info for  a_%s.", ob->name);
  const float* c = sy->cell;
  int max[3];
  return maxhklv(max, c[0], c[1], c[2], c[3], c[4], c[5], d) && maxHKLResult(w, max);
}

// ---- table columns

const char* columnName(const S_VATB* t, int i) { return static_cast<const S_VAANY*>(t->tb[i])->name; }

bool columnIs(const S_VATB* t, int i, int kind) {
  return t->tb && t->tbty && t->tb[i] && (t->tbty[i] & ~1) == kind;
}

// The integer column whose name's first point stands before the single
// letter c; -1 when none (a later one replaces an earlier one).
int letterColumn(const S_VATB* t, char c) {
  int found = -1;
  for (int i = 0; i < t->nCol; i++) {
    if (!columnIs(t, i, WD_IARRAYCONST)) continue;
    const char* p = std::strchr(columnName(t, i), '.');
    if (p && p[1] == c && !p[2]) found = i;
  }
  return found;
}

// The column of that kind whose name ends in suffix, the suffix's first
// occurrence in the name; -1 when none (a later one replaces an earlier).
int suffixColumn(const S_VATB* t, int kind, const char* prefix, const char* rest) {
  int found = -1;
  const size_t length = std::strlen(prefix);
  for (int i = 0; i < t->nCol; i++) {
    if (!columnIs(t, i, kind)) continue;
    const char* p = std::strstr(columnName(t, i), prefix);
    if (p && !std::strcmp(p + length, rest)) found = i;
  }
  return found;
}

// The rows that a column of the table holds: never past its array.
int rowsOf(const S_VATB* t, int column) {
  const int n = static_cast<const S_VAAY*>(t->tb[column])->size;
  const int rows = t->nRow > 0 ? t->nRow : 0;
  return n < rows ? (n > 0 ? n : 0) : rows;
}

const int* intColumn(const S_VATB* t, int i) { return static_cast<const S_VAIIAY*>(t->tb[i])->pt; }
const double* realColumn(const S_VATB* t, int i) { return static_cast<const S_VADBAY*>(t->tb[i])->pt; }

int tableResolution(S_CMWD* w, const S_VATB* t, const S_VADBAY* cell) {
  if (!t || !cell || cell->size != 6) return resolutionWrong();
  const int h = letterColumn(t, 'h'), k = letterColumn(t, 'k'), l = letterColumn(t, 'l');
  if (h < 0 || k < 0 || l < 0) return wrer("[1571] h,k or l columns were not found in the factor table %s", t->name);
  double m[9];
  if (!reciprocalMatrix(cell, m)) return 0;
  int n = rowsOf(t, h);
  if (rowsOf(t, k) < n) n = rowsOf(t, k);
  if (rowsOf(t, l) < n) n = rowsOf(t, l);
  S_VADBAY* r = arrayResult(w, n);
  if (!r) return 0;
  const int *ch = intColumn(t, h), *ck = intColumn(t, k), *cl = intColumn(t, l);
  for (int i = 0; i < n; i++) r->pt[i] = reflectionResolution(m, ch[i], ck[i], cl[i]);
  return 1;
}

// ---- Bracket

int bracketWrong() { return wrer("[1421] wrong arguments in function %s. %s", "Bracket", kBracketSyntax); }

bool mapUsable(const S_VAMP* m) { return m && m->fi && m->bytes >= 1024 && m->grid; }

// A new scratch map of the source's size and layers with its header.
S_VAMP* mapLike(const S_VAMP* m) {
  S_VAMP* r = mkbfmp(m->bytes, m->layers);
  if (r) std::memcpy(r->fi, m->fi, 1024);
  return r;
}

int trimValues(S_CMWD* w, S_VAMP* m, double lo, double hi) {
  if (!mapUsable(m)) return bracketWrong();
  // An inner call's map is the command's own: changed in place.
  S_VAMP* r = isbfcm(m) ? m : mapLike(m);
  if (!r) return bracketWrong();
  const long long n = mapValueCount(m);
  for (long long i = 0; i < n; i++) {
    double v = m->grid[i];
    if (v > hi) v = hi;
    if (v < lo) v = lo;
    r->grid[i] = static_cast<float>(v);
  }
  clpamp(r);
  w->value = r;
  return 1;
}

int32_t headerWord(const S_VAMP* m, int i) { return mapHeaderWord(m->fi, i); }

// The values of the grid points inside the box (x1 y1 z1 x2 y2 z2) in the
// first layer; every other value 0.
int keepBox(S_CMWD* w, const S_VAMP* m, const S_VADBAY* box) {
  if (!mapUsable(m) || box->size != 6) return bracketWrong();
  int lo[3], hi[3];
  if (!cotogr(m->fi, box->pt, lo, 2) || !cotogr(m->fi, box->pt + 3, hi, 1)) return bracketWrong();
  S_VAMP* r = mapLike(m);
  if (!r) return bracketWrong();
  const long long all = mapValueCount(r);
  if (all > 0) std::memset(r->grid, 0, static_cast<size_t>(all) * sizeof(float));
  int size[3];
  mapSizes(m, &size[0], &size[1], &size[2]);
  // cotogr orders the indices by Cartesian axis; the grid runs by column,
  // row and section, each along the axis its header word names.
  int from[3], to[3];
  for (int s = 0; s < 3; s++) {
    const int axis = headerWord(m, MAPW_MAPC + s) - 1;
    from[s] = lo[axis] > 0 ? lo[axis] : 0;
    to[s] = hi[axis] < size[s] - 1 ? hi[axis] : size[s] - 1;
  }
  const long long plane = static_cast<long long>(size[0]) * size[1];
  const long long room = plane * size[2] < all ? plane * size[2] : all;
  for (long long c = from[2]; c <= to[2]; c++)
    for (long long b = from[1]; b <= to[1]; b++)
      for (long long a = from[0]; a <= to[0]; a++) {
        const long long i = a + size[0] * b + plane * c;
        if (i < room) r->grid[i] = m->grid[i];
      }
  clpamp(r);
  w->value = r;
  return 1;
}

}  // namespace fcrystal

int f_cELL(S_CMWD* w) {
  namespace fc = fcrystal;
  S_VASLAT* a = nullptr;
  S_VADBAY* v = nullptr;
  S_VAMP* m = nullptr;
  S_CMWD* c = nullptr;
  double d = 0;
  if (gefuar(0, "D(a)", &a)) return fc::objectCell(w, fsslob(fnSlotOf(a)));
  if (gefuar(0, "D()")) return fc::objectCell(w, sh->firstObject ? sh->cuob : nullptr);
  if (gefuar(0, "D(ad)", &a, &d)) return fc::boxCell(w, a, d);
  if (gefuar(0, "D(Dd)", &v, &d)) return fc::fftCell(w, v, d);
  if (gefuar(0, "D(m)", &m)) return fc::mapCell(w, m);
  if (gefuar(0, "D(D)", &v)) return fc::reciprocalCell(w, v);
  if (gefuar(0, "D(Dc)", &v, &c) && (c->code == cm_inverse || c->code == cm_reverse)) return fc::reciprocalCell(w, v);
  return fc::cellWrong();
}

int f_rESOLUTION(S_CMWD* w) {
  namespace fc = fcrystal;
  S_VASLAT* a = nullptr;
  const char* file = nullptr;
  S_CMWD* c = nullptr;
  S_VAIIAY* hkl = nullptr;
  S_VADBAY* cell = nullptr;
  S_VATB* t = nullptr;
  if (gefuar(0, "d()")) {
    if (vknoob()) return 0;
    return fc::realResult(w, sh->cuob ? sh->cuob->resolution : 0);
  }
  if (gefuar(0, "D(a)", &a)) return fc::objectResolutions(w, fnSlotOf(a));
  if (gefuar(0, "d(sc)", &file, &c)) return c->code == cm_pdb ? fc::fileResolution(w, file) : fc::resolutionWrong();
  if (gefuar(0, "d(ID)", &hkl, &cell)) return fc::hklResolution(w, hkl, cell);
  if (gefuar(0, "d(I)", &hkl)) return fc::hklResolution(w, hkl, fc::defaultCell());
  if (gefuar(0, "D(TD)", &t, &cell)) return fc::tableResolution(w, t, cell);
  if (gefuar(0, "D(T)", &t)) return fc::tableResolution(w, t, fc::defaultCell());
  return fc::resolutionWrong();
}

int f_mAXhkl(S_CMWD* w) {
  namespace fc = fcrystal;
  S_VAMP* m = nullptr;
  S_VADBAY* cell = nullptr;
  S_VASLAT* a = nullptr;
  double d = 0;
  if (gefuar(0, "I(md)", &m, &d)) return fc::mapMaxHKL(w, m, d);
  if (gefuar(0, "I(Dd)", &cell, &d)) return fc::cellMaxHKL(w, cell, d);
  if (gefuar(0, "I(d)", &d)) return fc::cellMaxHKL(w, fc::defaultCell(), d);
  if (gefuar(0, "I(ad)", &a, &d)) return fc::objectMaxHKL(w, a, d);
  return fc::maxHKLWrong();
}

int f_rFACTOR(S_CMWD* w, int rfree) {
  namespace fc = fcrystal;
  const char* name = rfree ? "Rfree" : "Rfactor";
  S_VATB* t = nullptr;
  if (!gefuar(0, "d(T)", &t) || !t) return wrer("[1575] wrong arguments in function %s", name);
  const int fo = fc::suffixColumn(t, WD_RARRAYCONST, ".f", "o");
  const int fcal = fc::suffixColumn(t, WD_RARRAYCONST, ".f", "c");
  const int test = fc::suffixColumn(t, WD_IARRAYCONST, ".test", "");
  if (fo < 0 || fcal < 0)
    return wrer("[1573] %s.fo or %s.fc rarray columns were not found in the factor table %s", t->name, t->name,
                t->name);
  if (rfree && test < 0)
    return wrer("[1574] %s.test  iarray column was not found in the factor table %s", t->name, t->name);
  int n = fc::rowsOf(t, fo);
  if (fc::rowsOf(t, fcal) < n) n = fc::rowsOf(t, fcal);
  if (test >= 0 && fc::rowsOf(t, test) < n) n = fc::rowsOf(t, test);
  const double *o = fc::realColumn(t, fo), *k = fc::realColumn(t, fcal);
  const int* flag = test >= 0 ? fc::intColumn(t, test) : nullptr;
  // Rfree takes the flagged reflections, Rfactor the others (all of them
  // without flags).
  auto used = [&](int i) { return flag ? (flag[i] != 0) == (rfree != 0) : true; };
  double so = 0, sc = 0;
  for (int i = 0; i < n; i++)
    if (used(i)) so += std::fabs(o[i]), sc += std::fabs(k[i]);
  const double scale = sc != 0 ? so / sc : 0;
  double diff = 0;
  for (int i = 0; i < n; i++)
    if (used(i)) diff += std::fabs(std::fabs(o[i]) - scale * std::fabs(k[i]));
  return fc::realResult(w, so != 0 ? diff / so : 0);
}

int f_bRACKET(S_CMWD* w) {
  namespace fc = fcrystal;
  S_VAMP* m = nullptr;
  S_VADBAY* box = nullptr;
  double lo = 0, hi = 0;
  if (gefuar(0, "m(mdd)", &m, &lo, &hi)) return fc::trimValues(w, m, lo, hi);
  if (gefuar(0, "m(mD)", &m, &box)) return fc::keepBox(w, m, box);
  return fc::bracketWrong();
}
