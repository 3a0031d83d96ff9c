// The bond-stretching and angle-bending readers. Classic entries sit at
// their type numbers; the MMFF readers resize the table to the classic
// count plus their capacity and fill it from the classic count on.
#include "engine/forcefield/energy/covalent.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>  // for abs
#include <cstring>

#include "engine/forcefield/energy/fieldscan.h"
#include "engine/forcefield/energy/libframe.h"
#include "engine/forcefield/energy/partexts.h"
#include "engine/io/read/atomnames.h"
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/util/vkalloc.h"

namespace covalent {

// Four readers turn built-in parameter texts into records of sh->bsty and sh->bbty, all working on
// the one text that ffOpenText opens, ffLine walks and ffClose ends. rd_bsty_old and rd_bbty_old
// store by type number and set nbsty and nbbty; they have to run before rd_bsty and rd_bbty, which
// put their first numeric entry at those counts. The later two also accept name lines, which the
// helpers here write into low slots of the same tables. Entries from both kinds of line carry an
// integer key that reads the same from either end of the bond or angle.
const double kDegree = M_PI / 180;

// Changes the opened text in place, so it has to run after ffOpenText and before the first ffLine.
// The cast to unsigned char matters because tolower is undefined for negative char values.
void lowerCase() {
  for (long long i = 0; i < sh->gbfiln; i++)
    sh->gbfibf[i] = static_cast<char>(std::tolower(static_cast<unsigned char>(sh->gbfibf[i])));
}

int nameAt(const char* line, int column, char* name) {
  name[0] = 0;
  // A line ending right after column still passes: line[column + 1] is then the terminator and the
  // name has one character.
  if (static_cast<int>(std::strlen(line)) < column + 1) return -1;
  name[0] = line[column];
  name[1] = line[column + 1] == ' ' ? 0 : line[column + 1];
  name[2] = 0;
  return fnatcd(name);
}

// Resizes table to n records, the new ones zeroed; 0 after the message.
template <class T>
int resize(T*& table, int old, int n) {
  // The block may move, so a reference into the table taken before this call is invalid
  // afterwards. On failure the old pointer stays in place.
  T* t = static_cast<T*>(vkRealloc(table, sizeof(T), n, "table", "S_TY", __FILE__, __LINE__));
  if (!t) return 0;
  if (n > old) std::memset(t + old, 0, sizeof(T) * static_cast<size_t>(n - old));
  table = t;
  return 1;
}

// A "bst " name line into the next low slot: 1, 0 after a message (the
// caller closes the buffer), -1 after a bad line (buffer closed).
int bondNameLine(const char* line, int lineNo, int* slot) {
  char a[3], b[3];
  int na = nameAt(line, 4, a), nb = nameAt(line, 7, b);
  if (na < 0) return wrer("[2346] Unrecognized atom type %s in bst file", a);
  if (nb < 0) return wrer("[2347] Unrecognized atom type %s in bst file", b);
  // The slot advances before the test and the caller starts it at 0, so names fill slots 1 to 99
  // and slot 0 is left alone.
  if (++*slot > BS_CLASSIC - 1) return wrer("[2345] Too many BS types");
  S_BSTY& e = sh->bsty[*slot];
  if (std::strlen(line) < 10 || ffScan(line + 10, "%lf%lf", &e.fc, &e.r0) != 2) {
    ffClose(1, "[3547] while reading line %d from %s", lineNo, ffLabel());
    return -1;
  }
  std::memcpy(e.names[0], a, 3);
  std::memcpy(e.names[1], b, 3);
  // Sum and absolute difference make the key independent of order: codes 3 and 5 give 8 + 256 * 2
  // = 520 either way.
  e.key = (na + nb) + 256 * std::abs(na - nb);
  e.defined = 1;
  return 1;
}

// A "bbt " name line, as bondNameLine.
int angleNameLine(const char* line, int lineNo, int* slot) {
  char n[3][3];
  int k[3];
  for (int i = 0; i < 3; i++)
    if ((k[i] = nameAt(line, 4 + 3 * i, n[i])) < 0)
      return wrer("[%d] Unrecognized atom type %s in bbt file", 2341 + i, n[i]);
  if (++*slot > BB_CLASSIC - 1) return wrer("[2340] Too many BB types");
  S_BBTY& e = sh->bbty[*slot];
  double th;
  if (std::strlen(line) < 13 || ffScan(line + 13, "%lf%lf", &e.fc, &th) != 2) {
    ffClose(1, "[3545] while reading line %d from %s", lineNo, ffLabel());
    return -1;
  }
  for (int i = 0; i < 3; i++) std::memcpy(e.names[i], n[i], 3);
  // The central atom has its own term, so only the two outer atoms may be swapped without changing
  // the key.
  e.nu = (k[0] + k[2]) + 256 * k[1] + 65536 * std::abs(k[0] - k[2]);
  e.th0 = th * kDegree;
  e.sth0 = std::sin(e.th0);
  e.cth0 = std::cos(e.th0);
  e.defined = 1;
  return 1;
}

}  // namespace covalent

// Multiplying by 4 leaves the low two bits for c, which must stay within 0 to 3. For c = 1 and
// types 1 and 5: (6 + 256 * 4) * 4 + 1 = 4121.
int mmffBondKey(int c, int t1, int t2) { return ((t1 + t2) + 256 * std::abs(t1 - t2)) * 4 + c; }

// Here c has the low four bits, 0 to 15. For c = 0 and types 1, 2, 3: (4 + 512 + 131072) * 16 =
// 2105408, the same as for 3, 2, 1.
int mmffAngleKey(int c, int t1, int t2, int t3) {
  return ((t1 + t3) + 256 * t2 + 65536 * std::abs(t1 - t3)) * 16 + c;
}

int rd_bsty_old(const char*, unsigned long long) {
  ffLibName("LIBRARY.bst");
  if (!sh->bsty) return 0;
  if (!ffOpenText(parText(PT_VEKBST), parTextLabel(PT_VEKBST))) return 0;
  int lineNo = 0, last = -1;
  for (char* line; (line = ffLine(&lineNo));) {
    if (!ffRecord(line, "bst ")) continue;
    int t = -1, bt = 0;
    double fc, r0;
    char two[3] = "";
    // The range test on t comes before it is used as an index; the preset -1 also rejects a line
    // whose first number is unreadable.
    if (ffScan(line + 4, "%d%lf%lf%d %2s", &t, &fc, &r0, &bt, two) != 5 || t < 0 || t >= BS_CLASSIC)
      return ffClose(1, "[3536] while reading line %d from %s", lineNo, ffLabel());
    S_BSTY& e = sh->bsty[t];
    e.fc = fc;
    e.r0 = r0;
    e.bondType = bt;
    e.defined = 1;
    // Bad letters only produce a message: the numbers are already stored, the entry stays defined
    // and reading goes on.
    if (!std::isalpha(static_cast<unsigned char>(two[0])) || !std::isalpha(static_cast<unsigned char>(two[1]))) {
      wrer("[2337] bad atom type characters in 5-th column of line %d from %s", lineNo, ffLabel());
    } else {
      // The two letters are stored in ascending order, so "hc" and "ch" both become "ch".
      char lo = two[0] < two[1] ? two[0] : two[1], hi = two[0] < two[1] ? two[1] : two[0];
      e.names[0][0] = lo;
      e.names[0][1] = hi;
      e.names[0][2] = 0;
    }
    if (settingOn("l_bug")) wrou("bsty>  %4d %9.4f %9.4f %d %2s\n", t, fc, r0, bt, e.names[0]);
    last = t;
  }
  // Taken from the type number of the last record, not from how many were read: a last type of 42
  // gives 43, and a text without records gives 0.
  sh->nbsty = last + 1;
  return ffClose(0, " Info> %4d bond stretching parameters read from %s", sh->nbsty, ffLabel());
}

int rd_bbty_old(const char*, unsigned long long) {
  ffLibName("LIBRARY.bbt");
  if (!sh->bbty) return 0;
  if (!ffOpenText(parText(PT_VEKBBT), parTextLabel(PT_VEKBBT))) return 0;
  int lineNo = 0, last = -1;
  for (char* line; (line = ffLine(&lineNo));) {
    if (!ffRecord(line, "bbt ")) continue;
    int t = -1;
    double fc, th;
    if (ffScan(line + 4, "%d%lf%lf", &t, &fc, &th) != 3 || t < 0 || t >= BB_CLASSIC)
      return ffClose(1, "[3535] while reading line %d from %s", lineNo, ffLabel());
    S_BBTY& e = sh->bbty[t];
    e.fc = fc;
    // The text gives degrees; the table holds radians with sine and cosine ready, so 120 becomes
    // 2.0944, 0.8660 and -0.5.
    e.th0 = th * covalent::kDegree;
    e.sth0 = std::sin(e.th0);
    e.cth0 = std::cos(e.th0);
    e.defined = 1;
    if (settingOn("l_bug")) wrou("bbty> %4d %9.4f %9.4f %6.3f %6.3f\n", t, fc, e.th0, e.sth0, e.cth0);
    last = t;
  }
  sh->nbbty = last + 1;
  return ffClose(0, " Info> %4d bond angle parameters read from %s", sh->nbbty, ffLabel());
}

int rd_bsty(const char*, unsigned long long) {
  using namespace covalent;
  ffLibName("LIBRARY.mmbst");
  if (!sh->bsty) return 0;
  if (!ffOpenText(parText(PT_MMFFBST), parTextLabel(PT_MMFFBST))) return 0;
  lowerCase();
  int lineNo = 0, slot = -1, nameSlot = 0;
  int capacity = sh->nbsty + BS_MMFF;
  for (char* line; (line = ffLine(&lineNo));) {
    if (ffRecord(line, "bst ")) {
      int k = bondNameLine(line, lineNo, &nameSlot);
      // A negative result means ffClose has already run, so only the zero case below closes the
      // text.
      if (k < 0) return 0;
      if (!k) return ffClose(1, nullptr);
      continue;
    }
    if (!ffRecord(line, "bstm ")) continue;
    // The table grows only at the first numeric line, so a text without any leaves its size
    // unchanged. Records below the larger of FF_BSTY_START and nbsty keep their contents; those
    // above are zeroed.
    if (slot < 0) {
      if (!resize(sh->bsty, FF_BSTY_START > sh->nbsty ? FF_BSTY_START : sh->nbsty, capacity)) return ffClose(1, nullptr);
      slot = sh->nbsty;
    }
    int c, t1, t2;
    double fc, r0;
    if (ffScan(line + 5, "%d%d%d%lf%lf", &c, &t1, &t2, &fc, &r0) != 5)
      return ffClose(1, "[3548] while reading line %d from %s", lineNo, ffLabel());
    // Tested before the write: with nbsty at 40, slots 40 to 639 can be filled and the 601st
    // record fails.
    if (slot >= capacity) return ffClose(1, "[2345] Too many BS types");
    S_BSTY& e = sh->bsty[slot++];
    e.key = mmffBondKey(c, t1, t2);
    e.fc = fc * MMFF_BOND_FACTOR;
    e.r0 = r0;
    e.defined = 1;
    if (settingOn("l_bug")) wrou("bstm>  %d %d_%d %9.4f %9.4f nu= %d\n", c, t1, t2, e.fc, r0, e.key);
  }
  // Without numeric lines slot is still -1, so the end equals nbsty and the MMFF count becomes 0.
  // An earlier error return leaves both fields untouched.
  sh->bstyEnd = slot < 0 ? sh->nbsty : slot;
  sh->nbstyMmff = sh->bstyEnd - sh->nbsty;
  return ffClose(0, " Info> %4d bond stretching parameters read from %s", sh->nbstyMmff, ffLabel());
}

int rd_bbty(const char*, unsigned long long) {
  using namespace covalent;
  ffLibName("LIBRARY.mmbbt");
  if (!sh->bbty) return 0;
  if (!ffOpenText(parText(PT_MMFFBBT), parTextLabel(PT_MMFFBBT))) return 0;
  lowerCase();
  int lineNo = 0, slot = -1, nameSlot = 0;
  int capacity = sh->nbbty + BB_MMFF;
  for (char* line; (line = ffLine(&lineNo));) {
    if (ffRecord(line, "bbt ")) {
      int k = angleNameLine(line, lineNo, &nameSlot);
      if (k < 0) return 0;
      if (!k) return ffClose(1, nullptr);
      continue;
    }
    if (!ffRecord(line, "bbtm ")) continue;
    if (slot < 0) {
      if (!resize(sh->bbty, FF_BBTY_START > sh->nbbty ? FF_BBTY_START : sh->nbbty, capacity)) return ffClose(1, nullptr);
      slot = sh->nbbty;
    }
    int c, t1, t2, t3;
    double fc, th;
    if (ffScan(line + 5, "%d%d%d%d%lf%lf", &c, &t1, &t2, &t3, &fc, &th) != 6)
      return ffClose(1, "[3546] while reading line %d from %s", lineNo, ffLabel());
    if (slot >= capacity) return ffClose(1, "[2340] Too many BB types");
    // A straight angle would make sth0 practically zero; 179 degrees keeps it near 0.01745.
    if (th == 180) th = 179;
    S_BBTY& e = sh->bbty[slot++];
    e.nu = mmffAngleKey(c, t1, t2, t3);
    // The factor is applied once here, so the table and the debug line show the scaled constant,
    // not the one in the text.
    e.fc = fc * MMFF_ANGLE_FACTOR;
    e.th0 = th * kDegree;
    e.sth0 = std::sin(e.th0);
    e.cth0 = std::cos(e.th0);
    e.defined = 1;
    if (settingOn("l_bug"))
      wrou("bbtm> %d %d %d %d %9.4f %9.4f %6.3f %6.3f %d\n", c, t1, t2, t3, e.fc, e.th0, e.sth0, e.cth0, e.nu);
  }
  // bbtyEnd is one past the last filled slot, so the numeric entries occupy nbbty up to bbtyEnd -
  // 1.
  sh->bbtyEnd = slot < 0 ? sh->nbbty : slot;
  sh->nbbtyMmff = sh->bbtyEnd - sh->nbbty;
  return ffClose(0, " Info> %4d bond angle parameters read from %s", sh->nbbtyMmff, ffLabel());
}
