// Aromatic ring circles: the rings of residues shown as sticks (fixed atom
// names for phenylalanine, tyrosine and tryptophan, ring perception for the
// others), those whose bonds carry the aromatic bit marked on their atoms,
// and one torus inside each ring of five or more atoms in list 10107.
#include "graphics/render/rings.h"

#include <cmath>  // for sqrt

#include <GL/gl.h>

#include "base/values/gvector.h"
#include "chem/shell/atomrings.h"  // chemical_get_ring_atoms
#include "engine/forcefield/energy/colortable.h"
#include "engine/objects/commands/bondtype.h"  // for bondType
#include "engine/objects/model/dsbits.h"
#include "engine/objects/model/objtree.h"
#include "engine/objects/model/restype.h"
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/vkshell.h"  // for sh
#include "graphics/render/glsetup.h"  // for the settings
#include "graphics/display/dscolor.h"
#include "graphics/display/dsstate.h"
#include "graphics/render/sitelabels.h"
#include "graphics/render/solids.h"

namespace rings {

const unsigned kAromaticBit = 4;  // of a 4-bit bond code
const uint32_t kAllAtoms = 1;     // slot 0 holds every atom
const int kAminoKind = 0;

int kindOf(const S_RE* r) { return r->rety ? r->rety->classIndex : RETY_UNKNOWN_CLASS; }

typedef GVector<S_AT*> Ring;

// The ring of fixed atom names; null when one is missing.
Ring namedRing(const S_RE* r, const char* const* names) {
  Ring ring;
  for (int k = 0; k < 6; k++) {
    S_AT* a = fnredsat(r, kAllAtoms, names[k]);
    if (!a) return Ring();
    ring.append(a);
  }
  return ring;
}

// The rings among the residue's non-hydrogen atoms shown as sticks; their
// aromatic-ring marks are cleared first.
void perceive(const S_RE* r, GVector<Ring>& out) {
  Ring atoms;
  for (S_AT* a = r->firstAtom; a && a->re == r; a = a->next) {
    a->ringFlags &= ~AT_AROMATIC_RING;
    if ((a->dsw[0] & DS_STICK) && a->name[0] != 'h') atoms.append(a);
  }
  GVector<Ring> found = chemical_get_ring_atoms(atoms);
  for (const Ring& ring : found) out.append(ring);
}

void collect(const S_RE* r, GVector<Ring>& out) {
  static const char* const kPhenyl[6] = {"cg", "cd1", "ce1", "cz", "ce2", "cd2"};
  static const char* const kIndole[6] = {"cd2", "ce2", "cz2", "ch2", "cz3", "ce3"};
  const int kind = kindOf(r);
  if (kind == kAminoKind) {
    const char code = r->rety->code;
    if (code == 'F' || code == 'Y' || code == 'W') {
      Ring ring = namedRing(r, code == 'W' ? kIndole : kPhenyl);
      if (!ring.isNull()) out.append(ring);
      return;
    }
  }
  if (kind == RETY_HETERO_CLASS || hasAromatricBonds(r)) perceive(r, out);
}

// Palette record of a colour byte (the user rainbow from nkr + 128 on).
const S_KRCD& record(int c) {
  int i = c < nkr ? c : c + 128;
  return kr[i < KR_SIZE ? i : KR_SIZE - 1];
}

// One circle inside an accepted ring.
void drawCircle(const Ring& ring, double stickRadius, double hetatmZoom, int quality) {
  const int n = ring.size();
  double cx = 0, cy = 0, cz = 0;
  for (const S_AT* a : ring) cx += a->x, cy += a->y, cz += a->z;
  cx /= n, cy /= n, cz /= n;
  double rho = 0;
  for (const S_AT* a : ring) rho += std::sqrt((a->x - cx) * (a->x - cx) + (a->y - cy) * (a->y - cy) + (a->z - cz) * (a->z - cz));
  rho /= n;
  const S_AT* colourAtom = ring[n - 1];
  for (const S_AT* a : ring)
    if (a->name[0] == 'c') {
      colourAtom = a;
      break;
    }
  double stick = stickRadius;
  const S_RE* last = ring[n - 1]->re;
  if (last && kindOf(last) == RETY_HETERO_CLASS) stick *= hetatmZoom;
  const double tube = stick / 2;
  const double radius = rho * (n == 5 ? 0.6 : 0.68) - 2 * tube;
  const S_AT *p0 = ring[0], *p1 = ring[1];
  const double ax = cx - p0->x, ay = cy - p0->y, az = cz - p0->z;
  const double bx = cx - p1->x, by = cy - p1->y, bz = cz - p1->z;
  S_DBVECT_ axis{ay * bz - az * by, az * bx - ax * bz, ax * by - ay * bx};
  const int colour = colourAtom->ballColor ? colourAtom->ballColor : atkr(colourAtom);
  const S_KRCD& k = record(colour);
  const float rgba[4] = {k.r, k.g, k.b, k.a};
  glPushMatrix();
  drawTorus3d(rgba, quality, nullptr, radius, tube, S_DBVECT_{cx, cy, cz}, axis);
  glPopMatrix();
}

}  // namespace rings

bool hasAromatricBonds(const S_RE_* r) {
  const S_AT* first = r->firstAtom;
  if (!first || first->re != r) return false;
  for (const S_AT* a = first; a && a->re == r; a = a->next)
    for (int k = 0; a->nb && a->nb[k]; k++)
      if (bondNibble(a->bondCodes, k) & rings::kAromaticBit) return true;
  return false;
}

bool ringIsAromatic(const GVector<S_AT_*>& ring) {
  const int n = ring.size();
  if (ring.isNull()) return true;
  for (int i = 0; i + 1 < n; i++)
    if (!(bondType(ring[i], ring[i + 1]) & rings::kAromaticBit)) return false;
  if (n == 5)
    for (const S_AT* a : ring) {
      if (a->name[0] != 'n') continue;
      bool typed = false;  // a bond that is neither single nor aromatic-single
      for (int k = 0; a->nb && a->nb[k]; k++) {
        unsigned code = bondNibble(a->bondCodes, k);
        if (((code ? code : 1) & 3) != 1) typed = true;  // a stored 0 is single
      }
      if (!typed) return false;
    }
  for (S_AT* a : ring) a->ringFlags |= AT_AROMATIC_RING;
  return true;
}

int compileRingsList() {
  using namespace rings;
  if (glIsList(RINGS_LIST)) glDeleteLists(RINGS_LIST, 1);
  glNewList(RINGS_LIST, GL_COMPILE);
  GVector<Ring> all;
  for (S_OB* ob = sh->firstObject; ob; ob = ob->next) {
    if (!(ob->dsw[0] & DS_STICK)) continue;
    for (S_ML* ml = ob->firstMol; ml; ml = ml->next) {
      if (!(ml->dsw[0] & DS_STICK)) continue;
      for (S_RE* r = ml->firstRes; r; r = r->next) collect(r, all);
    }
  }
  const double stick = settingReal("GRAPHICS.stickRadius", 0.09);
  const double zoom = settingReal("GRAPHICS.hetatmZoom", 1.5);
  const int quality = static_cast<int>(settingInteger("GRAPHICS.quality", 5));
  int count = 0;
  for (const Ring& ring : all) {
    if (!ringIsAromatic(ring) || ring.size() <= 4) continue;
    drawCircle(ring, stick, zoom, quality);
    count++;
  }
  glEndList();
  if (count == 0) glDeleteLists(RINGS_LIST, 1);
  if (settingOn("l_bug")) wrou("%d aromatic rings\n", count);
  return count;
}
