// make grob <map> [wire|solid]: the target object and its comment, the
// staging shared with the solid walker, and the wire isosurface (marching
// squares over every unit square of the three families of grid planes).
#include <cmath>
#include <cstdio>
#include <cstring>

#include "engine/forcefield/bem.h"  // mkPotentialLayer
#include "engine/functions/vekname.h"
#include "engine/objects/contour.h"
#include "engine/objects/contourwalk.h"
#include "engine/shell/cmwords.h"
#include "engine/shell/coloroptions.h"
#include "engine/shell/grobnormal.h"
#include "engine/shell/messages.h"
#include "engine/shell/nametable.h"
#include "engine/shell/varfree.h"  // freeGrob
#include "engine/shell/varstore.h"
#include "engine/shell/vkshell.h"
#include "engine/shell/vkvars.h"
#include "engine/shell/vkwords.h"
#include "engine/shell/vocabulary.h"
#include "engine/util/vkalloc.h"

namespace contourwalk {

// Turns a map or potential grid into line segments of a graphics object, or hands the request to
// the solid walker. grContour reads the request, prepares the target and resets the shared staging
// st; wire then walks the index box section by section, numbering edge crossings and joining them
// face by face. Points and segments collect in st and move to the object in batches through
// flushbf. Segment ends stay 1-based until the walk is over. A set sh->noMemory stops the walk, so
// both st and that flag are reset before it starts.
Staging st;

// Staged values at most before a flush: about one 256 x 256 section, so
// the walk holds little beyond the output (a 256^3 wire: about 2.5 MiB
// over its arrays), yet few enough flushes that regrowing stays cheap.
const size_t kStageValues = 1 << 16;

// In potential mode the former current layer becomes prev, so sections must be requested one by
// one in ascending order. A map section is addressed directly, and section 0 serves as its own
// prev to keep the pointer inside the grid.
bool Values::section(int i) {
  const int* h = static_cast<const int*>(r->map->fi);
  nc = h[0];
  plane = static_cast<long long>(h[0]) * h[1];
  if (contour::vxPotential) {
    prev = cur;
    cur = mkPotentialLayer(r->map->fi, i);
    return cur != nullptr;
  }
  cur = r->map->grid + plane * i;
  prev = i > 0 ? cur - plane : cur;
  return true;
}

int crossingPoint(const ContourRequest& r, int i, const int* a, const int* b, float f) {
  float p[3];
  // The edge ends differ by one step on one axis: with i = 10, a section offset of -1 at b and f =
  // 0.25, the point lies at section 9.75.
  grtocof(r.map->fi, p, i + a[0] + f * (b[0] - a[0]), a[1] + f * (b[1] - a[1]), a[2] + f * (b[2] - a[2]));
  // A filtered point takes no number, so the count stays in step with the points staged.
  if (r.atoms && !contourKeeps(r.atoms, r.margin, p)) return 0;
  st.pt.insert(st.pt.end(), p, p + 3);
  return ++st.count;
}

namespace {
// Grows one array of the object by the staged values.
template <typename T>
bool append(T*& array, int& count, int per, std::vector<T>& staged, const char* what) {
  if (staged.empty()) return true;
  // count is in elements, n in single values: 10 points plus 6 staged floats give n = 36, a copy
  // to offset 30 and a new count of 12.
  const long long n = static_cast<long long>(count) * per + static_cast<long long>(staged.size());
  if (n / per > 0x7FFFFFFF) {
    wrer(" %s: too many values (%lld)", what, n);
    sh->noMemory = 1;
    return false;
  }
  T* grown = static_cast<T*>(vkRenew(array, sizeof(T), n, what, per == 3 && sizeof(T) == 4 ? "float" : "int",
                                     __FILE__, __LINE__));
  if (!grown) return false;
  // The pointer and count change only after the growth succeeded, so a failure leaves this array
  // usable.
  array = grown;
  std::memcpy(array + static_cast<long long>(count) * per, staged.data(), staged.size() * sizeof(T));
  count += static_cast<int>(staged.size() / per);
  staged.clear();
  return true;
}
}  // namespace

int flushbf() {
  S_VAGROB* g = st.grob;
  // Points go first, so that a segment in the object never names a point still waiting in the
  // staging.
  if (!append(g->points, g->npoints, 3, st.pt, "grob->points")) return 0;
  if (!append(g->ll, g->nll, 2, st.ll, "grob->ll")) return 0;
  if (!append(g->tr, g->ntr, 3, st.tr, "grob->tr")) return 0;
  return 1;
}

int flushIfFull() {
  // The wire walk asks once per row, so the staging can pass the limit by what one row adds.
  if (st.pt.size() < kStageValues && st.ll.size() < kStageValues && st.tr.size() < kStageValues) return 1;
  return flushbf();
}

int addBox(const ContourRequest& r) {
  if (r.atoms || !contour::vxBox) return 1;
  const int first = st.count + 1;
  for (int m = 0; m < 8; m++) {
    float p[3];
    // The bits of m choose the corner: 4 the section, 2 the row, 1 the column. m = 5 gives (i1 +
    // 1, j0, k1 + 1).
    grtocof(r.map->fi, p, m & 4 ? r.i1 + 1 : r.i0, m & 2 ? r.j1 + 1 : r.j0, m & 1 ? r.k1 + 1 : r.k0);
    st.pt.insert(st.pt.end(), p, p + 3);
    st.count++;
  }
  static const int kEdges[12][2] = {{0, 1}, {0, 2}, {1, 3}, {2, 3}, {4, 5}, {4, 6},
                                    {5, 7}, {6, 7}, {0, 4}, {1, 5}, {2, 6}, {3, 7}};
  // Joined corners differ in exactly one bit of m.
  for (const auto& e : kEdges) st.ll.push_back(first + e[0]), st.ll.push_back(first + e[1]);
  return 1;
}

}  // namespace contourwalk

namespace contourwire {

namespace cw = contourwalk;

// Point numbers of the edges ending at each node of the box: x- and
// y-edges of the current and the previous section, z-edges of the current.
struct Edges {
  int nk;
  std::vector<int> x[2], y[2], z;
  // Index of the current layer in x and y; flipping it turns current into previous without
  // copying. The z-edges link the two sections, so one layer of them is enough.
  int cur = 0;
  int& X(int s, int j, int k) { return x[s ? 1 - cur : cur][j * nk + k]; }
  int& Y(int s, int j, int k) { return y[s ? 1 - cur : cur][j * nk + k]; }
  int& Z(int j, int k) { return z[j * nk + k]; }
};

// Marching squares on one face: e1 .. e4 in cyclic order from the two
// edges at the highest corner P.
void face(int p1, int p2, int p3, int p4, bool above) {
  auto seg = [](int a, int b) { cw::st.ll.push_back(a), cw::st.ll.push_back(b); };
  if (p1 && p2) {
    // With four crossings the pairing is ambiguous. Both choices cut off each high corner by
    // itself: P and its opposite when P is above, otherwise the two neighbours of P.
    if (p3 && p4) {
      if (above) seg(p1, p2), seg(p3, p4);
      else seg(p1, p4), seg(p2, p3);
    } else {
      seg(p1, p2);
    }
  } else if (p2) {
    if (p4) seg(p4, p2);
    else if (p3) seg(p2, p3);
  } else if (!p1) {
    // A 0 means uncrossed or filtered out, so a face left with a single point draws nothing.
    if (p3 && p4) seg(p4, p3);
  } else if (p3) {
    seg(p1, p3);
  } else if (p4) {
    seg(p1, p4);
  }
}

// Visits each node P as the highest corner of its faces. The edges back from P are computed once
// and stored in e, where neighbouring faces pick up the same point numbers.
struct Walk {
  const ContourRequest& r;
  cw::Values v;
  Edges e;
  int i = 0;

  int jj(int j) const { return j - r.j0; }
  int kk(int k) const { return k - r.k0; }
  // The edge from P = (i, j, k) back along one axis (0 z, 1 y, 2 x).
  int edge(int j, int k, int axis) {
    // P is passed as a, the end whose exact hit counts, so the rule is the same for all three
    // axes. Axis 0 reads the previous section and is invalid in the first one.
    const int a[3] = {0, j, k};
    int b[3] = {0, j, k};
    float vb;
    if (axis == 0) b[0] = -1, vb = v.at(1, j, k);
    else if (axis == 1) b[1] = j - 1, vb = v.at(0, j - 1, k);
    else b[2] = k - 1, vb = v.at(0, j, k - 1);
    return cw::crossing(r, i, a, v.at(0, j, k), b, vb);
  }
  bool above(int j, int k) const { return v.at(0, j, k) >= r.level; }
  // Face within section i, spanning rows j - 1 to j and columns k - 1 to k; needs j > j0 and k >
  // k0.
  void sectionFace(int j, int k) {
    const int J = jj(j), K = kk(k);
    face(e.Y(0, J, K), e.X(0, J, K), e.Y(0, J, K - 1), e.X(0, J - 1, K), above(j, k));
  }
  // Face at fixed column k between sections i - 1 and i; Y(1, ...) holds the row edge found one
  // section earlier.
  void columnFace(int j, int k) {
    const int J = jj(j), K = kk(k);
    face(e.Y(0, J, K), e.Z(J, K), e.Y(1, J, K), e.Z(J - 1, K), above(j, k));
  }
  void rowFace(int j, int k) {
    const int J = jj(j), K = kk(k);
    face(e.X(0, J, K), e.Z(J, K), e.X(1, J, K), e.Z(J, K - 1), above(j, k));
  }

  void firstSection() {
    // Row j0 has no faces behind it, but the faces of the next row read its x-edges.
    for (int k = r.k0 + 1; k <= r.k1; k++) e.X(0, 0, kk(k)) = edge(r.j0, k, 2);
    for (int j = r.j0 + 1; j <= r.j1; j++) {
      e.Y(0, jj(j), 0) = edge(j, r.k0, 1);
      for (int k = r.k0 + 1; k <= r.k1; k++) {
        e.Y(0, jj(j), kk(k)) = edge(j, k, 1);
        e.X(0, jj(j), kk(k)) = edge(j, k, 2);
        sectionFace(j, k);
      }
      if (!cw::flushIfFull()) return;
    }
  }
  bool laterSection() {
    // Edges must be stored before the face that uses them, because after the flip the arrays still
    // hold numbers from two sections back.
    e.Z(0, 0) = edge(r.j0, r.k0, 0);
    for (int k = r.k0 + 1; k <= r.k1; k++) {
      e.X(0, 0, kk(k)) = edge(r.j0, k, 2);
      e.Z(0, kk(k)) = edge(r.j0, k, 0);
      rowFace(r.j0, k);
    }
    for (int j = r.j0 + 1; j <= r.j1; j++) {
      const int J = jj(j);
      e.Y(0, J, 0) = edge(j, r.k0, 1);
      e.Z(J, 0) = edge(j, r.k0, 0);
      columnFace(j, r.k0);
      for (int k = r.k0 + 1; k <= r.k1; k++) {
        const int K = kk(k);
        e.Y(0, J, K) = edge(j, k, 1);
        e.X(0, J, K) = edge(j, k, 2);
        e.Z(J, K) = edge(j, k, 0);
        sectionFace(j, k);
        columnFace(j, k);
        rowFace(j, k);
      }
      if (!cw::flushIfFull()) return false;
    }
    return true;
  }
};

int wire(const ContourRequest& r) {
  Walk w{r, cw::Values{&r}, Edges{}, 0};
  const int nj = r.j1 - r.j0 + 1, nk = r.k1 - r.k0 + 1;
  w.e.nk = nk;
  const size_t n = static_cast<size_t>(nj) * nk;
  w.e.x[0].assign(n, 0), w.e.x[1].assign(n, 0), w.e.y[0].assign(n, 0), w.e.y[1].assign(n, 0), w.e.z.assign(n, 0);
  w.i = r.i0;
  if (!w.v.section(r.i0)) return 0;
  w.firstSection();
  // An interrupt or a missing later layer ends the walk but keeps the sections done; the box and
  // the final flush still follow. Only a missing first layer returns 0.
  for (int i = r.i0 + 1; i <= r.i1 && !sh->noMemory; i++) {
    if (sh->interruptRequest) break;
    w.e.cur = 1 - w.e.cur;
    w.i = i;
    if (!w.v.section(i)) break;
    if (!w.laterSection()) break;
  }
  if (!sh->noMemory) cw::addBox(r);
  if (!sh->noMemory) cw::flushbf();
  return 1;
}

// The target: a graphics-object argument (reused), else a named one.
S_VAGROB* target(const ContourRequest& r, bool* reused) {
  S_VAGROB* g = gecmgrob();
  *reused = g != nullptr;
  if (g) {
    // The display word is carried over freeGrob, so a reused object keeps it.
    const unsigned int display = g->display[0];
    freeGrob(g);
    g->display[0] = display;
    return g;
  }
  const char* given = geopst(cm_name);
  if (!given) given = gecmst(nullptr);
  char text[140];
  if (given) {
    std::snprintf(text, sizeof text, "%s", given);
  } else {
    const char* m = r.map->name;
    // Without a given name, a map m_abc yields g_abc; the precision of 120 keeps the result within
    // text.
    if (!std::strncmp(m, "m_", 2)) m += 2;
    std::snprintf(text, sizeof text, "g_%.120s", m);
  }
  const char* name = makeVekName(text, -1, MKNAME_VALID | MKNAME_UNIQUE);
  int index = -1;
  if (!mkshva(name, WD_GROB, &index) || index < 0) return nullptr;
  g = &sh->vagrob[index];
  freeGrob(g);
  return g;
}

void writeComment(S_VAGROB* g, const ContourRequest& r) {
  char text[400];
  // getGrobSigma looks for "Sigma: " and "Exact" in such a text, so keep both spellings.
  std::snprintf(text, sizeof text, "Map: %s {%d,%d,%d,%d,%d,%d} %s MR: %.2f Sigma: %.2f",
                r.map->name, r.i0, r.j0, r.k0, r.i1, r.j1, r.k1,
                r.flags & CONTOUR_EXACT ? "Exact" : "", r.level, settingReal("mapSigmaLevel", 1.5));
  std::free(g->comment);
  g->comment = msncpy(text, -1);
}

// The first colour of the command's colour words for every
// representation. 0 for words that are no colour.
int color(S_VAGROB* g) {
  S_VAIIAY* kr = nullptr;
  if (!vkKrOptions(&kr, 0)) return wrer(" colour options not understood");
  // An empty list or a negative first entry leaves the colours as they are.
  if (kr && kr->size > 0 && kr->pt[0] >= 0)
    g->krsolid = g->krwire = g->krdot = static_cast<unsigned char>(kr->pt[0]);
  return 1;
}

}  // namespace contourwire

int grContour(int headerFlag) {
  namespace cw = contourwalk;
  ContourRequest r;
  if (!vkContourArgs(&r)) return 0;
  bool reused = false;
  S_VAGROB* g = contourwire::target(r, &reused);
  if (!g) return 0;
  g->flags |= VA_MODIFIED;
  if ((headerFlag | r.flags) & CONTOUR_ADD) contourwire::writeComment(g, r);
  cw::st = cw::Staging{};
  cw::st.grob = g;
  // Cleared because a flag left set by an earlier command would end the wire walk after its first
  // section.
  sh->noMemory = 0;
  const bool solid = gecmop(cm_solid);
  // The result is ignored since wire is the default; arguments still counted after this are read
  // as colours.
  if (!solid) gecmop(cm_wire);
  if (n_cmar(-1) > 0 && !contourwire::color(g)) return 0;
  if (solid) {
    const int made = grContourSolid(r);
    if (g->npoints > 0 && !mkGrobNormal(g)) return 0;
    return made;
  }
  if (!contourwire::wire(r)) return wrer(" no potential layer for section %d", r.i0);
  // Releases the staging and drops anything a failed flush left in it.
  cw::st = cw::Staging{};
  if (sh->noMemory) wrer("[563] forced to stop. Incomplete grob returned");
  // Makes the point numbers 0-based, two per segment, also for an incomplete object: the first
  // point changes from 1 to 0.
  for (long long n = 0; n < 2LL * g->nll; n++) g->ll[n]--;
  if (settingOn("l_info"))
    wrou(" Info> grob \"%s\" created (wire model: %d points, %d lines)\n", g->name, g->npoints, g->nll);
  return 1;
}
