// Residue points of the contact strengths: the marked atom of a residue,
// or its ideal side-chain position from the backbone n, ca and c, whose
// references carry over from residue to residue within a molecule.
#include "engine/functions/science/sidechainpos.h"

#include <cmath>
#include <cstring>

#include "engine/objects/model/objtree.h"
#include "engine/objects/model/selslots.h"

namespace sidechainpos {

// cos and sin of 34 degrees: the side-chain direction off the bisector.
const double kAlong = 0.8290375725550324;
const double kAcross = 0.5591929034707606;

void unit(double v[3]) {
  double n = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
  if (n > 0)
    for (int k = 0; k < 3; k++) v[k] /= n;
}

// The unit vector from a to b; zero when they coincide.
void towards(const S_AT* a, const S_AT* b, double v[3]) {
  v[0] = b->x - a->x;
  v[1] = b->y - a->y;
  v[2] = b->z - a->z;
  unit(v);
}

bool named(const S_AT* a, const char* name) { return std::strcmp(a->name, name) == 0; }

// The first atom bonded to ca whose name begins with n.
S_AT* bondedN(const S_AT* ca) {
  if (!ca->nb) return nullptr;
  for (S_AT** b = ca->nb; *b; b++)
    if ((*b)->name[0] == 'n') return *b;
  return nullptr;
}

void writePoint(const S_AT* n, const S_AT* ca, const S_AT* c, double length, double* p) {
  double a[3], b[3], s[3], m[3];
  towards(n, ca, a);
  towards(c, ca, b);
  for (int k = 0; k < 3; k++) s[k] = a[k] + b[k];
  unit(s);
  m[0] = a[1] * b[2] - a[2] * b[1];
  m[1] = a[2] * b[0] - a[0] * b[2];
  m[2] = a[0] * b[1] - a[1] * b[0];
  unit(m);
  const double o[3] = {ca->x, ca->y, ca->z};
  for (int k = 0; k < 3; k++) p[k] = o[k] + length * (kAlong * s[k] + kAcross * m[k]);
}

}  // namespace sidechainpos

void sideChainPoints(int slot, bool useAtom, double length, std::vector<double>* points,
                     std::vector<char>* placed) {
  namespace sc = sidechainpos;
  points->clear();
  placed->clear();
  const uint32_t bit = slotBit(slot);
  const S_ML* ml = nullptr;
  S_AT *n = nullptr, *ca = nullptr, *c = nullptr;
  for (S_RE* re = fnNextRes(nullptr, slot); re; re = fnNextRes(re, slot)) {
    if (re->ml != ml) {
      ml = re->ml;
      n = ca = c = nullptr;
    }
    double p[3] = {0, 0, 0};
    bool got = false;
    S_AT* first = residueAtoms(re);
    if (first && useAtom) {
      for (S_AT* a = first; a && a->re == re; a = a->next)
        if (a->selMask & bit) {
          ca = a;
          break;
        }
      if (ca) {
        p[0] = ca->x, p[1] = ca->y, p[2] = ca->z;
        got = true;
      }
    } else if (first) {
      for (S_AT* a = first; a && a->re == re; a = a->next) {
        if (sc::named(a, "n")) n = a;
        else if (sc::named(a, "ca")) ca = a;
        else if (sc::named(a, "c")) c = a;
      }
      if (ca && !n) n = sc::bondedN(ca);
      if (n && ca && c) {
        sc::writePoint(n, ca, c, length, p);
        got = true;
      }
    }
    points->insert(points->end(), p, p + 3);
    placed->push_back(got ? 1 : 0);
  }
}

int clSideChainPos(int slot, int useAtom, double* out, double length) {
  std::vector<double> points;
  std::vector<char> placed;
  sideChainPoints(slot, useAtom != 0, length, &points, &placed);
  for (size_t k = 0; k < placed.size(); k++)
    if (placed[k]) {
      std::memcpy(out, &points[3 * k], 3 * sizeof(double));
      out += 3;
    }
  return 1;
}
