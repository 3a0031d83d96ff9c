// The PDB reader's crystal records: CRYST1 (cell, space group, Z), SCALE,
// ORIGX, MTRIX and TVECT, all ignored for NMR entries, and the biological
// units of REMARK 350 (chain lists and BIOMT matrices); the rhombohedral
// setting of a cell and the fractional-to-Cartesian cell matrix.
#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "engine/maps/spacegroups.h"
#include "engine/io/read/pdbheader.h"
#include "engine/io/read/pdbread.h"
#include "engine/objects/model/objtree.h"
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/nametable.h"
#include "engine/util/vkalloc.h"

namespace pdbcryst {

const double kDegree = 0.017453292519943;
// The first bounds both the MTRIX serials and the stored BIOMT matrices, the second the biological
// units, so the arrays indexed by these values depend on it.
const int kMatrices = 64, kUnits = 12;

// Columns count from 1 and both ends are included, as in the PDB format. A field running past the
// line is cut short and one starting past it is empty: columns 5 to 9 of a six-character line give
// its last two characters. The start must be at least 1.
std::string cols(const char* l, int a, int b) {
  size_t n = std::strlen(l);
  if (static_cast<size_t>(a) > n) return "";
  size_t end = static_cast<size_t>(b) < n ? static_cast<size_t>(b) : n;
  return std::string(l + a - 1, end - (a - 1));
}

// A number of columns a to b that a float holds; false when unreadable.
bool number(const char* l, int a, int b, double* v) {
  std::string f = cols(l, a, b);
  char* end = nullptr;
  *v = std::strtod(f.c_str(), &end);
  // The first test rejects a field with no number and the second an infinity or NaN. The bound
  // lies just under the largest float, so the casts in cryst1 stay defined. Text after a leading
  // number is not an error: "12.5x" reads as 12.5.
  return end != f.c_str() && std::isfinite(*v) && std::fabs(*v) <= 3.0e38;
}

// A whole number of columns a to b, kept within +-1000000; false when unreadable.
bool serialNumber(const char* l, int a, int b, int* v) {
  double d = 0;
  // On failure *v is left alone, so a default set by the caller survives: 1 in mtrix, 0 in tvect.
  // The clamp that follows comes before the cast because converting a double outside the int range
  // is undefined.
  if (!number(l, a, b, &d)) return false;
  *v = static_cast<int>(d < -1e6 ? -1e6 : d > 1e6 ? 1e6 : d);
  return true;
}

// Up to n numbers from column `from`; how many were read.
int numbers(const char* l, int from, double* v, int n) {
  // Without this test the pointer below could start beyond the terminating null. Values are then
  // split by white space and not by fixed columns, and reading stops at the first text that is no
  // finite number.
  if (std::strlen(l) < static_cast<size_t>(from)) return 0;
  const char* p = l + from - 1;
  int got = 0;
  while (got < n) {
    char* end = nullptr;
    double x = std::strtod(p, &end);
    if (end == p || !std::isfinite(x)) break;
    v[got++] = x;
    p = end;
  }
  return got;
}

// A serial number as the 16-bit field of the crystal record keeps it.
int16_t serial16(int v) { return static_cast<int16_t>(v < -32768 ? -32768 : v > 32767 ? 32767 : v); }

// The tolerance is absolute and serves for cell edges as well as for angles in radians, where it
// is about 0.0006 degrees.
bool eq(double a, double b) { return std::fabs(a - b) < 0.00001; }

// Creates the symmetry record on first use, so CRYST1, SCALE, ORIGX, MTRIX, TVECT and REMARK 350
// lines may come in any order and still fill one record per object. Callers turn a null result
// into -1.
S_SY* symmetryOf(S_OB* ob) {
  if (!ob->symmetry) ob->symmetry = NEW0(S_SY);
  return ob->symmetry;
}

void printRows(const char* kind, const double rows[3][4]) {
  for (int k = 0; k < 3; k++)
    wrou("%s%d     %9.6f %9.6f %9.6f     %10.5f\n", kind, k + 1, rows[k][0], rows[k][1], rows[k][2], rows[k][3]);
}

// The setting and group numbers of a group text (fnSymGroup in both
// forms), kept across reads: a session's entries name few groups, and the
// search through the constant table of settings is the dearest step of a
// CRYST1 record. The texts are bounded by the record's field.
void groupNumbers(const char* group, int* setting, int* number) {
  struct Known {
    std::string group;
    int setting, number;
  };
  static std::vector<Known> known;
  for (const Known& k : known)
    if (k.group == group) {
      *setting = k.setting;
      *number = k.number;
      return;
    }
  *setting = fnSymGroup(group, 0);
  *number = fnSymGroup(group, 1);
  // At most 16 texts are kept. The one entered first is dropped first, since a hit does not move
  // an entry.
  if (known.size() >= 16) known.erase(known.begin());
  known.push_back({group, *setting, *number});
}

int cryst1(S_PDBRD& r, const char* l, int line) {
  size_t n = std::strlen(l);
  // Gamma ends in column 54, so a shorter line cannot hold the whole cell. It is reported but
  // returns 1, unlike an unreadable field, which returns -1.
  if (n < 54) {
    wrer("[3107] incomplete CRYST1 description in line %d of file %s", line, r.source);
    return 1;
  }
  static const struct {
    int a, b;
    const char* error;
  } kFields[6] = {{7, 15, "[3461] missing A in CRYST1 in line %d of file %s"},
                  {16, 24, "[3462] missing B in CRYST1 in line %d of file %s"},
                  {25, 33, "[3463] missing C in CRYST1 in line %d of file %s"},
                  {34, 40, "[3464] missing alpha in CRYST1 in line %d of file %s"},
                  {41, 47, "[3465] missing beta  in CRYST1 in line %d of file %s"},
                  {48, 54, "[3466] missing gamma in CRYST1 in line %d of file %s"}};
  // All six values are read before any is stored, so a bad field leaves an earlier cell as it was.
  double v[6];
  for (int k = 0; k < 6; k++)
    if (!number(l, kFields[k].a, kFields[k].b, &v[k])) {
      wrer(kFields[k].error, line, r.source);
      return -1;
    }
  S_PDBCRYST& c = pdbHeadState(r).cryst;
  c.a = static_cast<float>(v[0]);
  c.b = static_cast<float>(v[1]);
  c.c = static_cast<float>(v[2]);
  // Angles are kept in radians from here on, as fixSymmetryInfo and the cosines of init_m3x3
  // expect; 90 becomes 1.5708. The debug print divides by the same factor to show degrees again.
  c.alpha = static_cast<float>(v[3] * kDegree);
  c.beta = static_cast<float>(v[4] * kDegree);
  c.gamma = static_cast<float>(v[5] * kDegree);
  std::string g = cols(l, 56, 66);
  while (!g.empty() && g.back() == ' ') g.pop_back();
  while (!g.empty() && g[0] == ' ') g.erase(0, 1);
  // The record names are matched in lower case in this reader, while the group is looked up and
  // stored in capitals. The cast to unsigned char keeps toupper defined for bytes above 127.
  for (char& ch : g) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
  if (g.empty()) {
    g = "P1";
    if (settingOn("l_warn"))
      wrwarn(" Warning> [3942] missing space group in line %d of file %s , P1 assumed\n", line, r.source);
  }
  S_SY* sy = symmetryOf(r.ob);
  if (!sy) return -1;
  std::snprintf(sy->group, sizeof sy->group, "%.11s", g.c_str());
  groupNumbers(sy->group, &c.setting, &c.number);
  sy->number = c.number;
  sy->cell[0] = c.a;
  sy->cell[1] = c.b;
  sy->cell[2] = c.c;
  sy->cell[3] = c.alpha;
  sy->cell[4] = c.beta;
  sy->cell[5] = c.gamma;
  // Must run after the group number and the cell are in sy, because it decides from both. It may
  // rewrite sy->group and c.setting, so the copies into sy->setting and c.group are made only
  // afterwards.
  fixSymmetryInfo(sy, &c.setting);
  sy->setting = c.setting;
  std::snprintf(c.group, sizeof c.group, "%.11s", sy->group);
  int z = 0;
  // Z is read from column 67 to the end of the line. A short line or an unreadable field gives 1,
  // with a warning if warnings are on.
  if (n >= 68 && serialNumber(l, 67, static_cast<int>(n), &z)) {
    c.z = z;
  } else {
    c.z = 1;
    if (settingOn("l_warn")) wrwarn(" Warning> [382] missing Z-value in CRYST1 in line %d of file %s\n", line, r.source);
  }
  sy->z = c.z;
  // The flags are set last, so a record that failed above never marks its cell as present.
  c.cell = true;
  sy->valid = true;
  if (settingOn("l_bug")) {
    wrou("#%s\n", l);
    wrou("cryst1 %8.3f %8.3f %8.3f %6.2f %6.2f %6.2f %-10s %4d i530=%d\n", c.a, c.b, c.c, c.alpha / kDegree,
         c.beta / kDegree, c.gamma / kDegree, c.group, c.z, c.setting);
  }
  if (r.ob->type == 3) r.ob->type = 1;
  return 1;
}

// SCALE (scale true) or ORIGX rows.
int rows(S_PDBRD& r, const char* l, int line, bool scale) {
  static const char* const kScale[4] = {"[3471] wrong SCALE1 record in line %d of file %s",
                                        "[3472] wrong SCALE2 record in line %d of file %s",
                                        "[3473] wrong SCALE3 record in line %d of file %s",
                                        "[3474] wrong SCALE record in line %d of file %s"};
  static const char* const kOrigx[4] = {"[3467] wrong ORIGX1 record in line %d of file %s",
                                        "[3468] wrong ORIGX2 record in line %d of file %s",
                                        "[3469] wrong ORIGX3 record in line %d of file %s",
                                        "[3470] wrong ORIGX record in line %d of file %s"};
  const char* const* errors = scale ? kScale : kOrigx;
  // The sixth character names the row: '1' gives 0 and '3' gives 2. Anything else, or a line too
  // short to have it, falls outside 0 to 2 and takes the fourth message.
  int row = std::strlen(l) >= 6 ? l[5] - '1' : -1;
  if (row < 0 || row > 2) {
    wrer(errors[3], line, r.source);
    return -1;
  }
  double v[4] = {0, 0, 0, 0};
  int got = numbers(l, 8, v, 4);
  // SCALE may lack its fourth number, the shift, which then stays 0 from the initialiser. ORIGX
  // needs all four.
  if (got < 3 || (!scale && got < 4)) {
    wrer(errors[row], line, r.source);
    return -1;
  }
  S_SY* sy = symmetryOf(r.ob);
  if (!sy) return -1;
  double(*m)[4] = scale ? sy->scaleRows : sy->origxRows;
  for (int k = 0; k < 4; k++) m[row][k] = v[k];
  bool bug = settingOn("l_bug");
  if (bug) wrou("#%s\n", l);
  // The third row alone sets the flag that the matrix is present, so the rows are expected in the
  // order 1, 2, 3.
  if (row == 2) {
    (scale ? sy->scale : sy->origx) = true;
    if (bug) printRows(scale ? "scale" : "origx", m);
  }
  return 1;
}

int mtrix(S_PDBRD& r, const char* l, int line) {
  S_SY* sy = symmetryOf(r.ob);
  if (!sy) return -1;
  int serial = 1;
  if (!serialNumber(l, 8, 10, &serial) && settingOn("l_warn")) {
    wrwarn(" Warning> missing serial number in MTRIX in line %d of file %s, assuming 1\n", line, r.source);
  }
  // Recorded before the range checks, so it also reflects serials whose matrix is not stored.
  sy->lastMtrix = serial16(serial);
  char row = std::strlen(l) >= 6 ? l[5] : 0;
  // Stored serials run from 0 to 63. Serial 64 is the first without a slot and warns on its first
  // row only, so one matrix gives one message; higher or negative serials are skipped silently
  // below.
  if (serial == kMatrices) {
    if (row == '1' && settingOn("l_bug"))
      wrwarn(" Warning> [383] Too many matrixes (>%d), line %d of file %s. Increase MN_MTRIX parameter\n",
             kMatrices, line, r.source);
    return 1;
  }
  if (serial < 0 || serial > kMatrices) return 1;
  if (row < '1' || row > '3') {
    wrer("[3476] wrong MTRIX record in line %d of file %s", line, r.source);
    return -1;
  }
  double v[4] = {0, 0, 0, 0};
  int got = numbers(l, 11, v, 4);
  double(*m)[4] = sy->mtrix[serial];
  // Only the numbers actually read are written; the rest of the row keeps its former content, and
  // a short row merely warns.
  for (int k = 0; k < got; k++) m[row - '1'][k] = v[k];
  if (got < 4 && settingOn("l_warn"))
    wrwarn(" Warning> [3477] wrong MTRIX%d record in line %d of file %s\n", row - '0', line, r.source);
  if (row == '3') {
    size_t n = std::strlen(l);
    // The "given" mark is a 1 in column 60, but column 59 is accepted too. It is looked for on the
    // third row only.
    if ((n >= 60 && l[59] == '1') || (n >= 59 && l[58] == '1')) sy->mtrixGiven[serial] = 1;
    if (settingOn("l_bug")) {
      for (int k = 0; k < 3; k++)
        wrou("mtrix%d %3d %9.6f %9.6f %9.6f     %10.5f    %d\n", k + 1, serial, m[k][0], m[k][1], m[k][2], m[k][3],
             sy->mtrixGiven[serial]);
      wrou("#%s\n", l);
    }
  }
  return 1;
}

int tvect(S_PDBRD& r, const char* l, int line) {
  S_SY* sy = symmetryOf(r.ob);
  if (!sy) return -1;
  int serial = 0;
  if (!serialNumber(l, 8, 10, &serial) && settingOn("l_warn")) {
    wrwarn(" Warning> [384] missing serial number in TVECT in line %d of file %s\n", line, r.source);
  }
  sy->lastTvect = serial16(serial);
  // Eight vectors are kept: a serial outside them is not written anywhere.
  if (serial < 0 || serial > 7) {
    if (settingOn("l_warn"))
      wrwarn(" Warning> TVECT serial number %d out of range 0..7 in line %d of file %s, record ignored\n", serial,
             line, r.source);
    return 1;
  }
  // Read into a local array first, so a record with fewer than three numbers leaves the stored
  // vector unchanged.
  double v[3];
  if (numbers(l, 11, v, 3) < 3) {
    wrer("[3478] wrong TVEC record in line %d of file %s", line, r.source);
    return -1;
  }
  for (int k = 0; k < 3; k++) sy->tvect[serial][k] = v[k];
  if (settingOn("l_bug")) {
    wrou("#%s\n", l);
    wrou("tvect  %3d %9.5f %9.5f %9.5f\n", serial, v[0], v[1], v[2]);
  }
  return 1;
}

// Adds the chain characters of part to the pending list; -1 after [3869].
int addChains(S_PDBHEAD& h, const std::string& part) {
  if (part.find("null") != std::string::npos) {
    h.bioList += ' ';
    if (h.bioList.size() >= 256) return -1;
  } else {
    for (char ch : part) {
      // Commas and blanks are skipped. Letters and digits beyond 254 characters are dropped
      // without an error, so the -1 above arises only when "null" entries bring the list to 256.
      if (!std::isalnum(static_cast<unsigned char>(ch)) || h.bioList.size() >= 254) continue;
      // A repeated lower-case letter is added as its capital, and any other repeat as a blank: "a,
      // b, a" gives "abA" and "1, 1" gives "1" followed by a blank.
      if (h.bioList.find(ch) == std::string::npos) h.bioList += ch;
      else h.bioList += std::islower(static_cast<unsigned char>(ch)) ? static_cast<char>(std::toupper(ch)) : ' ';
    }
  }
  h.bioPending = true;
  return 1;
}

int remark350(S_PDBRD& r, const char* l) {
  // Biological units are collected for the first object of the file only; for later ones the line
  // counts as handled.
  if (r.ob != r.firstOb) return 1;
  S_PDBHEAD& h = pdbHeadState(r);
  S_SY* sy = symmetryOf(r.ob);
  if (!sy) return -1;
  if (!h.bioStarted) {
    h.bioStarted = true;
    // -1 means that no matrix has begun; the first BIOMT1 row raises it to 0.
    h.bioMatrix = -1;
    if (!sy->bio) {
      S_BIOSY* bio = NEW0(S_BIOSY);
      if (!bio) return -1;
      sy->bio = bio;
      bio->units = NNEW0(char*, kUnits + 1);
      bio->values = NNEW0(int32_t, kUnits + 1);
      bio->matrices = NNEW0(double, 12 * kMatrices);
      if (!bio->units || !bio->values || !bio->matrices) return -1;
    }
  }
  S_BIOSY* bio = sy->bio;
  bool warn = settingOn("l_warn");
  std::string text = cols(l, 12, static_cast<int>(std::strlen(l)));
  // A BIOMT row ends the chain list gathered from the lines before it. The list becomes a unit,
  // and the row's numbers go into the current matrix.
  if (!cols(l, 14, 18).compare("biomt")) {
    if (cols(l, 19, 19) == "1") {
      // Row 1 opens the next matrix while a slot is free. bioMatrix is the index of the current
      // matrix, so the count is one more.
      if (h.bioMatrix + 1 < kMatrices) {
        h.bioMatrix++;
        bio->nMatrices = h.bioMatrix + 1;
      } else {
        h.bioOverflow = true;
      }
      h.bioValues = 0;
    }
    if (h.bioPending) {
      int last = bio->nUnits - 1;
      // A list equal to that of the last unit opens no new unit while the current matrix is fewer
      // than 12 past that unit's first. With a first matrix of 0, matrix 3 still belongs to it,
      // but matrix 12 starts another unit.
      bool same = last >= 0 && h.bioList == bio->units[last] && h.bioMatrix - bio->values[last] < kUnits;
      if (!same) {
        if (bio->nUnits >= kUnits) {
          if (warn) {
            if (h.bioOverflow)
              wrwarn(" Warning> [3861] the number of BIOMT matrixes %d exceeds the limit of %d in file %s\n",
                     kMatrices + 1, kMatrices, r.source);
            wrwarn(" Warning> [3862] the number of biomolecules %d exceeds its limit of %d in file %s\n", kUnits + 1,
                   kUnits, r.source);
          }
          h.bioPending = false;
          h.bioList.clear();
          return 1;
        }
        // The unit needs its own copy, since bioList is cleared for the next list. The value
        // stored beside it is the index of the unit's first matrix.
        char* copy = msncpy(h.bioList.c_str(), -1);
        if (!copy) return -1;
        bio->units[bio->nUnits] = copy;
        bio->values[bio->nUnits] = h.bioMatrix < 0 ? 0 : h.bioMatrix;
        bio->nUnits++;
      }
    }
    if (h.bioMatrix >= 0) {
      std::string rest = cols(l, 25, static_cast<int>(std::strlen(l)));
      const char* p = rest.c_str();
      double* m = bio->matrices + 12 * h.bioMatrix;
      // bioValues runs on across the three rows of a matrix and restarts at row 1, so row 2
      // normally fills elements 4 to 7. The limit of 12 keeps extra numbers out of the next
      // matrix.
      while (*p && h.bioValues < 12) {
        while (*p == ' ') p++;
        if (!*p) break;
        const char* end = p;
        while (*end && *end != ' ') end++;
        // A word that starts with neither a digit nor a sign is passed over and takes no place in
        // the matrix.
        if (std::isdigit(static_cast<unsigned char>(*p)) || *p == '-' || *p == '+')
          m[h.bioValues++] = std::strtod(p, nullptr);
        p = end;
      }
    }
    if (h.bioOverflow && warn)
      wrwarn(" Warning> [3861] the number of BIOMT matrixes %d exceeds the limit of %d in file %s\n", kMatrices + 1,
             kMatrices, r.source);
    h.bioPending = false;
    h.bioList.clear();
    return 1;
  }
  std::string part;
  size_t phrase = text.find("apply the following to chains:");
  // The phrase opens a new list only when none is pending. Otherwise the line goes to the next
  // branch, which adds the chains after "chains:" to the open list. The phrase fills columns 12 to
  // 41, hence the list starts at 42.
  if (phrase != std::string::npos && !h.bioPending) {
    h.bioList.clear();
    part = cols(l, 42, static_cast<int>(std::strlen(l)));
  } else if (h.bioPending) {
    // A continuation line: "and chains:" is not a list of chains.
    size_t more = text.find("chains:");
    // Seven is the length of "chains:". Cutting there matters because addChains would take each
    // letter of "and chains" for a chain.
    part = more == std::string::npos ? text : text.substr(more + 7);
  } else {
    return 1;
  }
  if (addChains(h, part) < 0) {
    wrer("[3869] too many chains in biomt");
    r.ob = nullptr;  // the object read so far stays in the shell, numbered
    countObject();
    return -1;
  }
  return 1;
}

}  // namespace pdbcryst


// Returns 0 when the line is none of these records, so the caller can tell it from a handled one;
// otherwise the result is the handler's, 1 to go on or -1 on failure. Record names are compared in
// lower case, by their first four letters.
int pdbCrystalLine(S_PDBRD& r, int i) {
  const char* l = r.lines[i];
  int line = i + 1;
  // Tested before the object type, so biological units are also read for objects of type 2, whose
  // other crystal records are skipped below.
  if (!std::strncmp(l, "rema", 4)) return pdbcryst::remark350(r, l);
  bool crys = !std::strncmp(l, "crys", 4), scal = !std::strncmp(l, "scal", 4), orig = !std::strncmp(l, "orig", 4);
  bool mtri = !std::strncmp(l, "mtri", 4), tvec = !std::strncmp(l, "tvec", 4);
  if (!crys && !scal && !orig && !mtri && !tvec) return 0;
  if (r.ob->type == 2) return 1;
  if (crys) return pdbcryst::cryst1(r, l, line);
  if (scal || orig) return pdbcryst::rows(r, l, line, scal);
  if (mtri) return pdbcryst::mtrix(r, l, line);
  return pdbcryst::tvect(r, l, line);
}

// Chooses between the hexagonal and rhombohedral settings of the seven R groups from the shape of
// the cell, which must be in radians. Returns 0 for a null record or a cell that fits neither,
// leaving name and setting as they were; other groups pass unchanged with 1. The setting pointer
// may be null.
int fixSymmetryInfo(S_SY* sy, int* setting) {
  static const struct {
    int number;
    const char* name;
    int rhombohedral;
  } kGroups[] = {{146, "R3", 518},  {148, "R-3", 519},  {155, "R32", 520}, {160, "R3m", 521},
                 {161, "R3c", 522}, {166, "R-3m", 523}, {167, "R-3c", 524}};
  if (!sy) return 0;
  for (const auto& g : kGroups) {
    if (g.number != sy->number) continue;
    const float* c = sy->cell;
    // Hexagonal axes mean a = b, alpha = beta = 90 and gamma = 120 degrees. Group 146 with such a
    // cell becomes "R3:H", setting 146; with three equal edges and three equal angles it becomes
    // "R3:R", setting 518.
    bool hexagonal = pdbcryst::eq(c[0], c[1]) && pdbcryst::eq(c[3], c[4]) && pdbcryst::eq(c[3], M_PI / 2) && pdbcryst::eq(c[5], 2 * M_PI / 3);
    bool rhombohedral = pdbcryst::eq(c[0], c[1]) && pdbcryst::eq(c[0], c[2]) && pdbcryst::eq(c[3], c[4]) && pdbcryst::eq(c[3], c[5]);
    if (hexagonal) {
      std::snprintf(sy->group, sizeof sy->group, "%s:H", g.name);
      if (setting) *setting = g.number;
    } else if (rhombohedral) {
      std::snprintf(sy->group, sizeof sy->group, "%s:R", g.name);
      if (setting) *setting = g.rhombohedral;
    } else {
      if (settingOn("l_warn"))
        wrwarn(" Warning> [3868] inconsistent space group name and cell parameters for %s\n", sy->group);
      return 0;
    }
    return 1;
  }
  return 1;
}

// Fills m row by row with the matrix that takes fractional to Cartesian coordinates, with a along
// x and b in the xy plane. Angles are in radians. For a cell with three right angles it is
// diagonal, up to rounding: a, b, c.
int init_m3x3(double* m, double a, double b, double c, double alpha, double beta, double gamma) {
  double ca = std::cos(alpha), cb = std::cos(beta), cg = std::cos(gamma), sg = std::sin(gamma);
  // This is the squared volume of the cell with all edges set to 1. Zero or less means that the
  // angles enclose no volume. The test below then returns before m is touched, and so guards the
  // square root and the divisions by sg.
  double e = 1 - ca * ca - cb * cb - cg * cg + 2 * ca * cb * cg;
  if (e <= 0 || sg == 0) return wrer("[3120] 3 crystallographic axes in plane");
  m[0] = a;
  m[1] = b * cg;
  m[2] = c * cb;
  m[3] = 0;
  m[4] = b * sg;
  m[5] = c * (ca - cb * cg) / sg;
  m[6] = 0;
  m[7] = 0;
  // The height of c above the ab plane, so the product of the diagonal is the cell volume. With
  // alpha = beta = 90 and gamma = 120, e is 0.75 and sg is 0.866, which gives c itself.
  m[8] = c * std::sqrt(e) / sg;
  return 1;
}
