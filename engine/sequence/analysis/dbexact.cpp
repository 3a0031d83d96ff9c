// The exact and near-exact subsequence scan of the database search: each
// query as an ungapped stretch of each entry, exactly (its first
// occurrence) or with up to nmutatFiDa differences, where a query may
// also hang over either end of the entry. Raw sequence-file codes are
// compared; hits carry no score and are ordered by query and identity.
#include <cmath>
#include <cstring>

#include "engine/sequence/analysis/dbscan.h"

namespace dbexact {

// The best placement found so far: the bound B (a placement must reach
// fewer differences than it), the first aligned entry position (from 1)
// and the number of aligned positions.
struct Best {
  int bound;
  int mi = 0, aligned = 0;
};

// Tries the placement of n aligned positions, entry codes e against
// query codes q, whose differences start at `start`; it replaces the best
// unless a mismatch brings the count to the bound. The count, or -1 when
// abandoned.
int place(Best& b, const unsigned char* e, const unsigned char* q, int n, int start, int mi) {
  int count = start;
  for (int k = 0; k < n; k++)
    if (e[k] != q[k] && ++count >= b.bound) return -1;
  b.bound = count;
  b.mi = mi;
  b.aligned = n;
  return count;
}

// The first exact occurrence of the query q (lq codes) in the entry e
// (len codes): its entry position from 0, or -1.
int exactAt(const unsigned char* e, int len, const unsigned char* q, int lq) {
  const unsigned char* last = e + (len - lq);
  for (const unsigned char* p = e; p <= last; p++) {
    p = static_cast<const unsigned char*>(std::memchr(p, q[0], static_cast<size_t>(last - p + 1)));
    if (!p) return -1;
    if (std::memcmp(p + 1, q + 1, static_cast<size_t>(lq - 1)) == 0) return static_cast<int>(p - e);
  }
  return -1;
}

// The best placement of the query in an entry at least as long.
void longerEntry(Best& b, const unsigned char* e, int len, const unsigned char* q, int lq) {
  for (int p = 0; p + lq <= len; p++)
    if (place(b, e + p, q, lq, 0, p + 1) == 0) return;
  for (int s = 1; s < b.bound; s++) {
    place(b, e, q + s, lq - s, s, 1);
    place(b, e + len - (lq - s), q, lq - s, s, len - (lq - s) + 1);
  }
}

// The best placement of an entry shorter than the query (k = lq - len
// query positions unaligned at the least).
void shorterEntry(Best& b, const unsigned char* e, int len, const unsigned char* q, int lq) {
  int k = lq - len;
  for (int off = 0; off <= k; off++)
    if (place(b, e, q + off, len, k, 1) == k) return;
  for (int t = 1; b.bound - k > t; t++) {
    place(b, e + t, q, len - t, k + t, t + 1);
    place(b, e, q + lq - (len - t), len - t, k + t, 1);
  }
}

// The hit of query q in entry j of len codes: mi and aligned positions,
// m differences.
void addHit(int q, int j, int len, int lq, int mi, int aligned, int m) {
  S_DBHIT r{};
  r.query = seli[q];
  r.entry = j;
  r.QMI = 1;
  r.QMX = lq;
  r.MI = mi;
  r.MX = mi + aligned - 1;
  r.LMIN = lq < len ? lq : len;
  r.Ident = static_cast<float>(static_cast<double>(lq - m) * 100.0 / r.LMIN);
  r.H = static_cast<float>(static_cast<double>(aligned) / len);
  r.LN = static_cast<float>(std::log(static_cast<double>(lq)) / std::log(static_cast<double>(len)));
  dbhitInsert(r, cehi1);
}

// The frame's comparison of entry j with every query.
int compare(const unsigned char* e, int len, int j, void*) {
  const int d = nmutatFiDa > 0 ? nmutatFiDa : 0;
  // An empty entry aligns no position: it holds no hit.
  if (len < 1) return 1;
  for (int q = 0; q < pafida_nse; q++) {
    const int lq = pafida_l1[q];
    if (lq < 1) continue;
    const unsigned char* codes = reinterpret_cast<const unsigned char*>(pafida_se1[q]);
    if (d == 0) {
      if (lq > len) continue;
      int p = exactAt(e, len, codes, lq);
      if (p >= 0) addHit(q, j, len, lq, p + 1, lq, 0);
      continue;
    }
    if (lq > len + d) continue;
    Best b;
    b.bound = d + 1;
    if (len >= lq)
      longerEntry(b, e, len, codes, lq);
    else
      shorterEntry(b, e, len, codes, lq);
    if (b.bound <= d) addHit(q, j, len, lq, b.mi, b.aligned, b.bound);
  }
  return 1;
}

}  // namespace dbexact

int pafidaex() {
  S_DBSCANNER s{};
  s.routine = DBSCAN_EXACT;
  s.compare = dbexact::compare;
  return dbscanRun(s);
}
