// The profile and sequence scan of the database search on the scan frame:
// per entry the minimum length, per query the length filter and the
// shared 4-residue word filter, the aligner (accessibility-weighted with
// the option area), the option unique, margins and the matched stretch of
// the hit. Also the accessibility weights Fac and prepFacc.
#include "engine/sequence/analysis/dbprofile.h"

#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "engine/functions/objects/pairscore.h"
#include "engine/sequence/align/profscan.h"
#include "engine/sequence/align/profscan16.h"
#include "engine/sequence/align/profscan8.h"
#include "engine/sequence/analysis/dbscan.h"
#include "engine/sequence/analysis/seqdbfile.h"  // sqdbOpenFile
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/vars/vkvars.h"
#include "engine/util/vkalloc.h"

float** pafida_mt = nullptr;
int lemx1 = 1;
int vxFaFiDa = 0;
int speedFiDa = 20;
int vxUqFiDa = 0;
double pafida_stat[6];
float Fac[256];
S_FACC facc = {0, 0, 0, 0};

namespace dbprofile {

// The word classes by letter index A ... Z; -1: no class.
const signed char kClass[26] = {0, -1, 1, 2,  2, 3, 4, 5, 6, -1, 7, 8, 15,
                                9, -1, 10, 11, 7, 12, 13, -1, 6, 14, -1, 3, -1};
// Letters the database entries hold: 26 letter indices (23 for every
// other byte), so the score matrix needs no row past Z.
const int kLetters = 26;

// The scan's state: settings read once, the work areas, the word
// dictionary and the accessibility part, released on every path.
struct Scan {
  bool ready = false;
  int minLength = 12;
  int method = 2;  // alignMinMethod: query, database, min.length, both
  double coverage = 0.5;
  int width = 1;  // the longest query: the work areas' width
  numt_t* trk = nullptr;
  float* dp = nullptr;  // the last pafida_nse values: the fast thresholds
  unsigned char* dictionary = nullptr;
  int fd = -1;  // the accessibility file
  unsigned char* acc = nullptr;
  long long accSize = 0, limit = 0;
  long long accFrom = 0, accTo = 0;  // file offsets the part holds
  long long position = 0;            // the file's read position
  std::vector<profscan16::Query> filters;  // per query, made once
  std::vector<profscan8::Query> narrow;    // their 8-bit stages
  ~Scan() {
    std::free(trk);
    std::free(dp);
    std::free(dictionary);
    std::free(acc);
    if (fd >= 0) close(fd);
  }
};

// Opens the accessibility file beside the sequence file with a part
// buffer as large as the frame's. 1, or 0 after the message.
int openAccessibility(Scan& s) {
  s.limit = dbscanPartLimit();
  s.accSize = s.limit < lgross ? s.limit : lgross;
  s.fd = sqdbOpenFile(fbsa);
  if (s.fd < 0) return wrer("[1287] can not open file %s for mode \"rb\"", fbsa);
  s.acc = static_cast<unsigned char*>(std::malloc(static_cast<size_t>(s.accSize)));
  if (!s.acc)
    return wrer("[1288] can not allocate %.3fMb memory to load file %s, part #%d",
                static_cast<double>(s.accSize) / 1048576.0, fbsa, 0);
  wrou(" INFO> using accesibility-correction (file %s)\n", fbsa);
  if (lseek(s.fd, bfix[0], SEEK_SET) != static_cast<off_t>(bfix[0]))
    return wrer("[1290] could not lseek in file %s", fbsa);
  s.position = bfix[0];
  return 1;
}

// The accessibility bytes of entry j: when the entry starts a new part of
// the sequence file, the same bytes are read from the accessibility file.
// A short read is reported and leaves the unread rest at byte 0 (weight
// 1); null when nothing could be read.
const unsigned char* accessibility(Scan& s, int j) {
  if (bfix[j] >= s.accFrom && bfix[j + 1] <= s.accTo) return s.acc + (bfix[j] - s.accFrom);
  long long bytes = static_cast<long long>(bfix[ndbse]) - bfix[j];
  int end = ndbse;
  if (bytes > s.limit) {
    end = fnix(j, ndbse, s.limit);
    if (end == j) end = j + 1;
    bytes = static_cast<long long>(bfix[end]) - bfix[j];
    if (bytes > s.accSize) bytes = s.accSize;
  }
  if (s.position != bfix[j] && lseek(s.fd, bfix[j], SEEK_SET) != static_cast<off_t>(bfix[j])) {
    wrer("[1290] could not lseek in file %s", fbsa);
    return nullptr;
  }
  long long got = dbscanRead(s.fd, s.acc, bytes);
  s.position = bfix[j] + got;
  if (got < bytes) {
    wrer("[1294] could only read %d/%d bytes from file %s (proc.#%d)", static_cast<int>(got), static_cast<int>(bytes),
         fbsa, 0);
    if (got <= 0) return nullptr;
    std::memset(s.acc + got, 0, static_cast<size_t>(bytes - got));
  }
  s.accFrom = bfix[j];
  s.accTo = bfix[j] + bytes;
  return s.acc;
}

// The word of 4 classes starting at codes c, or -1 when a letter has no
// class.
int word(const unsigned char* c) {
  int w = 0;
  for (int k = 3; k >= 0; k--) {
    int a = c[k] < kLetters ? kClass[c[k]] : -1;
    if (a < 0) return -1;
    w = w * 16 + a;
  }
  return w;
}

// The dictionary of the queries' words, one bit per query modulo 8, and
// each query's threshold W x speed / 100 from its W classed windows.
void buildDictionary(Scan& s) {
  float* threshold = s.dp + 3L * s.width;
  for (int q = 0; q < pafida_nse; q++) {
    const int lq = pafida_l1[q];
    const unsigned char* c = reinterpret_cast<const unsigned char*>(pafida_se1[q]);
    const unsigned char mask = static_cast<unsigned char>(1u << (q % 8));
    int windows = 0;
    for (int k = 0; k + 4 <= lq; k++) {
      int w = word(c + k);
      if (w < 0) continue;
      s.dictionary[w] |= mask;
      windows++;
    }
    threshold[q] = static_cast<float>(windows) * static_cast<float>(speedFiDa) / 100.0f;
  }
}

// Counts, per query bit, the entry's classed windows the dictionary holds
// for it: one lookup per position, the word rolled along the entry.
void countWords(const Scan& s, const unsigned char* e, int len, int counts[8]) {
  std::memset(counts, 0, 8 * sizeof(int));
  unsigned w = 0;
  int run = 0;  // classed letters ending here
  for (int k = 0; k < len; k++) {
    int a = e[k] < kLetters ? kClass[e[k]] : -1;
    if (a < 0) {
      run = 0;
      continue;
    }
    w = (w >> 4) | (static_cast<unsigned>(a) << 12);
    if (++run < 4) continue;
    unsigned char b = s.dictionary[w];
    for (int bit = 0; b; bit++, b >>= 1)
      if (b & 1) counts[bit]++;
  }
}

// The work areas and the word dictionary, once the frame has read its
// first part. 1, or 0 after the messages (the scan ends).
int setUp(Scan& s) {
  s.ready = true;
  s.minLength = static_cast<int>(settingInteger("TOOLS.findDatabaseMinSequence", 12));
  s.method = settingChoice("alignMinMethod", 2);
  s.coverage = settingReal("alignMinCoverage", 0.5);
  if (fbsa && *fbsa && !openAccessibility(s)) return 0;
  // The aligner writes 3 x Lq cells: a lemx1 below a query's length must
  // not make the areas too small.
  s.width = lemx1 > 1 ? lemx1 : 1;
  for (int q = 0; q < pafida_nse; q++)
    if (pafida_l1[q] > s.width) s.width = pafida_l1[q];
  s.trk = NNEW(numt_t, 3LL * s.width + 12);
  if (!s.trk) return wrer("[1291] could not allocate tmp.memory in file %s", fbsq);
  s.dp = NNEW(float, 3LL * s.width + pafida_nse);
  if (!s.dp) return wrer("[1292] could not allocate tmp.memory in file %s", fbsq);
  // The weighted kernel scores each row by its weight: no filter serves it.
  if (s.fd < 0) {
    s.filters.resize(static_cast<size_t>(pafida_nse));
    s.narrow.resize(static_cast<size_t>(pafida_nse));
    const float* rows[kLetters];
    for (int q = 0; q < pafida_nse; q++) {
      const int lq = pafida_l1[q];
      if (lq <= 0) continue;
      for (int a = 0; a < kLetters; a++) rows[a] = pafida_mt[q] + static_cast<long>(a) * lq;
      NW_paalsepfnFilter(&s.filters[static_cast<size_t>(q)], rows, kLetters, lq);
      NW_paalsepfnNarrow(&s.narrow[static_cast<size_t>(q)], rows, kLetters, lq);
    }
  }
  if (!vxFaFiDa) return 1;
  s.dictionary = static_cast<unsigned char*>(std::calloc(65536, 1));
  if (!s.dictionary) {
    wrer("[1286a] can not allocate %.3fMb memory for the dictionary", 0.0625);
    return 1;
  }
  if (pafida_nse > 8 && settingOn("l_warn"))
    wrwarn(" Warning> [199] fast search is most effective with up to eight query sequences (%d selected)\n",
           pafida_nse);
  buildDictionary(s);
  return 1;
}

// Whether the length filter of alignMinMethod lets query length lq meet
// entry length len.
bool lengthsMeet(const Scan& s, int lq, int len) {
  const double r = s.coverage;
  switch (s.method) {
    case 0: return lq * r <= len;
    case 1: return lq >= r * len;
    case 3: return lq >= r * len && r * lq <= len;
    default: return true;
  }
}

// Removes every hit of entry j from the list, closing the gaps in order;
// the slots freed keep no texts, the last slot its pP (the threshold).
void removeEntry(int j, int q) {
  int kept = 0;
  for (int k = 0; k < nnhits; k++) {
    if (hits[k].entry == j) {
      std::free(hits[k].subsequence);
      std::free(hits[k].header);
      continue;
    }
    if (kept != k) hits[kept] = hits[k];
    kept++;
  }
  const int removed = nnhits - kept;
  for (int k = kept; k < nnhits; k++) hits[k].subsequence = hits[k].header = nullptr;
  nnhits = kept;
  if (settingOn("l_bug"))
    wrou(" unique_find_database> deleted %d cross-hits with %s! %d hits left\n", removed,
         seli[q] ? seli[q]->name : "", nnhits);
}

// The hit of query q in entry e (j, len letters) completed and inserted.
void enter(S_DBHIT& r, const unsigned char* e, int len, int j, int q) {
  const int lq = pafida_l1[q];
  // A negative margin would cut into the match: it counts as none. The
  // sums are taken in 64 bits for margins near the integer limit.
  const int m = marginFiDa > 0 ? marginFiDa : 0;
  r.query = seli[q];
  r.QMI = r.QMI - m > 1 ? r.QMI - m : 1;
  r.QMX = static_cast<long long>(r.QMX) + m < lq ? r.QMX + m : lq;
  r.MI = r.MI - m > 1 ? r.MI - m : 1;
  r.MX = static_cast<long long>(r.MX) + m < len ? r.MX + m : len;
  const int n = r.MX - r.MI + 1;
  r.subsequence = n > 0 ? msnew(n) : nullptr;
  if (r.subsequence) {
    for (int k = 0; k < n; k++) r.subsequence[k] = static_cast<char>(e[r.MI - 1 + k] + 'A');
    r.subsequence[n] = 0;
  }
  r.header = nullptr;
  r.entry = j;
  dbhitInsert(r, cehi);
}

// The frame's comparison of entry j with every query.
int compare(const unsigned char* e, int len, int j, void* data) {
  Scan& s = *static_cast<Scan*>(data);
  if (!s.ready && !setUp(s)) return 0;
  const unsigned char* weights = nullptr;
  if (s.fd >= 0 && !(weights = accessibility(s, j))) return 0;
  if (len < s.minLength) return 1;
  int counts[8];
  bool counted = false;
  const float* thresholds = s.dp + 3L * s.width;
  const float* rows[kLetters];
  for (int q = 0; q < pafida_nse; q++) {
    const int lq = pafida_l1[q];
    if (lq <= 0) continue;
    if (!lengthsMeet(s, lq, len)) continue;
    // A query shorter than a word has no window to judge it by: it is
    // aligned with every entry.
    if (s.dictionary && lq >= 4) {
      if (!counted) countWords(s, e, len, counts), counted = true;
      const int c = counts[q % 8];
      if (c == 0) continue;
      const float t = thresholds[q];
      if (len < lq ? static_cast<float>(len) * t / static_cast<float>(lq) > static_cast<float>(c)
                   : static_cast<float>(c) < t)
        continue;
    }
    for (int a = 0; a < kLetters; a++) rows[a] = pafida_mt[q] + static_cast<long>(a) * lq;
    S_DBHIT r{};
    const double threshold = hits[mnhits - 1].pP;
    const char* dbs = reinterpret_cast<const char*>(e);
    int hit = weights ? NW_paalsepfnA(dbs, pafida_se1[q], len, lq, &r, s.dp, threshold, s.trk, rows, pafida_stat,
                                      reinterpret_cast<const char*>(weights), Fac)
                      : NW_paalsepfn(dbs, pafida_se1[q], len, lq, &r, s.dp, threshold, s.trk, rows, pafida_stat,
                                     s.filters.empty() ? nullptr : &s.filters[static_cast<size_t>(q)],
                                     s.narrow.empty() ? nullptr : &s.narrow[static_cast<size_t>(q)]);
    if (!hit) continue;
    if (vxUqFiDa && r.Ident == 100.0f) {
      removeEntry(j, q);
      return 1;
    }
    enter(r, e, len, j, q);
  }
  return 1;
}

}  // namespace dbprofile

void prepFacc(const S_VADBAY* array) {
  double* v[4] = {&facc.A, &facc.B, &facc.C, &facc.E};
  const S_VADBAY* f = static_cast<const S_VADBAY*>(settingRecord("accFunction", WD_RARRAY));
  for (int k = 0; f && f->pt && k < f->size && k < 4; k++) *v[k] = f->pt[k];
  for (int k = 0; array && array->pt && k < array->size && k < 4; k++) *v[k] = array->pt[k];
}

void prepFac() {
  prepFacc(nullptr);
  for (int c = 0; c <= 32; c++) Fac[c] = 1.0f;
  for (int c = 33; c <= 127; c++) Fac[c] = static_cast<float>(Faccx((c - 33) / 93.99));
  for (int c = 128; c < 256; c++) Fac[c] = Fac[127];
}

int fastSpeed(int given, int n) {
  if (!given) return 20;
  if (n < 0) return 0;
  if (n >= 100) return 79;
  return 4 * n / 5;
}

int pafida() {
  dbprofile::Scan scan;
  S_DBSCANNER s{};
  s.routine = DBSCAN_PROFILE;
  s.compare = dbprofile::compare;
  s.data = &scan;
  s.echoCheck = 1;
  return dbscanRun(s);
}
