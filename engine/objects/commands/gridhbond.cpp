// The hydrogen-bonding grid map "m_gb": directional Gaussian centres
// placed once per source atom (donor hydrogens, acceptor lone pairs, metal
// ions) and combined at every node by the old rule (the strongest one) or
// the current one (the extremes of the donor and acceptor contributions
// plus the deepest metal well).
#include <cmath>
#include <vector>

#include "engine/objects/build/acceptors.h"  // calcAcceptorParams
#include "engine/objects/commands/gridframe.h"
#include "engine/objects/commands/gridpotential.h"
#include "engine/objects/model/objgeom.h"  // aftoco
#include "engine/objects/model/objtree.h"
#include "engine/objects/model/selslots.h"
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/objloops.h"  // vknoVEK
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/vars/vkvars.h"

namespace gridhbond {

using gridframe::Call;

enum Form : unsigned char {
  kDirected,      // donor, acceptor, and metal in old mode: g = |D|^2 + (D.u)^2
  kMetal,         // isotropic metal well: g = |D|^2
  kMetalPending   // old-mode metal whose direction is found when first needed
};

struct Centre {
  double x, y, z;     // C
  double ux, uy, uz;  // u
  double w;           // weight, with the surface factor and the occupancy
  Form form;
  const S_AT* atom;   // the metal of a pending centre
};

double norm(double x, double y, double z) { return std::sqrt(x * x + y * y + z * z); }

bool isMetal(const S_AT* a) {
  const int t = a->code ? a->code->mmffType : 0;
  return t == 87 || t == 88 || t >= 92;
}

// The donor centre of a hydrogen: along its bond from the first real
// bonded atom X, 0.6 A beyond it (current), on it (old maps with l_ecep),
// or 1.7 A beyond it (old mode).
bool donorCentre(const S_AT* a, const gridframe::Settings& s, Centre* c) {
  const S_AT* x = nullptr;
  for (int i = 0; a->nb && a->nb[i] && !x; ++i)
    if (!isVirtual(a->nb[i])) x = a->nb[i];
  if (!x) return false;
  const double l = norm(a->x - x->x, a->y - x->y, a->z - x->z);
  if (!(l > 0)) return false;
  c->ux = (a->x - x->x) / l, c->uy = (a->y - x->y) / l, c->uz = (a->z - x->z) / l;
  const double shift = !s.oldMaps ? 0.6 : s.ecep ? 0.0 : 1.7;
  c->x = a->x + shift * c->ux, c->y = a->y + shift * c->uy, c->z = a->z + shift * c->uz;
  c->w = 1, c->form = kDirected;
  return true;
}

// The first two lone-pair centres of an acceptor, D from it (1.7 A with
// old maps, else 1.2 A); their count.
int acceptorCentres(S_AT* a, const gridframe::Settings& s, Centre* c) {
  double angle = 0, step = 0;
  S_AT *r1 = nullptr, *r2 = nullptr;
  const int k = calcAcceptorParams(a, &angle, &step, &r1, &r2);
  if (k <= 0 || !r1 || !r2) return 0;
  const double d = s.oldMaps ? 1.7 : 1.2;
  int n = 0;
  for (int i = 1; i <= k && i <= 2; ++i) {
    S_AT p{};
    if (!aftoco(r2, r1, a, &p, 0, i * step, angle, d)) continue;
    const double l = norm(p.x - a->x, p.y - a->y, p.z - a->z);
    if (!(l > 0)) continue;
    Centre& q = c[n++];
    q.x = p.x, q.y = p.y, q.z = p.z;
    q.ux = (p.x - a->x) / l, q.uy = (p.y - a->y) / l, q.uz = (p.z - a->z) / l;
    q.w = -1, q.form = kDirected;
  }
  return n;
}

// The old-mode coordination direction of a metal: -1.7 times the unit mean
// of the vectors to the n, o and s atoms of the source within 2.5 A.
void metalDirection(Centre* c, unsigned bit, bool warn) {
  const S_AT* a = c->atom;
  double m[3] = {0, 0, 0};
  int n = 0;
  for (const S_AT* b = obFirstAtom(sh->cuob); b; b = b->next) {
    if (!(b->selMask & bit) || (b->name[0] != 'n' && b->name[0] != 'o' && b->name[0] != 's')) continue;
    const double d[3] = {b->x - a->x, b->y - a->y, b->z - a->z};
    if (d[0] * d[0] + d[1] * d[1] + d[2] * d[2] >= 6.25) continue;
    m[0] += d[0], m[1] += d[1], m[2] += d[2], ++n;
  }
  const double l = norm(m[0], m[1], m[2]);
  double v[3] = {0.001, 0.001, 0.001};
  if (!n) {
    if (warn) wrwarn(" Warning> odd metal %s, could not deduce coordination direction", a->name);
  } else if (l > 0) {
    for (int k = 0; k < 3; ++k) v[k] = static_cast<float>(-1.7 * m[k] / l);
  }
  c->x = a->x + v[0], c->y = a->y + v[1], c->z = a->z + v[2];
  c->ux = v[0], c->uy = v[1], c->uz = v[2];
  c->form = kDirected;
}

// The centres of one source atom (at most two) into c; their count.
int centresOf(S_AT* a, const Call& k, bool oldMode, Centre* c) {
  int n = 0;
  if (a->name[0] == 'h' && !(a->code && a->code->mmffType == 5)) {
    n = donorCentre(a, k.s, c) ? 1 : 0;
  } else if (a->name[0] == 'n' || a->name[0] == 'o' || a->name[0] == 's') {
    n = acceptorCentres(a, k.s, c);
  } else if (isMetal(a)) {
    c->x = a->x, c->y = a->y, c->z = a->z;
    c->ux = c->uy = c->uz = 0;
    c->w = 3, c->form = oldMode ? kMetalPending : kMetal, c->atom = a;
    n = 1;
  }
  double f = 1;
  if (k.flags & GP_SURFACE) f *= 0.6 * (1 + 1 / (1 + a->area / 10));
  if (k.flags & GP_OCCUPANCY) f *= a->occ;
  for (int i = 0; i < n; ++i) c[i].w *= f;
  return n;
}

// The centres of the atoms that some node of the box sees, in atom order,
// with each atom's first centre (one more entry at the end).
void placeCentres(const Call& k, bool oldMode, std::vector<Centre>* centres, std::vector<long long>* first) {
  const std::vector<char> seen = k.cells.nearBox(k.g);
  first->assign(k.cells.atoms.size() + 1, 0);
  for (size_t i = 0; i < k.cells.atoms.size(); ++i) {
    (*first)[i] = static_cast<long long>(centres->size());
    if (!seen[i]) continue;
    Centre c[2] = {};
    const int n = centresOf(k.cells.atoms[i], k, oldMode, c);
    for (int j = 0; j < n; ++j)
      if (c[j].w != 0) centres->push_back(c[j]);
  }
  (*first)[k.cells.atoms.size()] = static_cast<long long>(centres->size());
}

// The combination of the contributions at one node.
struct Node {
  bool old;
  double best = 0;           // old mode: the contribution of largest magnitude
  double lo = 0, hi = 0;     // current mode: extremes of donors and acceptors
  double metal = 0;          // current mode: the deepest metal well
  bool anyMetal = false;
  void add(double c, bool isMetal) {
    if (old) {
      if (std::fabs(c) > std::fabs(best)) best = c;
    } else if (isMetal) {
      if (!anyMetal || c < metal) metal = c;
      anyMetal = true;
    } else {
      lo = std::fmin(lo, c), hi = std::fmax(hi, c);
    }
  }
  double value() const {
    const double v = old ? best : lo + hi + (anyMetal ? metal : 0);
    return v < -2 ? -2 : v;
  }
};

}  // namespace gridhbond

namespace gridkinds {

int hbond(gridframe::Call& c) {
  namespace hb = gridhbond;
  if (vknoVEK(sh->cuob)) return 0;
  const bool oldMode = c.s.oldMaps && !c.s.ecep;
  const unsigned bit = slotBit(c.slot);
  gridframe::takeSources(&c.cells, [bit](const S_AT* a) { return gridframe::isSource(a, bit); });
  std::vector<hb::Centre> centres;
  std::vector<long long> first;
  hb::placeCentres(c, oldMode, &centres, &first);
  float* v = c.g.v;
  gridframe::eachNode(c.s, c.g, "m_gb", [&](long long node, const double* p) {
    hb::Node n{oldMode};
    long long b[9], e[9];
    const int count = c.cells.ranges(p, b, e);
    for (int r = 0; r < count; ++r)
      for (long long i = first[static_cast<size_t>(b[r])]; i < first[static_cast<size_t>(e[r])]; ++i) {
        hb::Centre& q = centres[static_cast<size_t>(i)];
        if (q.form == hb::kMetalPending) hb::metalDirection(&q, bit, c.s.warn);
        const double dx = p[0] - q.x, dy = p[1] - q.y, dz = p[2] - q.z;
        double g = dx * dx + dy * dy + dz * dz;
        if (q.form == hb::kDirected) {
          const double along = dx * q.ux + dy * q.uy + dz * q.uz;
          g += along * along;
        }
        n.add(-q.w * std::exp(-g / 2), q.atom != nullptr);
      }
    v[node] = static_cast<float>(n.value());
  });
  gridframe::doneLine(c.s, "m_gb");
  return 1;
}

}  // namespace gridkinds
