// The split of a graphics object into its connected pieces: labels by
// repeated minimum-label passes over the triangles and lines, pieces
// ranked by size, one new object per piece (or the largest pieces joined
// into one), and the replacement of the source by its trimmed form.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "engine/objects/commands/splitcmd.h"
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/vars/vardelete.h"
#include "engine/shell/vars/varstore.h"
#include "engine/shell/vars/vkvars.h"
#include "engine/util/vkalloc.h"

namespace splitgrob {

// The source's geometry as the split reads it. When a new object is to
// take the source's own record (its name comes round again), the arrays
// are taken over from the record first and freed at the end.
struct Source {
  float* points = nullptr;
  float* norm = nullptr;
  float* kr = nullptr;
  int* tr = nullptr;
  int* ll = nullptr;
  int npoints = 0, ntr = 0, nll = 0, lineInts = 2;
  unsigned int flags = 0;
  unsigned char krsolid = 0, krwire = 0, krdot = 0, krlabel = 0, lineCodes = 0;
  bool owned = false;
  std::string name;
  ~Source() {
    if (!owned) return;
    free(points), free(norm), free(kr), free(tr), free(ll);
  }
};

// A piece: its root point, its size and its rank's members.
struct Piece {
  int root, size;
};

bool validPoint(const Source& s, int p) { return p >= 0 && p < s.npoints; }

// Triangles and lines with an index outside the points take no part.
bool validTriangle(const Source& s, int t) {
  const int* v = s.tr + 3 * t;
  return validPoint(s, v[0]) && validPoint(s, v[1]) && validPoint(s, v[2]);
}
bool validLine(const Source& s, int l) {
  const int* v = s.ll + s.lineInts * l;
  return validPoint(s, v[0]) && validPoint(s, v[1]);
}

bool uniformTriangle(const Source& s, const int* label, int t) {
  const int* v = s.tr + 3 * t;
  return !validTriangle(s, t) || (label[v[0]] == label[v[1]] && label[v[1]] == label[v[2]]);
}
bool uniformLine(const Source& s, const int* label, int l) {
  const int* v = s.ll + s.lineInts * l;
  return !validLine(s, l) || label[v[0]] == label[v[1]];
}

// Gives every point of each element the smallest label of the element,
// from the first element that is not uniform to the last. False when all
// are uniform already.
bool trianglePass(const Source& s, int* label) {
  int t = 0;
  while (t < s.ntr && uniformTriangle(s, label, t)) t++;
  if (t == s.ntr) return false;
  for (; t < s.ntr; t++) {
    if (!validTriangle(s, t)) continue;
    const int* v = s.tr + 3 * t;
    int m = std::min(label[v[0]], std::min(label[v[1]], label[v[2]]));
    label[v[0]] = label[v[1]] = label[v[2]] = m;
  }
  return true;
}
bool linePass(const Source& s, int* label) {
  int l = 0;
  while (l < s.nll && uniformLine(s, label, l)) l++;
  if (l == s.nll) return false;
  for (; l < s.nll; l++) {
    if (!validLine(s, l)) continue;
    const int* v = s.ll + s.lineInts * l;
    int m = std::min(label[v[0]], label[v[1]]);
    label[v[0]] = label[v[1]] = m;
  }
  return true;
}

// Labels every point with the lowest point index of its piece.
void connectPieces(const Source& s, int* label) {
  const bool bug = settingOn("l_bug");
  int iterations = 0;
  for (;;) {
    bool passed = trianglePass(s, label) || linePass(s, label);
    if (!passed) break;
    iterations++;
    if (bug) wrou(" conn> %d iterations\n", iterations);
  }
  if (bug) wrou(" conn> %d iterations. Success!\n", iterations);
}

// The local index of a point within its piece: the root's is 0, its count
// slot holds the size.
int localIndex(const int* label, const int* count, int p) { return label[p] == p ? 0 : count[p]; }

// What the new objects are made from: the pieces in rank order, and per
// rank the points (in index order), triangles and lines grouped together.
struct Layout {
  std::vector<Piece> pieces;
  std::vector<int> rank;                   // per root point, else -1
  std::vector<int> pointStart, points;     // members by rank
  std::vector<int> trStart, triangles;
  std::vector<int> llStart, lines;
};

// Groups the indexes 0..n-1 whose rank (rankOf, -1 none) is below ranks.
template <class F>
void groupByRank(int n, int ranks, F rankOf, std::vector<int>* start, std::vector<int>* members) {
  start->assign(static_cast<size_t>(ranks) + 1, 0);
  for (int i = 0; i < n; i++) {
    int r = rankOf(i);
    if (r >= 0 && r < ranks) (*start)[static_cast<size_t>(r) + 1]++;
  }
  for (int r = 0; r < ranks; r++) (*start)[static_cast<size_t>(r) + 1] += (*start)[static_cast<size_t>(r)];
  members->assign(static_cast<size_t>((*start)[static_cast<size_t>(ranks)]), 0);
  std::vector<int> at(start->begin(), start->end() - 1);
  for (int i = 0; i < n; i++) {
    int r = rankOf(i);
    if (r >= 0 && r < ranks) (*members)[static_cast<size_t>(at[static_cast<size_t>(r)]++)] = i;
  }
}

void layOut(const Source& s, const int* label, int ranks, Layout* l) {
  for (size_t k = 0; k < l->pieces.size(); k++) l->rank[static_cast<size_t>(l->pieces[k].root)] = static_cast<int>(k);
  auto pieceOf = [&](int p) { return l->rank[static_cast<size_t>(label[p])]; };
  groupByRank(s.npoints, ranks, pieceOf, &l->pointStart, &l->points);
  groupByRank(s.ntr, ranks, [&](int t) { return validTriangle(s, t) ? pieceOf(s.tr[3 * t]) : -1; },
              &l->trStart, &l->triangles);
  groupByRank(s.nll, ranks, [&](int e) { return validLine(s, e) ? pieceOf(s.ll[s.lineInts * e]) : -1; },
              &l->llStart, &l->lines);
}

// The arrays of a new object, filled before the object takes them.
struct Arrays {
  float* points = nullptr;
  float* norm = nullptr;
  float* kr = nullptr;
  int* tr = nullptr;
  int* ll = nullptr;
  int npoints = 0, ntr = 0, nll = 0;
  void release() {
    free(points), free(norm), free(kr), free(tr), free(ll);
    *this = Arrays();
  }
};

// Room for np points, nt triangles and nl lines; false after the
// allocation report (nothing kept).
bool allocate(const Source& s, int np, int nt, int nl, Arrays* a) {
  const long long n = np;
  bool ok = (a->points = NNEW(float, 3 * n + 1)) != nullptr;
  if (ok && s.norm) ok = (a->norm = NNEW(float, 3 * n + 1)) != nullptr;
  if (ok && s.kr) ok = (a->kr = NNEW(float, 3 * n + 1)) != nullptr;
  if (ok) ok = (a->tr = NNEW(int, 3LL * nt + 1)) != nullptr;
  if (ok) ok = (a->ll = NNEW(int, static_cast<long long>(s.lineInts) * nl + 1)) != nullptr;
  if (!ok) a->release();
  return ok;
}

// Appends piece k of the layout to a, its points renumbered from the
// offset a->npoints.
void appendPiece(const Source& s, const int* label, const int* count, const Layout& l, size_t k, Arrays* a) {
  const int offset = a->npoints;
  for (int m = l.pointStart[k]; m < l.pointStart[k + 1]; m++) {
    int p = l.points[static_cast<size_t>(m)];
    long long to = 3LL * a->npoints, from = 3LL * p;
    std::memcpy(a->points + to, s.points + from, 3 * sizeof(float));
    if (s.norm) std::memcpy(a->norm + to, s.norm + from, 3 * sizeof(float));
    if (s.kr) std::memcpy(a->kr + to, s.kr + from, 3 * sizeof(float));
    a->npoints++;
  }
  for (int m = l.trStart[k]; m < l.trStart[k + 1]; m++) {
    const int* v = s.tr + 3LL * l.triangles[static_cast<size_t>(m)];
    for (int c = 0; c < 3; c++) a->tr[3LL * a->ntr + c] = offset + localIndex(label, count, v[c]);
    a->ntr++;
  }
  for (int m = l.llStart[k]; m < l.llStart[k + 1]; m++) {
    const int* v = s.ll + static_cast<long long>(s.lineInts) * l.lines[static_cast<size_t>(m)];
    int* to = a->ll + static_cast<long long>(s.lineInts) * a->nll;
    to[0] = offset + localIndex(label, count, v[0]);
    to[1] = offset + localIndex(label, count, v[1]);
    if (s.lineInts == 3) to[2] = v[2];
    a->nll++;
  }
}

// The name a record gets from nwshva for name.
std::string storedName(const std::string& name) { return name.substr(0, VA_NAME_MAX); }

// Takes the source's arrays out of its record, which is about to be
// cleared for reuse.
void takeOver(Source* s, S_VAGROB* g) {
  if (s->owned) return;
  s->owned = true;
  g->points = g->norm = g->kr = nullptr;
  g->tr = g->ll = nullptr;
  g->npoints = g->ntr = g->nll = 0;
}

// Makes or clears the object name and gives it the arrays and the
// source's flags and colours; its index, or -1 after the report (the
// arrays then freed).
int install(Source* s, S_VAGROB* g, const std::string& name, Arrays* a) {
  if (storedName(name) == s->name && g) takeOver(s, g);
  int index = -1;
  if (!mkshva(name.c_str(), WD_GROB, &index) || index < 0) {
    a->release();
    return -1;
  }
  S_VAGROB* n = &sh->vagrob[index];
  n->points = a->points, n->norm = a->norm, n->kr = a->kr, n->tr = a->tr, n->ll = a->ll;
  n->npoints = a->npoints, n->ntr = a->ntr, n->nll = a->nll;
  n->lineCodes = s->lineCodes;
  n->flags = s->flags;
  n->krsolid = s->krsolid, n->krwire = s->krwire, n->krdot = s->krdot, n->krlabel = s->krlabel;
  *a = Arrays();
  return index;
}

// The record of the graphics object name, or null.
S_VAGROB* grobNamed(const char* name) {
  int index = -1;
  return fnimna(name, &index) == WD_GROB && index >= 0 ? &sh->vagrob[index] : nullptr;
}

Source sourceOf(const S_VAGROB* g) {
  Source s;
  s.points = g->points, s.norm = g->norm, s.kr = g->kr, s.tr = g->tr, s.ll = g->ll;
  s.npoints = g->points ? g->npoints : 0;
  s.ntr = g->tr ? g->ntr : 0;
  s.nll = g->ll ? g->nll : 0;
  s.lineInts = grobLineInts(g);
  s.lineCodes = g->lineCodes;
  s.flags = g->flags & ~static_cast<unsigned int>(VA_PROTECTED);
  s.krsolid = g->krsolid, s.krwire = g->krwire, s.krdot = g->krdot, s.krlabel = g->krlabel;
  s.name = g->name;
  return s;
}

// The source record while it still stands (the split may have cleared it
// for reuse).
S_VAGROB* sourceRecord(const Source& s, S_VAGROB* g) { return s.owned ? nullptr : g; }

// The label and count arrays, one int per point, freed on every exit.
struct Labels {
  int* label = nullptr;
  int* count = nullptr;
  ~Labels() { free(label), free(count); }
};

int split(S_VAGROB* g, const char* rootName, int maxGrobs, int minPoints, unsigned long long flags) {
  if (!g) return 1;
  if ((!g->tr || g->ntr <= 0) && (!g->ll || g->nll <= 0)) {
    if (settingOn("l_warn"))
      wrwarn(" Warning> [1067] can not split grob '%s'. It has 0 triangles and 0 lines\n", g->name);
    return 1;
  }
  Source s = sourceOf(g);
  const std::string root = rootName && *rootName ? rootName : s.name;
  const bool join = flags & 0x2000, remove = flags & 0x100;
  Labels w;
  if (!(w.label = NNEW(int, s.npoints + 1LL)) || !(w.count = NNEW0(int, s.npoints + 1LL))) return 0;
  int* label = w.label;
  int* count = w.count;
  for (int i = 0; i < s.npoints; i++) label[i] = i;
  connectPieces(s, label);

  // Roots and local indexes: points keep their order within a piece.
  Layout l;
  for (int i = 0; i < s.npoints; i++) {
    int r = label[i];
    if (r == i) {
      count[i] = 1;
      l.pieces.push_back({i, 0});
    } else {
      count[i] = count[r]++;
    }
  }
  setSettingInteger("i_out", static_cast<long long>(l.pieces.size()));
  if (l.pieces.size() <= 1) {
    setSettingInteger("i_out", 0);
    if (settingOn("l_info")) wrou(" Info> grob is all connected, leaving intact\n");
    return 1;
  }
  for (Piece& p : l.pieces) p.size = count[p.root];
  std::stable_sort(l.pieces.begin(), l.pieces.end(), [](const Piece& a, const Piece& b) {
    return a.size != b.size ? a.size > b.size : a.root < b.root;
  });
  if (settingOn("l_bug"))
    for (size_t k = 0; k < l.pieces.size(); k++)
      wrou(" ~~> class #%d, npt=%d, base=%d\n", static_cast<int>(k) + 1, l.pieces[k].size, l.pieces[k].root);

  // How many objects the store takes.
  int u = std::min(maxGrobs, static_cast<int>(l.pieces.size()));
  const int existing = sh->nGrobs, limit = sh->MnGrobs;
  if (existing > limit / 2 && limit / 2 < u && settingOn("l_warn"))
    wrwarn(" Warning> too many grobs exist already [%d]. Delete them or quit and increase the MnGrob limit in vek.cfg [%d]\n",
           existing, limit);
  u = std::max(0, std::min(u, limit - existing));

  // Pieces taken: the first u with at least minPoints points (sizes fall).
  int taken = 0;
  while (taken < u && l.pieces[static_cast<size_t>(taken)].size >= minPoints) taken++;
  l.rank.assign(static_cast<size_t>(s.npoints), -1);
  layOut(s, label, taken, &l);

  int made = 0, keptPoints = 0;
  std::string joinedName;
  if (!join) {
    for (int k = 0; k < taken; k++) {
      Arrays a;
      const size_t r = static_cast<size_t>(k);
      if (!allocate(s, l.pieces[r].size, l.trStart[r + 1] - l.trStart[r], l.llStart[r + 1] - l.llStart[r], &a))
        return 0;
      appendPiece(s, label, count, l, r, &a);
      if (install(&s, sourceRecord(s, g), root + std::to_string(k + 1), &a) < 0) break;
      made++;
      keptPoints += l.pieces[r].size;
    }
  } else {
    joinedName = root;
    if (grobNamed(root.c_str())) {
      joinedName = root + "1";
      if (remove && root != s.name && settingOn("l_warn"))
        wrwarn(" Warning> option delete failed, grob %s created\n", joinedName.c_str());
    }
    const size_t ranks = static_cast<size_t>(taken);
    Arrays a;
    if (!allocate(s, l.pointStart[ranks], l.trStart[ranks], l.llStart[ranks], &a)) return 0;
    for (size_t k = 0; k < ranks; k++) appendPiece(s, label, count, l, k, &a);
    keptPoints = a.npoints;
    if (install(&s, sourceRecord(s, g), joinedName, &a) < 0) return 0;
    made = u;
  }

  // The only new object replaces the source under the source's name.
  const bool single = join || (u == 1 && made == 1);
  if (single && remove && root == s.name && !s.owned) {
    const std::string newName = join ? joinedName : root + "1";
    int index = -1;
    if (fnimna(s.name.c_str(), &index) == WD_GROB && index >= 0 && dtGrob(index, nullptr)) {
      S_VAGROB* n = grobNamed(newName.c_str());
      if (n && mvimshob(n->name, s.name.c_str())) {
        setSettingInteger("i_out", made);
        if (settingOn("l_info"))
          wrou(" Info> trimmed grob  '%s' (%d vrtx) replaced the original (%d vrtx)\n", s.name.c_str(), keptPoints,
               s.npoints);
        return 1;
      }
    }
    return 0;
  }
  setSettingInteger("i_out", made);
  if (!settingOn("l_info")) return 1;
  const double all = s.npoints > 0 ? s.npoints : 1;
  if (join) {
    wrou(" Info> trimmed grob '%s' created (%.1f%% points retained)\n", joinedName.c_str(), 100.0 * keptPoints / all);
  } else if (taken < u) {
    int skipped = 0;
    for (int k = taken; k < u; k++) skipped += l.pieces[static_cast<size_t>(k)].size;
    wrou(" Info> %d grobs  %s1 ... %s%d  created (skipped %d grobs with <%d points, which is %.1f%% of points)\n", made,
         root.c_str(), root.c_str(), made, u - made, l.pieces[static_cast<size_t>(taken)].size + 1,
         100.0 * skipped / all);
  } else {
    wrou(" Info> %d grobs  %s1 ... %s%d  created\n", made, root.c_str(), root.c_str(), made);
  }
  return 1;
}

}  // namespace splitgrob

int splitGrob(S_VAGROB* g, const char* rootName, int maxGrobs, int minPoints, unsigned long long flags) {
  return splitgrob::split(g, rootName, maxGrobs, minPoints, flags);
}
