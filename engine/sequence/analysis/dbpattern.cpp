// Wildcard patterns as queries of the protein database search: the chance
// score of a pattern (pn_probability), the searched form of a query, the
// comparison of a pattern with one entry and the pattern scan pafidapn.
#include "engine/sequence/analysis/dbpattern.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "engine/sequence/analysis/dbscan.h"
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/nametable.h"  // settingOn
#include "engine/shell/interp/vkshell.h"
#include "engine/util/wildcard.h"
#include "engine/util/wildcardscan.h"

namespace dbpattern {

// Score of an element that can never occur (a letter or class of chance 0).
const double kNever = -999.0;
// Entries this short are never searched.
const int kShortest = 11;
// A repeat count beyond this adds no more (the score is already far past
// any threshold); it keeps the number finite however many digits come.
const long long kMostRepeats = 1000000000LL;

bool upper(char c) { return c >= 'A' && c <= 'Z'; }

double frequency(char c) { return sh->fqaa[c - 'A']; }

// -log10 of a chance, kNever for a chance of 0.
double score(double p) { return p > 0 ? -std::log10(p) : kNever; }

// The count after "\{": its leading digits, capped.
long long repeats(const char* s) {
  long long n = 0;
  for (; *s >= '0' && *s <= '9'; s++)
    if (n < kMostRepeats) n = n * 10 + (*s - '0');
  return n < kMostRepeats ? n : kMostRepeats;
}

// What the pattern scan keeps for its comparison: each pattern's score,
// whether it is still searched (a pattern the matcher failed on is
// reported once and left out of the rest of the scan) and its compiled
// form (null: searched by the matcher).
struct S_PNSCAN {
  float* probability;
  unsigned char* active;
  S_PNCODE** code;
  int ci;
};

// Frees the scan's records, with the compiled forms of the first n
// patterns.
void release(S_PNSCAN* scan, int n) {
  for (int i = 0; i < n; i++) pn_release(scan->code[i]);
  std::free(scan->probability);
  std::free(scan->active);
  std::free(scan->code);
}

// The first match as dbpnCompare gives it, by the compiled form when there
// is one.
int first(const char* searched, const S_PNCODE* code, int length, const char* entry, int len, int ci,
          int* start, int* matched) {
  if (len <= kShortest || length > len) return 0;
  int end = 0, at = -1;
  if (code && length >= 0) {
    pn_first(code, entry, length, &end, &at);
  } else {
    // A pattern without a final '*' must then use up the entry.
    sh->pnopen = 0;
    if (!pn_ends2(searched, entry, ci ? pn_ci_new_match : pn_new_match, length, &end, &at)) return -1;
  }
  if (at < 0 || end < 1) return 0;
  *start = at;
  *matched = end - 1;
  return 1;
}

// dbpnHit by the compiled form when there is one.
int hit(const char* searched, const S_PNCODE* code, int length, double probability, const char* entry, int len,
        int ci, int margin, double threshold, S_DBHIT* record) {
  int start = 0, matched = 0;
  int r = first(searched, code, length, entry, len, ci, &start, &matched);
  if (r != 1) return r;
  float pP = static_cast<float>(probability - std::log10(static_cast<double>(len)));
  if (!(pP > threshold)) return 0;
  if (margin < 0) margin = 0;
  record->QMI = 1;
  record->QMX = length;
  // In 64 bits: the bare margin option is 999999 and len may be near 2^31.
  long long mi = static_cast<long long>(start) + 1 - margin;
  long long mx = static_cast<long long>(start) + matched + margin;
  record->MI = static_cast<int>(mi < 1 ? 1 : mi);
  record->MX = static_cast<int>(mx > len ? len : mx);
  record->LMIN = len < length ? len : length;
  record->Ident = 100;
  record->SC = pP;
  record->pP = pP;
  record->H = static_cast<float>(static_cast<double>(matched) / len);
  record->LN = static_cast<float>(std::log(static_cast<double>(length)) / std::log(static_cast<double>(len)));
  return 1;
}

// The entry's letters from MI to MX as a new text; null when out of memory
// (the hit is kept without them).
char* region(const unsigned char* entry, const S_DBHIT& h) {
  size_t n = static_cast<size_t>(h.MX - h.MI + 1);
  char* t = static_cast<char*>(std::malloc(n + 1));
  if (!t) return nullptr;
  std::memcpy(t, entry + h.MI - 1, n);
  t[n] = 0;
  return t;
}

// The frame's comparison: entry j against every pattern, hits inserted by
// cehi. Always goes on.
int compare(const unsigned char* entry, int len, int j, void* data) {
  S_PNSCAN* scan = static_cast<S_PNSCAN*>(data);
  // The matcher reads up to a NUL: the translated separator ends the entry.
  if (entry[len] != 0) return 1;
  const char* text = reinterpret_cast<const char*>(entry);
  for (int i = 0; i < pafida_nse; i++) {
    if (!scan->active[i]) continue;
    S_DBHIT h{};
    int r = hit(pafida_se1[i], scan->code[i], pafida_l1[i], scan->probability[i], text, len, scan->ci, marginFiDa,
                hits[mnhits - 1].pP, &h);
    if (r < 0) scan->active[i] = 0;
    if (r != 1) continue;
    h.query = seli[i];
    h.entry = j;
    h.subsequence = region(entry, h);
    dbhitInsert(h, cehi);
  }
  return 1;
}

}  // namespace dbpattern

double pn_probability(const char* pattern) {
  double s = 0, e = 0, p = 0;
  bool inClass = false, negated = false;
  for (const char* c = pattern; *c; c++) {
    if (*c == '*' || *c == '?') {
      e = 0;
    } else if (*c == '[') {
      inClass = true;
      p = 0;
      negated = c[1] == '!';
      if (negated) c++;
    } else if (inClass && *c == ']') {
      if (p > 1) p = 1;
      e = dbpattern::score(negated ? 1 - p : p);
      s += e;
      inClass = false;
    } else if (dbpattern::upper(*c)) {
      if (inClass) {
        p += dbpattern::frequency(*c);
      } else {
        e = dbpattern::score(dbpattern::frequency(*c));
        s += e;
      }
    } else if (inClass && *c == '-') {
      // A range adds the letters between its ends; the ends are letters.
      if (c > pattern && dbpattern::upper(c[-1]) && dbpattern::upper(c[1]))
        for (char l = static_cast<char>(c[-1] + 1); l < c[1]; l++) p += dbpattern::frequency(l);
    } else if (*c == '\\' && c[1] == '{') {
      long long n = dbpattern::repeats(c + 2);
      if (n > 1) s += static_cast<double>(n - 1) * e;
      const char* close = std::strchr(c + 2, '}');
      if (!close) return s;
      c = close;
    }
  }
  return s;
}

int dbpnSearched(const char* pattern, char* searched) {
  int length = pn_len(pattern);
  if (length < 0) {
    searched[0] = 0;
    return -1;
  }
  size_t n = std::strlen(pattern);
  std::memcpy(searched, pattern, n + 1);
  if (n > 0 && pattern[n - 1] == '$') searched[n - 1] = 0;
  else if (n == 0 || pattern[n - 1] != '*') std::memcpy(searched + n, "*", 2);
  return length;
}

int dbpnCompare(const char* searched, int length, const char* entry, int len, int ci, int* start,
                int* matched) {
  return dbpattern::first(searched, nullptr, length, entry, len, ci, start, matched);
}

int dbpnHit(const char* searched, int length, double probability, const char* entry, int len, int ci,
            int margin, double threshold, S_DBHIT* hit) {
  return dbpattern::hit(searched, nullptr, length, probability, entry, len, ci, margin, threshold, hit);
}

int pafidapn() {
  if (!hits || mnhits < 1 || pafida_nse < 1) return 1;
  dbpattern::S_PNSCAN scan;
  size_t n = static_cast<size_t>(pafida_nse);
  scan.probability = static_cast<float*>(std::malloc(n * sizeof(float)));
  scan.active = static_cast<unsigned char*>(std::malloc(n));
  scan.code = static_cast<S_PNCODE**>(std::calloc(n, sizeof(S_PNCODE*)));
  if (!scan.probability || !scan.active || !scan.code) {
    dbpattern::release(&scan, 0);
    return wrer("[1302] can not allocate memory to load file %s, part #%d", fbsq, 0);
  }
  scan.ci = !settingOn("l_caseSensitivity");
  for (int i = 0; i < pafida_nse; i++) {
    // Queries come from page scripts: a missing or malformed text, or one
    // of no fixed length, is not searched.
    const char* p = pafida_se1[i];
    scan.active[i] = p && pafida_l1[i] > 0 && pn_len(p) >= 0;
    scan.probability[i] = scan.active[i] ? static_cast<float>(pn_probability(p)) : 0;
    // Compiled once for the whole scan; a pattern it does not take (or no
    // memory for it) is searched by the matcher.
    if (scan.active[i]) scan.code[i] = pn_compile(p, scan.ci);
  }
  S_DBSCANNER scanner{DBSCAN_PATTERN, dbpattern::compare, &scan, 0};
  int r = dbscanRun(scanner);
  dbpattern::release(&scan, pafida_nse);
  return r;
}
