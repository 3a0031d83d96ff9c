// The stereo of a SMILES text on the built object. A centre's mark belongs
// to the order its neighbours are written in; the object keeps it for the
// order of its bond list, which the minimiser's chirality restraint reads,
// and the writers turn it back into the order they write. After the
// settling minimisation every centre and marked double bond is read from
// the coordinates; one that came out wrong is mended by moving atoms (a
// swap of two substituents, a reflection through the plane of the ring
// neighbours, a half turn about the double bond) before the next round.
#include "engine/objects/build/smilesstereo.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "engine/objects/model/selslots.h"  // isVirtual, obFirstAtom

namespace smilesstereo {

struct V3 {
  double x = 0, y = 0, z = 0;
};
V3 operator-(V3 a, V3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
V3 operator+(V3 a, V3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
V3 operator*(double s, V3 a) { return {s * a.x, s * a.y, s * a.z}; }
double dot(V3 a, V3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
V3 cross(V3 a, V3 b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
V3 unit(V3 a) {
  const double n = std::sqrt(dot(a, a));
  return n > 0 ? (1 / n) * a : a;
}
V3 at(const S_AT* a) { return {a->x, a->y, a->z}; }
void put(S_AT* a, V3 p) { a->x = p.x, a->y = p.y, a->z = p.z; }

// The real neighbours of an atom in bond-list order.
std::vector<S_AT*> neighbours(const S_AT* a) {
  std::vector<S_AT*> out;
  for (S_AT** p = a->nb; p && *p; p++)
    if (!isVirtual(*p)) out.push_back(*p);
  return out;
}

int sign(double v) { return v > 0 ? 1 : v < 0 ? -1 : 0; }

// The atoms reached from start without passing through stop.
std::vector<S_AT*> side(S_AT* start, const S_AT* stop) {
  std::vector<S_AT*> out{start}, seen{start};
  for (size_t i = 0; i < out.size(); i++)
    for (S_AT* n : neighbours(out[i])) {
      if (n == stop) continue;
      bool known = false;
      for (S_AT* s : seen) known = known || s == n;
      if (known) continue;
      seen.push_back(n);
      out.push_back(n);
    }
  return out;
}

// Whether the bond a-b closes a ring: b's side reaches a another way.
bool ringBond(S_AT* a, S_AT* b) {
  for (S_AT* x : side(b, a))
    if (x != b)
      for (S_AT* n : neighbours(x))
        if (n == a) return true;
  return false;
}

// Turns the points by half a turn about the line through o along axis.
void halfTurn(const std::vector<S_AT*>& atoms, V3 o, V3 axis) {
  const V3 k = unit(axis);
  for (S_AT* a : atoms) {
    const V3 r = at(a) - o;
    const V3 along = dot(r, k) * k;
    put(a, o + along + (-1.0) * (r - along));
  }
}

// Reflects the points through the plane through o with normal n.
void reflect(const std::vector<S_AT*>& atoms, V3 o, V3 n) {
  const V3 k = unit(n);
  for (S_AT* a : atoms) put(a, at(a) + (-2.0 * dot(at(a) - o, k)) * k);
}

// A wrong centre: two substituents off rings change places, or (unless
// only rigid moves are asked) the one substituent off the rings and the
// centre go through the plane of the ring neighbours. False when no move
// is left.
bool mendCentre(const StereoCentre& c, bool rigid) {
  S_AT* x = c.atom;
  std::vector<S_AT*> free, ring;
  for (S_AT* n : neighbours(x)) (ringBond(x, n) ? ring : free).push_back(n);
  if (free.size() >= 2) {
    // The two smallest groups move, the one of the tree parent (which
    // holds the anchor of the molecule) only when no other is left.
    std::vector<std::vector<S_AT*>> groups;
    for (S_AT* n : free) groups.push_back(side(n, x));
    auto weight = [&](size_t k) {
      const bool parent = x->vk && free[k] == x->vk->parent;
      return groups[k].size() + (parent ? 1000000u : 0u);
    };
    size_t i = 0, j = 1;
    if (weight(j) < weight(i)) std::swap(i, j);
    for (size_t k = 2; k < groups.size(); k++) {
      if (weight(k) < weight(i)) j = i, i = k;
      else if (weight(k) < weight(j)) j = k;
    }
    const V3 axis = unit(at(free[i]) - at(x)) + unit(at(free[j]) - at(x));
    std::vector<S_AT*> moving = groups[i];
    moving.insert(moving.end(), groups[j].begin(), groups[j].end());
    halfTurn(moving, at(x), axis);
    return true;
  }
  if (rigid) return false;
  if (free.size() == 1 && ring.size() == 3) {
    const V3 o = at(ring[0]);
    const V3 n = cross(at(ring[1]) - o, at(ring[2]) - o);
    std::vector<S_AT*> moving = side(free[0], x);
    moving.push_back(x);
    reflect(moving, o, n);
    return true;
  }
  if (free.empty() && ring.size() == 3) {
    // A bridgehead with a lone pair or an implicit partner: the centre
    // alone goes through the plane of its neighbours.
    const V3 o = at(ring[0]);
    reflect({x}, o, cross(at(ring[1]) - o, at(ring[2]) - o));
    return true;
  }
  return false;
}

// A wrong double bond: the half of the molecule on one side of it turns
// about it; in a ring (unless only rigid moves are asked) the
// substituents of one end change places.
bool mendBond(const StereoBond& b, bool rigid) {
  if (!ringBond(b.x, b.y)) {
    std::vector<S_AT*> a = side(b.x, b.y), c = side(b.y, b.x);
    halfTurn(a.size() < c.size() ? a : c, at(b.x), at(b.y) - at(b.x));
    return true;
  }
  if (rigid) return false;
  for (int end = 0; end < 2; end++) {
    S_AT* e = end ? b.y : b.x;
    S_AT* o = end ? b.x : b.y;
    S_AT* marked = end ? b.ny : b.nx;
    std::vector<S_AT*> others;
    for (S_AT* m : neighbours(e))
      if (m != o) others.push_back(m);
    if (others.size() != 2) continue;
    const bool ring0 = ringBond(e, others[0]), ring1 = ringBond(e, others[1]);
    if (ring0 && ring1) continue;
    // A ring neighbour moves alone, a substituent with its group.
    std::vector<S_AT*> moving;
    for (int k = 0; k < 2; k++) {
      if (k ? ring1 : ring0) {
        moving.push_back(others[k]);
      } else {
        const std::vector<S_AT*> group = side(others[k], e);
        moving.insert(moving.end(), group.begin(), group.end());
      }
    }
    const V3 d = unit(at(e) - at(o));
    V3 k = at(marked) - at(e);
    k = unit(k + (-dot(k, d)) * d);
    reflect(moving, at(e), k);
    return true;
  }
  return false;
}

// Parity of the permutation that takes list a into list b (the same
// entries): true when odd.
template <class T>
bool oddPermutation(std::vector<T> a, const std::vector<T>& b) {
  bool odd = false;
  for (size_t i = 0; i < a.size() && i < b.size(); i++) {
    if (a[i] == b[i]) continue;
    for (size_t j = i + 1; j < a.size(); j++)
      if (a[j] == b[i]) {
        std::swap(a[i], a[j]);
        odd = !odd;
        break;
      }
  }
  return odd;
}

// The neighbours in bond-list order, a lone pair last when there are
// three.
template <class T>
std::vector<T> listOrder(const S_AT* a) {
  std::vector<T> out;
  for (S_AT* n : neighbours(a)) out.push_back(n);
  if (out.size() == 3) out.push_back(nullptr);
  return out;
}

// A mark in bond-list order: with bit 2 set (even parity) mark 1 reads as
// "@", mark 2 as "@@"; without it the other way round.
const uint32_t kEven = 4u;
int volumeSign(uint32_t stereo) {
  const int mark = static_cast<int>(stereo & 3u);
  const int s = mark == 1 ? -1 : 1;
  return stereo & kEven ? s : -s;
}

}  // namespace smilesstereo

int orderSign(const S_AT* centre, const std::vector<S_AT*>& order) {
  using namespace smilesstereo;
  if (order.size() < 4) return 0;
  // With a hydrogen or a lone pair the three other neighbours tell the
  // chirality, seen from the centre (a hydrogen folded onto another
  // neighbour leaves them as they are); the sign alternates with the
  // place of the one left out.
  int out = -1;
  for (int i = 0; i < 4; i++)
    if (!order[static_cast<size_t>(i)] || order[static_cast<size_t>(i)]->name[0] == 'h') out = i;
  if (out >= 0) {
    const V3 x = at(centre);
    V3 p[3];
    int k = 0;
    for (int i = 0; i < 4; i++)
      if (i != out) p[k++] = order[static_cast<size_t>(i)] ? at(order[static_cast<size_t>(i)]) - x : V3{};
    return sign(dot(p[0], cross(p[1], p[2]))) * (out % 2 ? -1 : 1);
  }
  V3 p[4];
  for (int i = 0; i < 4; i++) p[i] = at(order[static_cast<size_t>(i)]);
  return sign(dot(p[1] - p[0], cross(p[2] - p[0], p[3] - p[0])));
}

namespace smilesstereo {

// The hydrogen of a centre with three other neighbours, or null.
S_AT* centreHydrogen(const StereoCentre& c) {
  S_AT* h = nullptr;
  for (S_AT* n : c.order) {
    if (!n) return nullptr;
    if (n->name[0] == 'h') h = n;
  }
  return c.order.size() == 4 ? h : nullptr;
}

// Whether the hydrogen of a centre lies on the side of its three other
// neighbours: the heavy atoms give the asked chirality, the four points
// together the other one. The minimiser leaves such a pyramid inverted
// when a mend has carried the heavy atoms through and the hydrogen stayed
// behind; every reader that counts the hydrogen sees the mirror centre.
bool hydrogenFolded(const StereoCentre& c) {
  if (!centreHydrogen(c)) return false;
  V3 p[4];
  for (int i = 0; i < 4; i++) p[i] = at(c.order[static_cast<size_t>(i)]);
  const int all = sign(dot(p[1] - p[0], cross(p[2] - p[0], p[3] - p[0])));
  return all != orderSign(c.atom, c.order);
}

// Puts the hydrogen of a centre opposite its three other neighbours, at
// its present distance.
void unfoldHydrogen(const StereoCentre& c) {
  S_AT* h = centreHydrogen(c);
  const V3 x = at(c.atom);
  V3 away;
  for (S_AT* n : c.order)
    if (n != h) away = away + (-1.0) * unit(at(n) - x);
  const V3 d = at(h) - x;
  put(h, x + std::sqrt(dot(d, d)) * unit(away));
}

}  // namespace smilesstereo

bool centreRight(const StereoCentre& c) {
  return orderSign(c.atom, c.order) == (c.mark == 1 ? -1 : 1) && !smilesstereo::hydrogenFolded(c);
}

bool bondRight(const StereoBond& b) {
  using namespace smilesstereo;
  const V3 d = unit(at(b.y) - at(b.x));
  V3 u = at(b.nx) - at(b.x), w = at(b.ny) - at(b.y);
  u = u + (-dot(u, d)) * d;
  w = w + (-dot(w, d)) * d;
  return (dot(u, w) < 0) == b.trans;
}

void marksInBondOrder(const StereoAsked& asked) {
  using namespace smilesstereo;
  for (const StereoCentre& c : asked.centres) {
    const std::vector<S_AT*> list = listOrder<S_AT*>(c.atom);
    bool at1 = c.mark == 1;
    if (list.size() == 4 && oddPermutation(c.order, list)) at1 = !at1;
    c.atom->stereo = (c.atom->stereo & ~3u) | kEven | (at1 ? 1u : 2u);
  }
}

int markInOrder(const S_AT* atom, const std::vector<const S_AT*>& written) {
  using namespace smilesstereo;
  const int mark = static_cast<int>(atom->stereo & 3u);
  if (mark != 1 && mark != 2) return 0;
  const std::vector<const S_AT*>& order = written;
  const std::vector<const S_AT*> list = listOrder<const S_AT*>(atom);
  const bool at1 = volumeSign(atom->stereo) < 0;
  if (order.size() != 4 || list.size() != 4) return mark;
  return at1 != oddPermutation(order, list) ? 1 : 2;
}

int wrongStereo(const StereoAsked& asked) {
  int n = 0;
  for (const StereoCentre& c : asked.centres) n += !centreRight(c);
  for (const StereoBond& b : asked.bonds) n += !bondRight(b);
  return n;
}

int mendStereo(S_OB* ob, const StereoAsked& asked, bool mirror, bool rigid) {
  using namespace smilesstereo;
  int n = 0;
  // Centres that come out wrong together (the bridgeheads of a bicycle)
  // cannot be mended one by one: when most are wrong, or when mending one
  // by one gets nowhere, the mirror image is mended instead.
  size_t wrong = 0;
  for (const StereoCentre& c : asked.centres) wrong += !centreRight(c);
  if (mirror || 2 * wrong > asked.centres.size()) {
    for (S_AT* a = obFirstAtom(ob); a; a = a->next) a->x = -a->x;
    n++;
  }
  for (const StereoBond& b : asked.bonds)
    if (!bondRight(b) && mendBond(b, rigid)) n++;
  for (const StereoCentre& c : asked.centres) {
    if (centreRight(c)) continue;
    if (orderSign(c.atom, c.order) == (c.mark == 1 ? -1 : 1)) unfoldHydrogen(c), n++;
    else if (mendCentre(c, rigid)) n++;
  }
  return n;
}
