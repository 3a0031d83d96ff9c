// The generalized-profile library reader: reprf_ reads the next "MATRIX"
// entry of a PROSITE file into S_PFPROF, nextp_ splits its "MA" records into
// blocks and parameters, getpm_/getpi_ turn parameters into position scores
// and pints_/pintr_/lblnk_ read lists and measure texts. Records are read
// through the libf2c runtime with error and end branches, so that no input
// makes the runtime print and abort.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "engine/sequence/pfprofile.h"
#include "engine/shell/messages.h"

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

// Copies text[0 .. n) into the NUL-terminated out of room cap (cut to fit).
void copyText(char* out, int cap, const char* text, int n) {
  if (n < 0) n = 0;
  if (n > cap - 1) n = cap - 1;
  std::memcpy(out, text, static_cast<size_t>(n));
  out[n] = '\0';
}

// text[0 .. n) without leading and trailing blanks and tabs.
void trim(const char** text, int* n) {
  while (*n > 0 && (**text == ' ' || **text == '\t')) (*text)++, (*n)--;
  while (*n > 0 && ((*text)[*n - 1] == ' ' || (*text)[*n - 1] == '\t')) (*n)--;
}

// Whether the blank-padded name equals word.
bool same(const char* name, int len, const char* word) {
  int n = lblnk_(name, len);
  return static_cast<size_t>(n) == std::strlen(word) && std::memcmp(name, word, static_cast<size_t>(n)) == 0;
}

// Whether the value, without blanks, is word.
bool valueIs(const char* val, int lval, const char* word) {
  trim(&val, &lval);
  return static_cast<size_t>(lval) == std::strlen(word) && std::memcmp(val, word, static_cast<size_t>(lval)) == 0;
}

// The quoted text of a value: from its first quote to the next one (to the
// value's end when it is not closed); the value without blanks when it has
// no quote. Sets *text and returns its length.
int quoted(const char* val, int lval, const char** text) {
  for (int k = 0; k < lval; k++)
    if (val[k] == '\'' || val[k] == '"') {
      int end = k + 1;
      while (end < lval && val[end] != val[k]) end++;
      *text = val + k + 1;
      return end - k - 1;
    }
  trim(&val, &lval);
  *text = val;
  return lval;
}

// A decimal integer of 32 bits, blanks around it allowed: 1, or 0.
int readInt(const char* text, int n, int32_t* v) {
  trim(&text, &n);
  int k = 0;
  bool minus = false;
  if (k < n && (text[k] == '+' || text[k] == '-')) minus = text[k++] == '-';
  if (k == n) return 0;
  int64_t x = 0;
  for (; k < n; k++) {
    if (text[k] < '0' || text[k] > '9') return 0;
    x = x * 10 + (text[k] - '0');
    if (x > INT64_C(2147483648)) return 0;
  }
  if (minus) x = -x;
  if (x > INT32_MAX || x < INT32_MIN) return 0;
  *v = static_cast<int32_t>(x);
  return 1;
}

// A real in Fortran's form (digits with a point, an exponent after E or
// D), blanks around it allowed: 1, or 0.
int readReal(const char* text, int n, double* v) {
  trim(&text, &n);
  char buf[64];
  if (n <= 0 || n >= static_cast<int>(sizeof buf)) return 0;
  int k = 0, digits = 0;
  auto take = [&](char c) { buf[k] = c; k++; };
  if (text[k] == '+' || text[k] == '-') take(text[k]);
  while (k < n && text[k] >= '0' && text[k] <= '9') take(text[k]), digits++;
  if (k < n && text[k] == '.') {
    take('.');
    while (k < n && text[k] >= '0' && text[k] <= '9') take(text[k]), digits++;
  }
  if (!digits) return 0;
  if (k < n && (text[k] == 'E' || text[k] == 'e' || text[k] == 'D' || text[k] == 'd')) {
    take('e');
    if (k < n && (text[k] == '+' || text[k] == '-')) take(text[k]);
    int exponent = 0;
    while (k < n && text[k] >= '0' && text[k] <= '9') take(text[k]), exponent++;
    if (!exponent) return 0;
  }
  if (k != n) return 0;
  buf[k] = '\0';
  double x = std::strtod(buf, nullptr);
  if (!std::isfinite(x)) return 0;
  *v = x;
  return 1;
}

// The comma-separated reals of a value into vals (at most maxval): their
// number, or -1 when an item is no real or there are too many.
int readReals(const char* val, int lval, double* vals, int maxval) {
  int count = 0, start = 0;
  for (int k = 0; k <= lval; k++) {
    if (k < lval && val[k] != ',') continue;
    if (count == maxval) return -1;
    const char* item = val + start;
    int n = k - start;
    trim(&item, &n);
    if (n == 0)
      vals[count] = 0;
    else if (!readReal(item, n, &vals[count]))
      return -1;
    count++;
    start = k + 1;
  }
  return count;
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

// Insert-position parameter names from index pf::B0 on.
const char* const kInsertNames[] = {"B0", "B1", "E0", "E1", "BM", "BI", "BD", "BE", "MM", "MI",
                                    "MD", "ME", "IM", "II", "ID", "IE", "DM", "DI", "DD", "DE"};

// One score or a score list at index ind of scores (a list fills the
// letters: one value all of them, several letters 1, 2, ...).
void readScores(bool list, const char* pval, int lval, int ind, int32_t* scores, int nabc, int32_t low, int* irc) {
  *irc = 0;
  int32_t vals[pf::kMaxAlphabet];
  int n = 1;
  if (!list) {
    vals[0] = pintr_(pval, low, lval, irc);
    if (*irc) return;
  } else if (pints_(&n, vals, pf::kMaxAlphabet, pval, low, lval) || (n > 1 && n > nabc)) {
    *irc = 1;
    return;
  }
  for (int k = 0; k < n; k++)
    if (vals[k] < low) vals[k] = low;
  if (!list)
    scores[ind] = vals[0];
  else if (n == 1)
    for (int k = 1; k <= nabc; k++) scores[k] = vals[0];
  else
    for (int k = 0; k < n; k++) scores[k + 1] = vals[k];
}

// ---- the profile under construction ----

struct Build {
  S_PFPROF* prf;
  int ni = 0, nm = 0;                  // insert and match positions so far
  int32_t defIns[pf::kInsertScores];   // the DEFAULT block's scores
  int32_t defMat[pf::kMatchScores];
  char defSyI = '-', defSyM = 'X';
};

void reset(Build* b) {
  S_PFPROF* p = b->prf;
  std::strcpy(p->abc, "-ABCDEFGHIJKLMNOPQRSTUVWXYZ");
  p->nabc = pf::kMaxAlphabet;
  p->length = 0;
  p->circular = 0;
  p->disjoint = pf::UNIQUE;
  p->n1 = p->n2 = 0;
  p->nnorm = 0;
  p->ncut = 0;
  for (int k = 0; k < pf::kMaxBlocks; k++) {
    S_PFNORM& nm = p->norm[k];
    nm.function = 0;
    nm.mode = nm.priority = k + 1;
    nm.text[0] = '\0';
    for (double& r : nm.r) r = 0;
    S_PFCUT& c = p->cut[k];
    c.level = c.score = 0;
    c.text[0] = '\0';
    c.nscores = c.nmodes = 0;
  }
  for (int k = 0; k < pf::kInsertScores; k++) b->defIns[k] = 0;
  for (int k : {pf::BI, pf::BD, pf::BE, pf::MI, pf::MD, pf::IM, pf::ID, pf::IE, pf::DM, pf::DI, pf::DE})
    b->defIns[k] = pf::kImpossible;
  for (int32_t& s : b->defMat) s = 0;
  b->defSyI = '-';
  b->defSyM = 'X';
  b->ni = b->nm = 0;
  p->ins.clear();
  p->syi.clear();
  // Match row 0 is not used.
  p->mat.assign(b->defMat, b->defMat + pf::kMatchScores);
  p->sym.assign(1, 'X');
}

void addInsert(Build* b) {
  b->prf->ins.insert(b->prf->ins.end(), b->defIns, b->defIns + pf::kInsertScores);
  b->prf->syi.push_back(b->defSyI);
  b->ni++;
}

// 0 when the profile would exceed pf::kMaxLength.
int addMatch(Build* b) {
  if (b->nm == pf::kMaxLength) return 0;
  b->prf->mat.insert(b->prf->mat.end(), b->defMat, b->defMat + pf::kMatchScores);
  b->prf->sym.push_back(b->defSyM);
  b->nm++;
  return 1;
}

// A block begins: 0 when it exceeds the record.
int startBlock(Build* b, int iblk) {
  S_PFPROF* p = b->prf;
  switch (iblk) {
    case pf::BLK_NORMALIZATION:
      if (p->nnorm == pf::kMaxBlocks) return 0;
      p->norm[p->nnorm++].text[0] = '\0';
      return 1;
    case pf::BLK_CUT_OFF:
      if (p->ncut == pf::kMaxBlocks) return 0;
      p->cut[p->ncut].level = 0;
      p->cut[p->ncut++].text[0] = '\0';
      return 1;
    case pf::BLK_I:
      // Two insert positions in a row have a default match between them.
      if (b->ni == b->nm + 1 && !addMatch(b)) return 0;
      addInsert(b);
      return 1;
    case pf::BLK_M:
      if (b->ni == b->nm) addInsert(b);
      return addMatch(b);
    default:
      return 1;
  }
}

int setGeneral(Build* b, const char* pname, const char* pval, int lval) {
  S_PFPROF* p = b->prf;
  if (same(pname, pf::kName, "ALPHABET")) {
    const char* text;
    int n = quoted(pval, lval, &text);
    if (n > pf::kMaxAlphabet) return 0;
    std::memcpy(p->abc + 1, text, static_cast<size_t>(n));
    p->abc[n + 1] = '\0';
    p->nabc = n;
  } else if (same(pname, pf::kName, "LENGTH")) {
    int32_t v;
    return readInt(pval, lval, &v);
  } else if (same(pname, pf::kName, "TOPOLOGY")) {
    p->circular = valueIs(pval, lval, "CIRCULAR");
  }
  return 1;
}

int setDisjoint(Build* b, const char* pname, const char* pval, int lval) {
  S_PFPROF* p = b->prf;
  int32_t v;
  if (same(pname, pf::kName, "DEFINITION")) {
    if (valueIs(pval, lval, "UNIQUE"))
      p->disjoint = pf::UNIQUE;
    else if (valueIs(pval, lval, "PROTECT"))
      p->disjoint = pf::PROTECT;
    else
      return 0;
  } else if (same(pname, pf::kName, "N1")) {
    if (!readInt(pval, lval, &v)) return 0;
    p->n1 = v;
  } else if (same(pname, pf::kName, "N2")) {
    if (!readInt(pval, lval, &v)) return 0;
    p->n2 = v;
  }
  return 1;
}

int setNormalization(Build* b, const char* pname, const char* pval, int lval) {
  S_PFNORM& nm = b->prf->norm[b->prf->nnorm - 1];
  int32_t v;
  if (same(pname, pf::kName, "FUNCTION")) {
    if (valueIs(pval, lval, "LINEAR"))
      nm.function = pf::LINEAR;
    else if (valueIs(pval, lval, "GLE_ZSCORE") || valueIs(pval, lval, "GRIBSKOV"))
      nm.function = pf::GLE_ZSCORE;
    else if (valueIs(pval, lval, "GLE_ZSCAVE"))
      nm.function = pf::GLE_ZSCAVE;
    else
      return 0;
  } else if (same(pname, pf::kName, "MODE")) {
    if (!readInt(pval, lval, &v)) return 0;
    nm.mode = v;
  } else if (same(pname, pf::kName, "PRIORITY")) {
    if (!readInt(pval, lval, &v)) return 0;
    nm.priority = v;
  } else if (same(pname, pf::kName, "TEXT")) {
    const char* text;
    int n = quoted(pval, lval, &text);
    copyText(nm.text, sizeof nm.text, text, n);
  } else {
    static const char* const kR[] = {"R1", "R2", "R3", "R4", "R5"};
    for (int k = 0; k < 5; k++)
      if (same(pname, pf::kName, kR[k])) return readReal(pval, lval, &nm.r[k]);
  }
  return 1;
}

int setCutOff(Build* b, const char* pname, const char* pval, int lval) {
  S_PFCUT& c = b->prf->cut[b->prf->ncut - 1];
  int32_t v;
  if (same(pname, pf::kName, "LEVEL")) {
    if (!readInt(pval, lval, &v)) return 0;
    c.level = v;
  } else if (same(pname, pf::kName, "SCORE")) {
    if (!readInt(pval, lval, &v)) return 0;
    c.score = v;
  } else if (same(pname, pf::kName, "TEXT")) {
    const char* text;
    int n = quoted(pval, lval, &text);
    copyText(c.text, sizeof c.text, text, n);
  } else if (same(pname, pf::kName, "N_SCORE")) {
    int n = readReals(pval, lval, c.nscore, pf::kMaxBlocks);
    if (n < 0) return 0;
    c.nscores = n;
  } else if (same(pname, pf::kName, "MODE")) {
    int32_t modes[pf::kMaxBlocks];
    int n = 0;
    if (pints_(&n, modes, pf::kMaxBlocks, pval, pf::kImpossible, lval)) return 0;
    std::memcpy(c.mode, modes, sizeof modes);
    c.nmodes = n;
  }
  return 1;
}

// The symbol of a quoted value (kept when the value holds none).
void setSymbol(char* sy, const char* pval, int lval) {
  const char* text;
  if (quoted(pval, lval, &text) > 0) *sy = text[0];
}

// Scores of an insert or match position (or the defaults): 0 for an
// unknown name or a bad value.
int setPosition(Build* b, int iblk, const char* pname, const char* pval, int lval) {
  S_PFPROF* p = b->prf;
  int ind = 0, irc = 0;
  switch (iblk) {
    case pf::BLK_DEFAULT:
      if (same(pname, pf::kName, "SY_I")) {
        setSymbol(&b->defSyI, pval, lval);
        return 1;
      }
      if (same(pname, pf::kName, "SY_M")) {
        setSymbol(&b->defSyM, pval, lval);
        return 1;
      }
      getpm_(pname, pval, lval, &ind, b->defMat, p->nabc, pf::kImpossible, &irc);
      if (irc < 0) getpi_(pname, pval, lval, &ind, b->defIns, p->nabc, pf::kImpossible, &irc);
      return irc == 0;
    case pf::BLK_I:
      if (same(pname, pf::kName, "SY")) {
        setSymbol(&p->syi[static_cast<size_t>(b->ni - 1)], pval, lval);
        return 1;
      }
      getpi_(pname, pval, lval, &ind, p->insertAt(b->ni - 1), p->nabc, pf::kImpossible, &irc);
      return irc == 0;
    default:
      if (same(pname, pf::kName, "SY")) {
        setSymbol(&p->sym[static_cast<size_t>(b->nm)], pval, lval);
        return 1;
      }
      getpm_(pname, pval, lval, &ind, p->matchAt(b->nm), p->nabc, pf::kImpossible, &irc);
      return irc == 0;
  }
}

// One parameter into the profile: 0 on a format error.
int setParameter(Build* b, int iblk, const char* pname, const char* pval, int lval) {
  switch (iblk) {
    case pf::BLK_GENERAL:
      return setGeneral(b, pname, pval, lval);
    case pf::BLK_DISJOINT:
      return setDisjoint(b, pname, pval, lval);
    case pf::BLK_NORMALIZATION:
      return setNormalization(b, pname, pval, lval);
    case pf::BLK_CUT_OFF:
      return setCutOff(b, pname, pval, lval);
    case pf::BLK_DEFAULT:
    case pf::BLK_I:
    case pf::BLK_M:
      return setPosition(b, iblk, pname, pval, lval);
    default:
      return 0;  // a parameter before any block
  }
}

// The last insert position and the length; 0 when a PROTECT region lies
// outside the profile (the aligner indexes positions n1 - 1 and n2 - 1).
int finish(Build* b) {
  S_PFPROF* p = b->prf;
  if (b->ni == 0) addInsert(b);
  if (p->circular) {
    // The first and the last insert position are one: a final insert
    // position is also position 0, else position 0 is also the last.
    size_t last = static_cast<size_t>(b->nm);
    if (b->ni == b->nm + 1) {
      if (b->nm > 0) std::memcpy(p->insertAt(0), p->insertAt(b->nm), sizeof(int32_t) * pf::kInsertScores);
      p->syi[0] = p->syi[last];
    } else {
      addInsert(b);
      std::memcpy(p->insertAt(b->nm), p->insertAt(0), sizeof(int32_t) * pf::kInsertScores);
      p->syi[last] = p->syi[0];
    }
  } else if (b->ni == b->nm) {
    addInsert(b);
  }
  p->length = b->nm;
  if (p->disjoint == pf::PROTECT && (p->n1 < 1 || p->n1 > p->length || p->n2 < 1 || p->n2 > p->length)) return 0;
  return 1;
}

}  // namespace pfreader

int lblnk_(const char* text, int len) {
  while (len > 0 && text[len - 1] == ' ') len--;
  return len;
}

int32_t pintr_(const char* text, int32_t dflt, int len, int* irc) {
  if (std::memchr(text, '*', static_cast<size_t>(len > 0 ? len : 0))) return dflt;
  pfreader::trim(&text, &len);
  if (len == 0) return 0;
  int32_t v = 0;
  if (!pfreader::readInt(text, len, &v)) *irc = 1;
  return v;
}

int pints_(int* nval, int32_t* vals, int maxval, const char* text, int32_t dflt, int len) {
  *nval = 0;
  int start = 0;
  for (int k = 0; k <= len; k++) {
    if (k < len && text[k] != ',') continue;
    if (*nval == maxval) return 1;
    int irc = 0;
    vals[*nval] = pintr_(text + start, dflt, k - start, &irc);
    if (irc) return 1;
    ++*nval;
    start = k + 1;
  }
  return 0;
}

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

void getpm_(const char* pname, const char* pval, int lval, int* ind, int32_t* scores, int nabc, int32_t low,
            int* irc) {
  using namespace pfreader;
  bool list = false;
  if (same(pname, pf::kName, "M0")) {
    *ind = pf::M0;
  } else if (same(pname, pf::kName, "M")) {
    *ind = 1;
    list = true;
  } else if (same(pname, pf::kName, "D")) {
    *ind = pf::D;
  } else {
    *irc = -1;
    return;
  }
  readScores(list, pval, lval, *ind, scores, nabc, low, irc);
}

void getpi_(const char* pname, const char* pval, int lval, int* ind, int32_t* scores, int nabc, int32_t low,
            int* irc) {
  using namespace pfreader;
  bool list = false;
  if (same(pname, pf::kName, "I0")) {
    *ind = pf::I0;
  } else if (same(pname, pf::kName, "I")) {
    *ind = 1;
    list = true;
  } else {
    *ind = -1;
    for (int k = 0; k < pf::DE - pf::B0 + 1; k++)
      if (same(pname, pf::kName, kInsertNames[k])) *ind = pf::B0 + k;
    if (*ind < 0) {
      *irc = -1;
      return;
    }
  }
  readScores(list, pval, lval, *ind, scores, nabc, low, irc);
}

namespace pfreader {

// Steps 1 to 3: the next "MATRIX" entry up to its first "MA" record, its
// identifier, accession and description in the profile. 0 at that record,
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
    copyText(prf->id, sizeof prf->id, rcin + kColumn6, static_cast<int>(semi - rcin) - kColumn6);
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
        copyText(prf->ac, sizeof prf->ac, rcin + kColumn6, len);
        std::strcat(prf->ac, " ");
      } else {
        copyText(prf->de, sizeof prf->de, rcin + kColumn6, n - kColumn6);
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

// Steps 4 to 7: the "MA" section from the record in rcin on. 1, or 0 after
// a format error (*irc set).
int readProfile(int unit, char* rcin, S_PFPROF* prf, int* irc) {
  Build b;
  b.prf = prf;
  reset(&b);
  char pname[pf::kName], pval[pf::kValue];
  int lr = lblnk_(rcin, pf::kRecord), ix = kColumn6, iblk = pf::BLK_NONE, nblk = 0, lval = 0, r = 0;
  for (;;) {
    nextp_(&unit, rcin, &lr, &ix, &iblk, &nblk, pname, pval, &lval, &r);
    if (r == 2) break;
    // A file cut inside the section is a format error as well.
    if (r != 0 || (nblk && !startBlock(&b, iblk)) ||
        (lblnk_(pname, pf::kName) > 0 && !setParameter(&b, iblk, pname, pval, lval))) {
      formatError(rcin, irc);
      return 0;
    }
  }
  if (!finish(&b)) {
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
