// The generalized profile under construction while reprf_ reads the MA
// records of an entry: its defaults, the blocks and their parameters, the
// position scores by name (getpm_, getpi_), the integer lists of the values
// (pints_, pintr_) and lblnk_. Values that are no numbers, and lists or
// blocks beyond the record's room, are format errors, never overflows.
#include "engine/sequence/analysis/pfbuild.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "engine/sequence/analysis/pfprofile.h"

// Copies text[0 .. n) into the NUL-terminated out of room cap (cut to fit).
void pfCopyText(char* out, int cap, const char* text, int n) {
  if (n < 0) n = 0;
  if (n > cap - 1) n = cap - 1;
  std::memcpy(out, text, static_cast<size_t>(n));
  out[n] = '\0';
}

namespace pfbuild {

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
  for (int k = 0; k < n; k++) {
    if (vals[k] > pf::kMaxScore) {
      *irc = 1;
      return;
    }
    if (vals[k] < low) vals[k] = low;
  }
  if (!list)
    scores[ind] = vals[0];
  else if (n == 1)
    for (int k = 1; k <= nabc; k++) scores[k] = vals[0];
  else
    for (int k = 0; k < n; k++) scores[k + 1] = vals[k];
}

void addInsert(S_PFBUILD* b) {
  b->prf->ins.insert(b->prf->ins.end(), b->defIns, b->defIns + pf::kInsertScores);
  b->prf->syi.push_back(b->defSyI);
  b->ni++;
}

// 0 when the profile would exceed pf::kMaxLength.
int addMatch(S_PFBUILD* b) {
  if (b->nm == pf::kMaxLength) return 0;
  b->prf->mat.insert(b->prf->mat.end(), b->defMat, b->defMat + pf::kMatchScores);
  b->prf->sym.push_back(b->defSyM);
  b->nm++;
  return 1;
}

int setGeneral(S_PFBUILD* b, const char* pname, const char* pval, int lval) {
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

int setDisjoint(S_PFBUILD* b, const char* pname, const char* pval, int lval) {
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

int setNormalization(S_PFBUILD* b, const char* pname, const char* pval, int lval) {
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
    pfCopyText(nm.text, sizeof nm.text, text, n);
  } else {
    static const char* const kR[] = {"R1", "R2", "R3", "R4", "R5"};
    for (int k = 0; k < 5; k++)
      if (same(pname, pf::kName, kR[k])) return readReal(pval, lval, &nm.r[k]);
  }
  return 1;
}

int setCutOff(S_PFBUILD* b, const char* pname, const char* pval, int lval) {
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
    pfCopyText(c.text, sizeof c.text, text, n);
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
int setPosition(S_PFBUILD* b, int iblk, const char* pname, const char* pval, int lval) {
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

}  // namespace pfbuild

void pfBuildStart(S_PFBUILD* b, S_PFPROF* prf) {
  b->prf = prf;
  S_PFPROF* p = prf;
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

// A block begins: 0 when it exceeds the record.
int pfBuildBlock(S_PFBUILD* b, int iblk) {
  using namespace pfbuild;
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

// One parameter into the profile: 0 on a format error.
int pfBuildParameter(S_PFBUILD* b, int iblk, const char* pname, const char* pval, int lval) {
  using namespace pfbuild;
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
int pfBuildEnd(S_PFBUILD* b) {
  using namespace pfbuild;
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

int lblnk_(const char* text, int len) {
  while (len > 0 && text[len - 1] == ' ') len--;
  return len;
}

int32_t pintr_(const char* text, int32_t dflt, int len, int* irc) {
  if (std::memchr(text, '*', static_cast<size_t>(len > 0 ? len : 0))) return dflt;
  pfbuild::trim(&text, &len);
  if (len == 0) return 0;
  int32_t v = 0;
  if (!pfbuild::readInt(text, len, &v)) *irc = 1;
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

void getpm_(const char* pname, const char* pval, int lval, int* ind, int32_t* scores, int nabc, int32_t low,
            int* irc) {
  using namespace pfbuild;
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
  using namespace pfbuild;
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
