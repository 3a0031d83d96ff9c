// Least forms for the extra representation passes; see dsextras_services.h.
#include "graphics/dsextras_services.h"

#include <cmath>
#include <cstring>
#include <unordered_map>

#include "engine/objects/objtree.h"
#include "engine/objects/selslots.h"
#include "graphics/glsetup.h"

namespace dsextras_services {

// ---- segments

char segClass(const S_RE* re) { return re->ss == 'H' || re->ss == 'E' ? re->ss : '_'; }

const S_AT* namedAtom(const S_RE* re, const char* name, bool last) {
  const S_AT* found = nullptr;
  for (const S_AT* a = residueAtoms(re); a && a->re == re; a = a->next)
    if (std::strcmp(a->name, name) == 0) {
      found = a;
      if (!last) break;
    }
  return found;
}

// The end point of a segment that is not a fitted helix: its last "c", else
// its first atom.
void endPoint(const S_RE* re, float* p) {
  const S_AT* a = namedAtom(re, "c", true);
  if (!a) a = residueAtoms(re);
  if (!a) return;
  p[0] = static_cast<float>(a->x), p[1] = static_cast<float>(a->y), p[2] = static_cast<float>(a->z);
}

// Projection of atom a onto the line through c along unit u.
void project(const S_AT* a, const double* c, const double* u, float* p) {
  const double t = (a->x - c[0]) * u[0] + (a->y - c[1]) * u[1] + (a->z - c[2]) * u[2];
  for (int k = 0; k < 3; ++k) p[k] = static_cast<float>(c[k] + t * u[k]);
}

// The helix axis over residues [from, to]: points between three
// consecutive alpha carbons pulled 0.86 of the way to their outer mean.
// 0 when the direction has no length.
int helixAxis(const std::vector<S_RE*>& res, size_t from, size_t to, const S_AT** firstCa, const S_AT** lastCa,
              double* centre, double* u) {
  std::vector<const S_AT*> ca;
  for (size_t i = from; i <= to; ++i)
    if (const S_AT* a = namedAtom(res[i], "ca", false)) ca.push_back(a);
  if (ca.empty()) return 0;
  *firstCa = ca.front(), *lastCa = ca.back();
  std::vector<double> pts;
  for (size_t i = 1; i + 1 < ca.size(); ++i) {
    const S_AT *A = ca[i - 1], *B = ca[i], *C = ca[i + 1];
    pts.push_back(B->x + ((A->x + C->x) / 2 - B->x) * 0.86);
    pts.push_back(B->y + ((A->y + C->y) / 2 - B->y) * 0.86);
    pts.push_back(B->z + ((A->z + C->z) / 2 - B->z) * 0.86);
  }
  const size_t n = pts.size() / 3;
  if (n < 2) return 0;
  double len = 0;
  for (int k = 0; k < 3; ++k) {
    u[k] = pts[3 * (n - 1) + k] - pts[k];
    len += u[k] * u[k];
    centre[k] = 0;
    for (size_t i = 0; i < n; ++i) centre[k] += pts[3 * i + k] / n;
  }
  len = std::sqrt(len);
  if (!(len > 0)) return 0;
  for (int k = 0; k < 3; ++k) u[k] /= len;
  return 1;
}

// Segment codes per residue: length x 256 + class at the last residue of
// each segment, 0 elsewhere. Short helix and strand runs join the coil.
std::vector<int> segmentCodes(const std::vector<S_RE*>& res) {
  const size_t n = res.size();
  const int minLength = static_cast<int>(gfIntSetting("segMinLength", 3));
  std::vector<int> code(n, 0);
  size_t regionLength = 0, regionLast = 0;
  char regionClass = '_';
  auto closeRegion = [&] {
    if (regionLength) code[regionLast] = static_cast<int>(regionLength) * 256 + regionClass;
    regionLength = 0;
  };
  auto grow = [&](size_t from, size_t to, char c) {
    regionLength += to - from, regionLast = to - 1, regionClass = c;
  };
  for (size_t i = 0; i < n;) {
    const char c = segClass(res[i]);
    size_t j = i;
    while (j < n && segClass(res[j]) == c) ++j;
    if (c != '_' && static_cast<int>(j - i) >= minLength) {
      closeRegion();
      code[j - 1] = static_cast<int>(j - i) * 256 + c;
    } else if (c != '_') {
      grow(i, j, c);
      // The residue after a short run is coil whatever its class.
      if (j < n) {
        size_t k = j + 1;
        while (k < n && segClass(res[k]) == '_') ++k;
        grow(j, k, '_');
        j = k;
      }
    } else {
      grow(i, j, '_');
    }
    i = j;
  }
  closeRegion();
  return code;
}

// ---- acceptors

const double kDeg = M_PI / 180;

bool usable(const S_AT* a) { return a && !isVirtual(a) && (a->selMask & 1u); }
int bondCount(const S_AT* a) {
  int n = 0;
  while (a->nb && a->nb[n]) ++n;
  return n;
}
int mmffType(const S_AT* a) { return a->code ? a->code->mmffType : 0; }
// The first usable neighbour of x other than not1 and not2.
S_AT* usableNeighbour(const S_AT* x, const S_AT* not1, const S_AT* not2) {
  for (int i = 0; x->nb && x->nb[i]; ++i)
    if (x->nb[i] != not1 && x->nb[i] != not2 && usable(x->nb[i])) return x->nb[i];
  return nullptr;
}
S_AT* treeParent(const S_AT* a) { return a->vk ? a->vk->parent : nullptr; }

int nitrogen(S_AT* a, double* angle, double* step, S_AT** r1, S_AT** r2) {
  S_AT* n1 = usableNeighbour(a, nullptr, nullptr);
  if (!n1) return 0;
  const int crd = bondCount(a);
  if (mmffType(a) == 8) {
    S_AT* n2 = usableNeighbour(a, n1, nullptr);
    S_AT* n3 = n2 ? usableNeighbour(a, n1, n2) : nullptr;
    if (!n3) return 0;
    const double p[3] = {n1->x - a->x, n1->y - a->y, n1->z - a->z};
    const double q[3] = {n2->x - a->x, n2->y - a->y, n2->z - a->z};
    const double t = (n3->x - a->x) * (p[1] * q[2] - p[2] * q[1]) + (n3->y - a->y) * (p[2] * q[0] - p[0] * q[2]) +
                     (n3->z - a->z) * (p[0] * q[1] - p[1] * q[0]);
    *angle = 109 * kDeg, *step = (t > 0 ? 120 : -120) * kDeg, *r1 = n1, *r2 = n2;
    return 1;
  }
  if (crd == 2) {
    S_AT* n2 = usableNeighbour(a, n1, nullptr);
    if (!n2) return 0;
    *r1 = n1, *r2 = n2;
    return 1;
  }
  if (crd == 1) {
    S_AT* n2 = usableNeighbour(n1, a, nullptr);
    if (!n2) return 0;
    *angle = 179 * kDeg, *r1 = n1, *r2 = n2;
    return 1;
  }
  return 0;
}

int oxygen(S_AT* a, double* angle, double* step, S_AT** r1, S_AT** r2) {
  const int crd = bondCount(a);
  if (crd == 1) {
    S_AT* n1 = usableNeighbour(a, nullptr, nullptr);
    if (!n1) return 0;
    S_AT* p = treeParent(n1);
    S_AT* n2 = p && p != a && usable(p) ? p : usableNeighbour(n1, a, nullptr);
    if (!n2) return 0;
    *r1 = n1, *r2 = n2;
    if (mmffType(n1) == 18 || mmffType(n1) == 25) {
      *step = 120 * kDeg;
      return 3;
    }
    if (atomCode(a) == 81) *angle = 140 * kDeg;
    return 2;
  }
  // Without the MMFF equivalence table the ether and hydroxyl class is
  // taken from the atom's own MMFF type.
  const int t = mmffType(a);
  if (!(t == 6 || t == 70 || t == 62 || atomCode(a) == 252)) return 0;
  S_AT* n1 = nullptr;
  for (int i = 0; a->nb && a->nb[i] && !n1; ++i)
    if (bondCount(a->nb[i]) == 3) n1 = a->nb[i];
  int c = 1;
  if (!n1) {
    S_AT* p = treeParent(a);
    n1 = usable(p) ? p : usableNeighbour(a, nullptr, nullptr);
    *angle = 109 * kDeg, *step = 120 * kDeg, c = 2;
  }
  if (!n1) return 0;
  S_AT* n2 = usableNeighbour(a, n1, nullptr);
  if (!n2) return 0;
  *r1 = n1, *r2 = n2;
  return c;
}

// ---- non-bonded pairs

bool bonded(const S_AT* a, const S_AT* b) {
  for (int i = 0; a->nb && a->nb[i]; ++i)
    if (a->nb[i] == b) return true;
  return false;
}
bool oneThree(const S_AT* a, const S_AT* b) {
  for (int i = 0; a->nb && a->nb[i]; ++i)
    if (bonded(a->nb[i], b)) return true;
  return false;
}
long long cellKey(long long x, long long y, long long z) {
  return ((x & 0x1FFFFF) << 42) | ((y & 0x1FFFFF) << 21) | (z & 0x1FFFFF);
}

}  // namespace dsextras_services

using namespace dsextras_services;

int dsspSegment(S_ML_* ml, std::vector<S_VE>& out) {
  out.clear();
  std::vector<S_RE*> res;
  for (S_RE* re = ml ? ml->firstRes : nullptr; re; re = re->next) res.push_back(re);
  if (res.empty()) return 0;
  const std::vector<int> code = segmentCodes(res);
  if (res.size() == 1 && (code[0] & 255) == '_') return 0;
  S_VE first = {res[0], {0, 0, 0}, 0, 0, '_'};
  endPoint(res[0], first.p);
  out.push_back(first);
  size_t previous = 0;
  for (size_t i = 0; i < res.size(); ++i) {
    if (!code[i]) continue;
    S_VE e = {res[i], {0, 0, 0}, 0, static_cast<int16_t>(code[i] >> 8), static_cast<char>(code[i] & 255)};
    const size_t from = previous + 1;
    if (e.code == 'H' && e.length >= 4) {
      const S_AT *firstCa = nullptr, *lastCa = nullptr;
      double c[3], u[3];
      if (!helixAxis(res, from, i, &firstCa, &lastCa, c, u)) {
        out.clear();
        return 0;
      }
      project(lastCa, c, u, e.p);
      project(firstCa, c, u, out.back().p);
    } else {
      endPoint(res[i], e.p);
    }
    out.push_back(e);
    previous = i;
  }
  out[0].length = static_cast<int16_t>(out.size() + 1);
  out.push_back(S_VE{nullptr, {0, 0, 0}, 0, 0, 0});
  return 1;
}

int calcAcceptorParams(S_AT_* atom, double* angle, double* step, S_AT_** ref1, S_AT_** ref2) {
  *angle = 120 * kDeg, *step = M_PI, *ref1 = *ref2 = nullptr;
  if (!atom) return 0;
  switch (atom->name[0]) {
    case 'n': return nitrogen(atom, angle, step, ref1, ref2);
    case 'o':
    case 's': return oxygen(atom, angle, step, ref1, ref2);
    default: return 0;
  }
}

void nonbondedPairs(const S_OB_* ob, double reach, std::vector<std::pair<S_AT_*, S_AT_*>>& out) {
  out.clear();
  if (!ob || !(reach > 0)) return;
  std::vector<S_AT*> atoms;
  for (S_AT* a = obFirstAtom(ob); a; a = a->next)
    if (a->selMask & 1u) atoms.push_back(a);
  auto cell = [reach](double v) { return static_cast<long long>(std::floor(v / reach)); };
  std::unordered_map<long long, std::vector<int>> grid;
  for (size_t i = 0; i < atoms.size(); ++i)
    grid[cellKey(cell(atoms[i]->x), cell(atoms[i]->y), cell(atoms[i]->z))].push_back(static_cast<int>(i));
  const double reach2 = reach * reach;
  for (size_t i = 0; i < atoms.size(); ++i) {
    S_AT* a = atoms[i];
    const long long cx = cell(a->x), cy = cell(a->y), cz = cell(a->z);
    for (long long dx = -1; dx <= 1; ++dx)
      for (long long dy = -1; dy <= 1; ++dy)
        for (long long dz = -1; dz <= 1; ++dz) {
          auto it = grid.find(cellKey(cx + dx, cy + dy, cz + dz));
          if (it == grid.end()) continue;
          for (int j : it->second) {
            if (j <= static_cast<int>(i)) continue;
            S_AT* b = atoms[j];
            const double ex = a->x - b->x, ey = a->y - b->y, ez = a->z - b->z;
            if (ex * ex + ey * ey + ez * ez >= reach2 || bonded(a, b) || oneThree(a, b)) continue;
            out.push_back({a, b});
          }
        }
  }
}
