// The generalized-profile library reader: reprf_ reads the next "MATRIX"
// entry of a PROSITE file into S_PFPROF (built by pfbuild.cpp), nextp_
// splits its "MA" records into blocks and parameters. Records are read
// through the libf2c runtime with error and end branches, so that no input
// makes the runtime print and abort; the unit is opened and closed here.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "engine/sequence/analysis/pfbuild.h"
#include "engine/sequence/analysis/pfprofile.h"
#include "engine/shell/interp/messages.h"

// The runtime's header last, in a namespace of its own (its typedefs are
// global names such as integer and complex), and its macros undone, so
// that the files compiled after this one in a unity batch see none of it.
#include <inttypes.h>
namespace f2c {
extern "C" {
#include <f2c.h>
integer s_rsfe(cilist*);
integer do_fio(ftnint*, char*, ftnlen);
integer e_rsfe(void);
integer f_open(olist*);
integer f_clos(cllist*);
}
}  // namespace f2c
#undef qbit_clear
#undef qbit_set
#undef TRUE_
#undef FALSE_
#undef Extern
#undef VOID
#undef abs
#undef dabs
#undef min
#undef max
#undef dmin
#undef dmax
#undef bit_test
#undef bit_clear
#undef bit_set
#undef F2C_proc_par_types

namespace pfreader {

constexpr int kUnits = 100;       // the runtime's unit table
constexpr int kStdin = 5;         // its preconnected units: 0, 5 and 6
constexpr int kColumn6 = 5;       // where the text of a record begins
constexpr int kEndedAtLine = -2;  // nextp_'s position once the profile ended at a record
constexpr int kEndedAtEnd = -3;   // ... at the end of the file

bool preconnected(int unit) { return unit == 0 || unit == kStdin || unit == 6; }

bool hasCode(const char* rcin, const char* code) { return rcin[0] == code[0] && rcin[1] == code[1]; }

// Reads the next record of unit into rcin, blank-padded to pf::kRecord
// characters (a longer line is cut) without a final carriage return.
// Returns 0, -1 at the end of the file, > 0 a read error; rcin keeps the
// last record read unless a record came.
int readRecord(int unit, char* rcin) {
  char line[pf::kRecord];
  std::memset(line, ' ', sizeof line);
  char format[] = "(A132)";
  f2c::cilist io;
  io.cierr = 1;
  io.ciunit = unit;
  io.ciend = 1;
  io.cifmt = format;
  io.cirec = 0;
  f2c::ftnint one = 1;
  f2c::integer r = f2c::s_rsfe(&io);
  if (!r) r = f2c::do_fio(&one, line, pf::kRecord);
  if (!r) r = f2c::e_rsfe();
  // The runtime reports a last line without its newline as the end of the
  // file, with the line in the buffer: take it; the next read ends.
  if (r < 0 && lblnk_(line, pf::kRecord) > 0) r = 0;
  if (r) return r;
  int n = lblnk_(line, pf::kRecord);
  if (n > 0 && line[n - 1] == '\r') line[n - 1] = ' ';
  std::memcpy(rcin, line, sizeof line);
  return 0;
}

// Opens the library: 1, or 0 when it cannot be opened.
int openLibrary(int unit, const char* name) {
  size_t n = std::strlen(name);
  while (n > 0 && name[n - 1] == ' ') n--;
  if (unit == kStdin && n == 1 && name[0] == '-') return 1;
  // The runtime copies the name into a buffer of 256 bytes.
  if (n == 0 || n > static_cast<size_t>(pf::kMaxName)) return 0;
  if (unit <= 0 || unit >= kUnits || preconnected(unit)) return 0;
  char status[] = "OLD";
  f2c::olist o;
  o.oerr = 1;
  o.ounit = unit;
  o.ofnm = const_cast<char*>(name);
  o.ofnmlen = static_cast<f2c::ftnlen>(n);
  o.osta = status;
  o.oacc = nullptr;
  o.ofm = nullptr;
  o.orl = 0;
  o.oblnk = nullptr;
  return f2c::f_open(&o) == 0;
}

// The format error: its line on standard output, the result code 1 unless
// it holds one already.
void formatError(const char* rcin, int* irc) {
  wrou("Profile format error, last record read: %.*s\n", lblnk_(rcin, pf::kRecord), rcin);
  if (*irc == 0) *irc = 1;
}

// Reads records up to the next one of the "MA" section, skipping "CC"
// records: 0 an "MA" record, 1 a record that ends the section, -1 the end
// of the file, > 1 a read error. *lr is the record's length.
int nextMaRecord(int unit, char* rcin, int* lr) {
  for (;;) {
    int r = readRecord(unit, rcin);
    if (r < 0) return -1;
    if (r > 0) return 2;
    if (hasCode(rcin, "CC")) continue;
    *lr = lblnk_(rcin, pf::kRecord);
    return hasCode(rcin, "MA") ? 0 : 1;
  }
}

// Where nextp_ stands once the section ended: *ix set, *irc the code of
// that end for this call (0 when a parameter is still given out).
void endSection(int r, int* ix, int* irc) {
  *ix = r == 1 ? kEndedAtLine : kEndedAtEnd;
  *irc = r == 1 ? 2 : r < 0 ? -1 : 1;
}

bool separator(char c) { return c == ' ' || c == ';' || c == ',' || c == '.' || c == '\t'; }

// The code of a block name, 0 for an unknown one.
int blockCode(const char* name, int n) {
  static const char* const kBlocks[] = {"GENERAL_SPEC", "DISJOINT", "NORMALIZATION", "CUT_OFF", "DEFAULT", "I", "M"};
  while (n > 0 && name[n - 1] == ' ') n--;
  for (int k = 0; k < 7; k++)
    if (static_cast<size_t>(n) == std::strlen(kBlocks[k]) && std::memcmp(name, kBlocks[k], static_cast<size_t>(n)) == 0)
      return pf::BLK_GENERAL + k;
  return 0;
}

}  // namespace pfreader

void nextp_(int* lunit, char* rcin, int* lr, int* ix, int* iblk, int* nblk, char* pname, char* pval,
            int* lval, int* irc) {
  using namespace pfreader;
  *irc = 0;
  *nblk = 0;
  *lval = 0;
  std::memset(pname, ' ', pf::kName);
  if (*ix == kEndedAtLine || *ix == kEndedAtEnd) {
    *irc = *ix == kEndedAtLine ? 2 : -1;
    return;
  }
  for (;;) {
    while (*ix < *lr && separator(rcin[*ix])) ++*ix;
    if (*ix >= *lr) {
      int r = nextMaRecord(*lunit, rcin, lr);
      if (r == 0) {
        *ix = kColumn6;
        continue;
      }
      endSection(r, ix, irc);
      // A block opened without parameters gives one empty name first.
      if (*nblk && r <= 1) *irc = 0;
      return;
    }
    if (rcin[*ix] == '/') {
      if (*nblk) return;  // the block before had no parameter
      const char* colon = static_cast<const char*>(std::memchr(rcin + *ix, ':', static_cast<size_t>(*lr - *ix)));
      int code = colon ? blockCode(rcin + *ix + 1, static_cast<int>(colon - rcin) - *ix - 1) : 0;
      if (!code) {
        *irc = 1;
        return;
      }
      *iblk = code;
      *nblk = 1;
      *ix = static_cast<int>(colon - rcin) + 1;
      continue;
    }
    break;
  }
  // The name: up to "=" (or the end of the item when there is none).
  int start = *ix;
  while (*ix < *lr && rcin[*ix] != '=' && rcin[*ix] != ';' && rcin[*ix] != '/') ++*ix;
  std::memcpy(pname, rcin + start, static_cast<size_t>(std::min(*ix - start, pf::kName)));
  if (*ix >= *lr || rcin[*ix] != '=') return;
  ++*ix;
  // The value: up to "/" or ";", going on over "MA" records.
  for (;;) {
    while (*ix < *lr && rcin[*ix] != '/' && rcin[*ix] != ';') {
      char c = rcin[*ix];
      ++*ix;
      if (*lval == 0 && (c == ' ' || c == '\t')) continue;
      if (*lval == pf::kValue) {
        *irc = 1;
        return;
      }
      pval[(*lval)++] = c;
    }
    if (*ix < *lr) break;
    int r = nextMaRecord(*lunit, rcin, lr);
    if (r != 0) {
      // The value is complete; the next call tells the end.
      endSection(r, ix, irc);
      if (r <= 1) *irc = 0;
      break;
    }
    *ix = kColumn6;
  }
  while (*lval > 0 && (pval[*lval - 1] == ' ' || pval[*lval - 1] == '\t')) --*lval;
}

namespace pfreader {

// The next "MATRIX" entry up to its first "MA" record, its identifier,
// accession and description in the profile; entries without "MA" records
// are passed over. 0 at that record,
// -1 at the end of the library, 1 after a format error (*irc set).
int findEntry(int unit, char* rcin, S_PFPROF* prf, int* irc) {
  for (;;) {
    int r;
    const char* semi = nullptr;
    while ((r = readRecord(unit, rcin)) == 0) {
      if (!hasCode(rcin, "ID")) continue;
      int n = lblnk_(rcin, pf::kRecord);
      semi = static_cast<const char*>(std::memchr(rcin, ';', static_cast<size_t>(n)));
      if (!semi) continue;
      const char* rest = semi + 1;
      int m = static_cast<int>(rcin + n - rest);
      bool matrix = false;
      for (int k = 0; k + 6 <= m && !matrix; k++) matrix = std::memcmp(rest + k, "MATRIX", 6) == 0;
      if (matrix) break;
    }
    if (r < 0) {
      *irc = -1;
      return -1;
    }
    if (r > 0) {
      formatError(rcin, irc);
      return 1;
    }
    pfCopyText(prf->id, sizeof prf->id, rcin + kColumn6, static_cast<int>(semi - rcin) - kColumn6);
    // The accession, then the description.
    for (const char* code : {"AC", "DE"}) {
      while ((r = readRecord(unit, rcin)) == 0 && !hasCode(rcin, code) && !hasCode(rcin, "//")) {
      }
      if (r || hasCode(rcin, "//")) {
        if (r < 0) *irc = -1;
        formatError(rcin, irc);
        return 1;
      }
      int n = lblnk_(rcin, pf::kRecord);
      if (code[0] == 'A') {
        const char* end = static_cast<const char*>(std::memchr(rcin, ';', static_cast<size_t>(n)));
        int len = (end ? static_cast<int>(end - rcin) : n) - kColumn6;
        if (len < 0) len = 0;
        if (len > static_cast<int>(sizeof prf->ac) - 2) len = static_cast<int>(sizeof prf->ac) - 2;
        pfCopyText(prf->ac, sizeof prf->ac, rcin + kColumn6, len);
        std::strcat(prf->ac, " ");
      } else {
        pfCopyText(prf->de, sizeof prf->de, rcin + kColumn6, n - kColumn6);
      }
    }
    // The first "MA" record; an entry without one is passed over.
    while ((r = readRecord(unit, rcin)) == 0 && !hasCode(rcin, "MA") && !hasCode(rcin, "//")) {
    }
    if (r < 0) {
      *irc = -1;
      return -1;
    }
    if (r > 0) {
      formatError(rcin, irc);
      return 1;
    }
    if (hasCode(rcin, "MA")) return 0;
  }
}

// The profile of the "MA" records from the one in rcin on. 1, or 0 after
// a format error (*irc set).
int readProfile(int unit, char* rcin, S_PFPROF* prf, int* irc) {
  S_PFBUILD b;
  pfBuildStart(&b, prf);
  char pname[pf::kName], pval[pf::kValue];
  int lr = lblnk_(rcin, pf::kRecord), ix = kColumn6, iblk = pf::BLK_NONE, nblk = 0, lval = 0, r = 0;
  for (;;) {
    nextp_(&unit, rcin, &lr, &ix, &iblk, &nblk, pname, pval, &lval, &r);
    if (r == 2) break;
    // A file cut inside the section is a format error as well.
    if (r != 0 || (nblk && !pfBuildBlock(&b, iblk)) ||
        (lblnk_(pname, pf::kName) > 0 && !pfBuildParameter(&b, iblk, pname, pval, lval))) {
      formatError(rcin, irc);
      return 0;
    }
  }
  if (!pfBuildEnd(&b)) {
    formatError(rcin, irc);
    return 0;
  }
  return 1;
}

}  // namespace pfreader

void reprf_(int* lunit, const char* fprf, S_PFPROF* prf, int* irc) {
  char rcin[pf::kRecord];
  std::memset(rcin, ' ', sizeof rcin);
  *irc = 0;
  prf->id[0] = prf->ac[0] = prf->de[0] = '\0';
  if (!pfreader::openLibrary(*lunit, fprf)) {
    pfreader::formatError(rcin, irc);
    return;
  }
  if (pfreader::findEntry(*lunit, rcin, prf, irc) != 0) return;
  pfreader::readProfile(*lunit, rcin, prf, irc);
}

void pfCloseUnit(int lunit) {
  if (lunit <= 0 || lunit >= pfreader::kUnits || pfreader::preconnected(lunit)) return;
  f2c::cllist c;
  c.cerr = 1;
  c.cunit = lunit;
  c.csta = nullptr;
  f2c::f_clos(&c);
}

// libf2c carries a weak main that runs MAIN__: should a link ever take it
// in place of the program's own main (a shared libf2c before a static one
// in the link line), stop loudly rather than run nothing and succeed.
extern "C" int MAIN__() {
  std::fputs("libf2c's main ran in place of the program's\n", stderr);
  std::abort();
}

namespace pfreader {
std::mutex& unitMutex() {
  static std::mutex m;
  return m;
}
}  // namespace pfreader

PfUnitLock::PfUnitLock() { pfreader::unitMutex().lock(); }
PfUnitLock::~PfUnitLock() { pfreader::unitMutex().unlock(); }
