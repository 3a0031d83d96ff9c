// The loop database reader and its fingerprint index: loading LIBRARY.lps,
// decoding chains of step-encoded backbone records, the fingerprint and
// CA-trace codes of a window, mkLoopIndex and findLoopMatches.
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "engine/objects/build/loopdb.h"
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/pagegate.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/util/inbuffer.h"
#include "engine/util/strhelp.h"
#include "engine/util/vkalloc.h"

namespace loopindex {

// Turns a file of backbone chains into an array of fixed-length loop windows that can be searched
// by bit operations. A load fills the shell's single input buffer, the walk decodes it record by
// record, and mkLoopIndex reduces each window of n + 1 residues to an offset, a fingerprint and a
// trace code. findLoopMatches codes the query with the same fingerprint function, so both sides
// must pass points and letters in the same order. The index lives in the shell and covers one loop
// length at a time; it has to be built before a search.
struct V3 {
  double x, y, z;
};
inline V3 at(const double* p) { return {p[0], p[1], p[2]}; }
inline V3 sub(V3 a, V3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
inline V3 add(V3 a, V3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
inline double dot(V3 a, V3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
inline V3 cross(V3 a, V3 b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
// The unit vector of a; zero stays zero (its cosines read as 0).
inline V3 unit(V3 a) {
  double l = std::sqrt(dot(a, a));
  return l > 0 ? V3{a.x / l, a.y / l, a.z / l} : V3{0, 0, 0};
}
// floor(x + 1.5) of a cosine: 0 below -0.5, 1 from -0.5 to below 0.5, 2 from 0.5.
inline int code3(double x) {
  // Caught before the cast, because converting a NaN to int is undefined.
  if (std::isnan(x)) return 1;
  int c = static_cast<int>(std::floor(x + 1.5));
  return c < 0 ? 0 : c > 2 ? 2 : c;
}

// The name shown in messages and used to load.
const char* databaseName() { return settingText("LIBRARY.lps"); }

// Ends a walk of mkLoopIndex with an empty index after a malformed file.
inline int malformed() {
  // Only the count is reset; the array stays allocated for the next build.
  sh->nLoopIndex = 0;
  bclose(0, nullptr);
  return wrer("[1893] in mkLoopIndex (loop-file %s)", databaseName());
}

}  // namespace loopindex

int loadLoopDatabase() {
  const char* name = loopindex::databaseName();
  // The buffer is replaced, not freed, by a new load: release it first.
  if (sh->gbfibf) bclose(0, nullptr);
  PageOwnDataRead own;  // the installation's database, named by a setting a page cannot change
  if (!bmopen(1, s_lib1(name), nullptr)) return wrer("[804] loop database (default= LIBRARY.lps=\"%s\") not found", name);
  brewind();
  return 1;
}

namespace loopindex {

// Whether the input buffer holds the loop database.
bool databaseLoaded() { return sh->gbfibf && !std::strcmp(sh->gbfina, s_lib1(databaseName())); }

}  // namespace loopindex

// The name is compared with the current setting, so changing LIBRARY.lps also forces a reload.
int ensureLoopDatabase() { return loopindex::databaseLoaded() ? 1 : loadLoopDatabase(); }

void releaseLoopDatabase() {
  if (loopindex::databaseLoaded()) bclose(0, nullptr);
}

// The walk keeps a raw pointer into the input buffer, so the buffer must not be closed or reloaded
// while it runs. pos must lie on a header or a record; when it starts inside a chain, R has to be
// replaced by the value from lpdbLocate, and coordinates are then relative to an arbitrary origin.
// Without a buffer the length is 0 and the first step reports the end.
void lpdbStart(S_LPWALK* w, long long pos, int n) {
  w->buf = reinterpret_cast<const unsigned char*>(sh->gbfibf);
  w->len = sh->gbfibf ? sh->gbfiln : 0;
  w->pos = pos;
  w->R = 12;
  w->n = n;
  w->count = w->total = w->chains = 0;
  std::memset(w->code, 0, sizeof w->code);
  w->chain = 0;
  w->c[0] = w->c[1] = w->c[2] = 0;
}

// A zero first byte marks a header, anything else is a residue's letter. Errors return before pos
// moves, so a repeated call fails again.
int lpdbStep(S_LPWALK* w) {
  if (w->pos >= w->len) return 0;
  const unsigned char* p = w->buf + w->pos;
  if (!p[0]) {
    // A header: the mark, L, then L bytes of code, chain, first and R.
    if (w->pos + 2 > w->len) return -1;
    int L = p[1];
    if (L < 7 || w->pos + 2 + L > w->len) return -1;
    int R = L >= 8 ? p[9] : 12;
    // The decoder reads twelve step bytes from every record, so a smaller payload cannot be
    // accepted.
    if (R < 12) return -1;
    std::memcpy(w->code, p + 2, 4);
    w->chain = static_cast<char>(p[6]);
    w->R = R;
    w->count = w->total = 0;
    w->chains++;
    w->c[0] = w->c[1] = w->c[2] = 0;
    w->pos += 2 + L;
    return 2;
  }
  if (w->pos + w->R + 2 > w->len) return -1;
  // The buffer keeps the last n residues when the chain outgrows it.
  if (w->count >= LPDB_BUFFER) {
    // At least one slot must come free. With n = 10 and 509 residues held, entries 499 to 508 move
    // to 0 to 9 and the new one becomes 10, which still gives a full window of n + 1. Pointers
    // into res no longer match their residues afterwards.
    int keep = w->n < LPDB_BUFFER ? w->n : LPDB_BUFFER - 1;
    std::memmove(w->res, w->res + (w->count - keep), sizeof(S_LPRES) * static_cast<size_t>(keep));
    std::memmove(w->seq, w->seq + (w->count - keep), static_cast<size_t>(keep));
    w->count = keep;
  }
  double* r = w->res[w->count];
  w->seq[w->count] = std::isalpha(p[0]) ? static_cast<char>(p[0]) : 'X';
  const signed char* d = reinterpret_cast<const signed char*>(p + 2);
  const double* from = w->c;
  for (int a = 0; a < 4; a++) {
    // Each atom is a signed step in 1/64 A from the one before: N from the previous C, CA from N,
    // C from CA, O from C. A step spans -2 to about 1.98 A, and sums of 64ths are exact in a
    // double, so no error builds up along the chain.
    for (int k = 0; k < 3; k++) r[3 * a + k] = from[k] + d[3 * a + k] / 64.0;
    from = r + 3 * a;
  }
  // One unit is 1.5 degrees: a byte of 40 gives 60 degrees.
  const double kStep = 3.141592653589793 / 120;
  r[12] = w->R > 12 ? static_cast<signed char>(p[14]) * kStep : 0;
  r[13] = w->R > 13 ? static_cast<signed char>(p[15]) * kStep : 0;
  // The next N is bonded to C, not to O, so C is carried over.
  std::memcpy(w->c, r + 6, sizeof w->c);
  w->count++;
  w->total++;
  w->pos += w->R + 2;
  return 1;
}

// Record size depends on the chain's header, so an offset can only be checked by walking from the
// start. An offset inside a record or on a header is stepped over and gives 0.
int lpdbLocate(const unsigned char* buf, long long len, long long off, int* R) {
  long long pos = 0;
  int r = 12, inChain = 0;
  while (pos < len && pos <= off) {
    if (!buf[pos]) {
      if (pos + 2 > len || buf[pos + 1] < 7 || pos + 2 + buf[pos + 1] > len) return 0;
      r = buf[pos + 1] >= 8 ? buf[pos + 9] : 12;
      if (r < 12) return 0;
      pos += 2 + buf[pos + 1];
      inChain = 0;
      continue;
    }
    if (pos + r + 2 > len) return 0;
    if (pos == off) {
      *R = r;
      // The first record of a chain has no C in front of it to start from, hence 0, though R is
      // already set.
      return inChain > 0;
    }
    pos += r + 2;
    inChain++;
  }
  return 0;
}

uint64_t loopFingerprint(const double* a, const double* b, const char* seq, int len) {
  using namespace loopindex;
  // Each end gets a CA-C direction and the normal of its CA, C, O plane. Only products between
  // these and the CA-CA direction are used, so the result does not depend on how the loop lies in
  // space.
  V3 us = unit(sub(at(a), at(a + 3))), ns = unit(cross(sub(at(a + 6), at(a + 3)), us));
  V3 ue = unit(sub(at(b), at(b + 3))), ne = unit(cross(sub(at(b + 6), at(b + 3)), ue));
  V3 r = unit(sub(at(b), at(a)));
  const double x[10] = {dot(us, r),  dot(ns, r),  dot(cross(r, ns), us), dot(ue, r),  dot(ne, r),
                        dot(cross(r, ne), ue),    dot(ns, ne),  dot(ns, ue), dot(us, ne), dot(us, ue)};
  uint64_t fp = 1ULL << 20;
  for (int k = 0; k < 10; k++) {
    int c = code3(x[k]);
    // Classes 0, 1, 2 become bit pairs 01, 11, 10: neighbouring classes differ in one bit, the
    // extremes in two, so a bit count measures the mismatch.
    if (c <= 1) fp |= 1ULL << (2 * k);
    if (c >= 1) fp |= 1ULL << (2 * k + 1);
  }
  // Two sequence bits per residue from bit 40: P both, G none, else the higher.
  for (int i = 0; i < len && 40 + 2 * i + 1 <= 63; i++) {
    if (seq[i] == 'G') continue;
    // For "GAP" this sets nothing for G, bit 43 for A, and bits 45 and 44 for P.
    fp |= 1ULL << (40 + 2 * i + 1);
    if (seq[i] == 'P') fp |= 1ULL << (40 + 2 * i);
  }
  return fp;
}

int loopTrace(const double* ca, int n, uint64_t* trace) {
  using namespace loopindex;
  *trace = 0;
  if (n < 2) return 0;
  V3 s = at(ca), r = unit(sub(at(ca + 3 * n), s));
  for (int k = 0; k <= n - 2; k++) {
    V3 a = at(ca + 3 * k), b = at(ca + 3 * (k + 1));
    V3 d = sub(a, b);
    double l = std::sqrt(dot(d, d));
    if (l < 3.5 || l > 4.0) return -1;
    V3 du = {d.x / l, d.y / l, d.z / l};
    // Normal to the plane of the end-to-end line and the step's midpoint, seen from the first CA;
    // it tells sideways steps apart.
    V3 w = unit(cross(add(sub(a, s), sub(b, s)), r));
    int c1 = code3(dot(r, du)), c2 = code3(dot(w, du));
    int base = 6 * k;
    // Six bits per step, one set in each half. du points backwards, so a step straight towards the
    // end has cosine -1 and class 0. Ten steps fit whole; bits past 63 are dropped, so longer
    // loops are told apart by their first steps only.
    if (base + c1 <= 63) *trace |= 1ULL << (base + c1);
    if (base + 3 + c2 <= 63) *trace |= 1ULL << (base + 3 + c2);
  }
  return 0;
}

S_LPIXET* loopIndexEntries() { return sh ? sh->loopIndex : nullptr; }
int loopIndexCount() { return sh ? sh->nLoopIndex : 0; }

void freeLoopIndex() {
  if (!sh) return;
  free(sh->loopIndex);
  sh->loopIndex = nullptr;
  sh->nLoopIndex = 0;
}

int mkLoopIndex(int n) {
  if (n > LPDB_MAX_LOOP) return wrer("[1902] loop too long (>%d residues)", 510);
  if (n < 0) n = 0;
  if (!sh->loopIndex && !(sh->loopIndex = NNEW(S_LPIXET, LPIX_MAX))) return 0;
  // Emptied before the load, so a failed load does not leave entries of another length.
  sh->nLoopIndex = 0;
  if (!loadLoopDatabase()) return 0;
  std::unique_ptr<S_LPWALK> w(new S_LPWALK);
  lpdbStart(w.get(), 0, n);
  double ca[3 * (LPDB_BUFFER + 1)];
  for (int st; (st = lpdbStep(w.get())) != 0;) {
    if (st < 0) return loopindex::malformed();
    // An interrupt keeps the windows found so far and still returns 1.
    if (sh->userInterrupt) {
      sh->userInterrupt = 0;
      break;
    }
    // count restarts at each header, so no window spans two chains.
    if (st != 1 || w->count - 1 < n) continue;
    int s = w->count - 1 - n;
    for (int k = 0; k <= n; k++) std::memcpy(ca + 3 * k, w->res[s + k] + 3, 3 * sizeof(double));
    uint64_t trace;
    if (loopTrace(ca, n, &trace) < 0) continue;
    if (sh->nLoopIndex >= LPIX_MAX) {
      wrer("too many loops %d", sh->nLoopIndex);
      break;
    }
    S_LPIXET* e = sh->loopIndex + sh->nLoopIndex++;
    // pos is already past the last residue. With R = 12 and n = 10, going back 10 records of 14
    // bytes reaches the second residue, whose steps start from the first one's C.
    e->off = static_cast<int32_t>(w->pos - static_cast<long long>(w->R + 2) * n);
    e->fp = loopFingerprint(w->res[s] + 3, w->res[s + n] + 3, w->seq + s, n + 1);
    e->trace = trace;
  }
  // The index keeps offsets only; a scan loads the file again when needed.
  bclose(0, nullptr);
  if (settingOn("l_info")) wrou(" Info> %d loops of length %d were indexed\n", sh->nLoopIndex, n);
  return 1;
}

int findLoopMatches(double pts[6][3], const char* seq, S_LPIXET*** out) {
  if (!sh->nLoopIndex) return wrer("vek-absurd in findLoopMatches, loop index not calculated");
  int len = static_cast<int>(std::strlen(seq));
  // pts lists the loop's end first, while the fingerprint wants the entry anchor first.
  uint64_t fp = loopFingerprint(pts[3], pts[0], seq, len);
  bool info = settingOn("l_info");
  if (!out) {
    if (info) wrou("fingerprint> %llX\n", static_cast<unsigned long long>(fp));
    return 0;
  }
  if (info) wrou("looking for %d residue loop, fingerprint> %llX\n", len, static_cast<unsigned long long>(fp));
  *out = nullptr;
  // The caller frees the list, but its pointers lead into the shell's index and are void once that
  // is rebuilt or freed.
  S_LPIXET** list = NNEW(S_LPIXET*, LPDB_MATCHES);
  if (!list) return 0;
  const uint64_t kShape = 0xFFFFFULL << 20 & ((1ULL << 40) - 1), kGeom = (1ULL << 20) - 1;
  const uint64_t seqBits = fp >> 40 << 40;
  int m = 0;
  for (int i = 0; i < sh->nLoopIndex && m < LPDB_MATCHES; i++) {
    const S_LPIXET* e = sh->loopIndex + i;
    // Query sequence bits must all be present in the entry: G accepts any residue, P only P,
    // others anything but G. Two geometry bits may differ, that is two cosines one class off or
    // one cosine two classes off.
    if (((e->fp ^ fp) & kShape) || (seqBits & ~e->fp) || __builtin_popcountll((e->fp ^ fp) & kGeom) > 2) continue;
    bool repeat = false;
    // Of windows with equal trace codes only the first in file order is kept, so the limited list
    // holds different shapes.
    for (int j = 0; j < m && !repeat; j++) repeat = list[j]->trace == e->trace;
    if (!repeat) list[m++] = sh->loopIndex + i;
  }
  if (!m) {
    free(list);
    return 0;
  }
  *out = list;
  return m;
}
