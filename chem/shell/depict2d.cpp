// 2D depiction runs over chemical arrays, the ring-system templates of the
// depiction and the placing of 3D objects on coordinate templates.
//
// The templates are shared by all shells of a process (they are the
// installation's data, the same for every page): they are read once, at
// the first shell start that finds the file, and not again, so that a
// process starting many shells does not pile up copies of them.
#include "chem/shell/depict2d.h"

#include <cmath>
#include <climits>
#include <cstdio>
#include <string>
#include <vector>

#include "base/io/kivfd.h"
#include "base/values/gvector.h"
#include "base/values/kivstring.h"
#include "chem/model/chemdata.h"
#include "chem/model/chemical.h"
#include "chem/depict/ringspattern.h"
#include "chem/shell/chemfromatoms.h"
#include "engine/objects/build/mkhydrogens.h"
#include "engine/objects/commands/geommove.h"  // geommove::redraw
#include "engine/objects/model/objtree.h"
#include "engine/objects/model/selslots.h"     // slotBit
#include "engine/shell/interp/nametable.h"     // settingOn, settingText
#include "engine/shell/interp/pagegate.h"      // PageOwnDataRead
#include "engine/shell/vars/vkvars.h"
#include "engine/util/rdots.h"

namespace depict2d_cpp {

const char kTemplateFile[] = "depict_template.sdf";
const char kTitle[] = "Calculating 2D coordinates";
const double kBondLength = 1.4;    // the depiction bond length
const double kTiny = 2.220446049250313e-15;
const double kFlatCentre = 0.2;    // |triple product| below this: a planar centre
const unsigned kPlaceOptions = 0x60624;  // available atoms, superimposed, template coordinates
const int kStereoSlot = 30;        // scratch slot: atoms whose hydrogens are re-placed

void process(ChemicalData* c, double window, long flags) {
  if (flags & M2D_KEEP_HYDROGENS)
    c->flags |= CH_KEEP_HYDROGENS;
  else
    c->flags &= ~CH_KEEP_HYDROGENS;
  if (!(flags & M2D_ROTATE_ONLY)) c->convertTo2D(true, false);
  c->rotateToBestFit(100 * window, 100);
}

struct Vec {
  double x, y, z;
};

Vec minus(const S_KIV_AT& a, const S_KIV_AT& b) { return {a.x - b.x, a.y - b.y, double(a.z) - b.z}; }

Vec unit(Vec v) {
  double d = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
  if (d <= kTiny) return v;
  return {v.x / d, v.y / d, v.z / d};
}

double triple(Vec a, Vec b, Vec c) {
  return (a.y * b.z - a.z * b.y) * c.x + (a.z * b.x - a.x * b.z) * c.y + (a.x * b.y - a.y * b.x) * c.z;
}

int heavyNeighbours(const S_KIV_AT& a, std::vector<S_KIV_AT*>* out) {
  int n = 0;
  for (int k = 0; k < a.nNbr; ++k) {
    S_KIV_AT* b = a.nbr[k];
    if (!b || b->element() == 1) continue;
    if (out) out->push_back(b);
    n++;
  }
  return n;
}

// A free terminal atom on a tetrahedral carbon goes 1.4 away from it,
// opposite the carbon's other three heavy neighbours; on a nearly planar
// centre it stays.
void fixTerminal(S_KIV_AT& a) {
  std::vector<S_KIV_AT*> mine;
  if (heavyNeighbours(a, &mine) != 1) return;
  S_KIV_AT& c = *mine[0];
  std::vector<S_KIV_AT*> around;
  if (c.element() != 6 || heavyNeighbours(c, &around) != 4) return;
  std::vector<S_KIV_AT*> other;
  for (S_KIV_AT* b : around)
    if (b != &a) other.push_back(b);
  if (other.size() != 3) return;
  const S_KIV_AT &p = *other[0], &q = *other[1], &r = *other[2];
  Vec cp = unit(minus(p, c)), cq = unit(minus(q, c)), cr = unit(minus(r, c));
  if (std::fabs(triple(cp, cq, cr)) < kFlatCentre) return;
  Vec centroid = {(p.x + q.x + double(r.x)) / 3, (p.y + q.y + double(r.y)) / 3, (p.z + q.z + double(r.z)) / 3};
  Vec away = unit({c.x - centroid.x, c.y - centroid.y, c.z - centroid.z});
  bool onCentroid = std::sqrt(away.x * away.x + away.y * away.y + away.z * away.z) <= kTiny;
  double f = onCentroid ? 0 : kBondLength;
  a.x = float(c.x + f * away.x);
  a.y = float(c.y + f * away.y);
  a.z = float(c.z + f * away.z);
}

bool hasOneChiralityMark(const S_KIV_AT& a) {
  bool s = (a.flags & AT_CHIR_S) != 0, r = (a.flags & AT_CHIR_R) != 0;
  return s != r;
}

}  // namespace depict2d_cpp

using namespace depict2d_cpp;

GVector<RingsPattern> RingTemplates;

void initRingTemplates() {
  GVector<RingsPattern>& list = RingTemplates;
  if (list.size() > 0) return;
  const char* home = settingText("s_vekhome");
  if (!home) return;
  std::string path = std::string(home) + "/" + kTemplateFile;
  // The installation's own data under a name fixed here, never a page's path.
  PageOwnDataRead own;
  if (!pageMayReadQuietly(path.c_str())) return;
  KivIn in(path.c_str(), 0, true);
  if (!in.isOpen()) return;
  GVector<Chemical> read;
  if (!Chemical::readSDF(in, read, nullptr, nullptr)) return;
  for (int i = 0; i < read.size(); ++i) {
    Chemical c = read[i];
    if (c.isNull()) continue;
    c->setBondLength(kBondLength);
    list.append(RingsPattern(c));
  }
}

int chemical_make2D(void** chemicals, int n, const S_VAIIAY* rows, double widthToHeight, long flags) {
  if (!chemicals || n < 0) n = 0;
  bool info = settingOn("l_info");
  int processed = 0;
  if (rows) {
    int count = rows->pt ? rows->size : 0;
    if (info) rdots(kTitle, count);
    for (int k = 0; k < count; ++k) {
      long long row = rows->pt[k];
      ChemicalData* c = row >= 1 && row <= n ? static_cast<ChemicalData*>(chemicals[row - 1]) : nullptr;
      if (c) {
        process(c, widthToHeight, flags);
        processed++;
      }
      if (info && (k + 1) % 10 == 0 && rdots(".", k + 1)) break;
    }
  } else {
    // rdots prints nothing while l_info is off, so no title is left open.
    rdots(kTitle, n / 10);
    for (int i = 0; i < n; ++i) {
      ChemicalData* c = static_cast<ChemicalData*>(chemicals[i]);
      if (c) {
        process(c, widthToHeight, flags);
        processed++;
      }
      if (info && i % 10 == 0 && rdots(".", i / 10)) break;
    }
  }
  if (info) rdots("Done\n", -1);
  return processed;
}

int applyTemplates(S_OB_* object, const GVector<Chemical>& templates, long, KivString* applied) {
  KivString text;
  int count = 0;
  S_ATLI atoms;
  std::vector<int> map;
  Chemical chem = object ? chemical_from_as_li(1u, object, nullptr, &map, false, HM_REMOVE, &atoms, CF_NOSORT,
                                               nullptr, nullptr)
                         : Chemical();
  ChemicalData* c = chem.data();
  if (c && c->nAtoms() > 0) {
    c->setBondLength(kBondLength);
    for (int i = 0; i < c->nAtoms(); ++i) c->atom(i).flags |= AT_AVAILABLE;
    for (int t = 0; t < templates.size(); ++t) {
      ChemicalData* pattern = templates[t].data();
      if (!pattern || pattern->nAtoms() == 0) continue;
      // Matched atoms lose the free flag, so each round finds another
      // occurrence or none: the repetition ends.
      while (c->match(AT_MARKED, pattern, kPlaceOptions, nullptr, nullptr) > 0) {
        int placed = 0;
        for (int i = 0; i < c->nAtoms(); ++i) {
          S_KIV_AT& a = c->atom(i);
          if (!(a.flags & AT_MARKED) || !(a.flags & AT_AVAILABLE)) continue;
          a.flags &= ~AT_AVAILABLE;
          placed++;
        }
        if (!text.isEmpty()) text += ",";
        text += KivString::number(t + 1);
        count++;
        if (!placed) break;  // a match on no free atom would repeat for ever
      }
    }
  }
  if (count) {
    for (int i = 0; i < c->nAtoms(); ++i)
      if (c->atom(i).flags & AT_AVAILABLE) fixTerminal(c->atom(i));
    const uint32_t stereo = slotBit(kStereoSlot);
    for (int i = 0; i < c->nAtoms() && i < int(map.size()); ++i) {
      int k = map[size_t(i)];
      if (k < 0 || k >= int(atoms.size())) continue;
      S_AT* at = atoms[size_t(k)];
      const S_KIV_AT& a = c->atom(i);
      at->x = a.x;
      at->y = a.y;
      at->z = a.z;
      if (hasOneChiralityMark(a))
        at->selMask &= ~stereo;
      else
        at->selMask |= stereo;
    }
    int built = 0;
    mkHydrogens(object, kStereoSlot, &built, -1, INT_MIN);
  }
  geommove::redraw();
  if (applied) *applied = text;
  return count;
}
