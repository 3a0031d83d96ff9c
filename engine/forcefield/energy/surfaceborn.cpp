// Born radii from two accessible-surface calculations: the area of each
// atom on a sphere one water radius out (S1) and on one three water radii
// out (S2), turned into a radius by a fitted expression in the two buried
// fractions. The settings the dot surface reads are set around the two
// calculations and given back on every way out.
#include <cmath>

#include "engine/forcefield/energy/energy.h"
#include "engine/forcefield/energy/vdw.h"
#include "engine/forcefield/surface/dotsurface_services.h"
#include "engine/objects/model/objtree.h"
#include "engine/objects/model/selslots.h"
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vocabulary.h"

namespace surfaceborn {

// The four settings mkSurfaceBorn changes, restored when it goes out of
// scope.
class SavedSettings {
public:
  SavedSettings()
      : ecep_(settingOn("l_ecep")),
        water_(settingReal("waterRadius", 1.4)),
        expand_(settingReal("vwExpand", 1.4)),
        depth_(settingReal("mimelDepth", 0.5)) {}
  ~SavedSettings() {
    setSettingLogical("l_ecep", ecep_);
    setSettingReal("waterRadius", water_);
    setSettingReal("vwExpand", expand_);
    setSettingReal("mimelDepth", depth_);
  }
  bool ecep() const { return ecep_; }
  double water() const { return water_; }

private:
  bool ecep_;
  double water_, expand_, depth_;
};

int typeOf(const S_AT* a) {
  const int t = a->code ? a->code->vdwType : 0;
  return t > 0 && t < sh->nvwty ? t : 0;
}

// The buried-fraction measure of one shell: area over the whole sphere,
// then stretched towards 1.
double exposure(double area, double radius) {
  const double d = area / (4 * M_PI * radius * radius);
  return d / (d + 0.05) + d;
}

}  // namespace surfaceborn

int mkSurfaceBorn(int slot1, int slot2) {
  using namespace surfaceborn;
  if (!sh) return 0;
  SavedSettings saved;
  const double c = saved.water();
  setSettingLogical("l_ecep", !saved.ecep());
  const uint32_t a = slotBit(slot1) | 1u;
  setSettingReal("vwExpand", c - 0.3);
  setSettingReal("mimelDepth", 0.3);
  if (!mkdtsf(slot1, slot2, cm_born, 0, nullptr)) return 0;
  // S1 waits in the field value of every atom that gets a radius.
  for (S_AT* at = fnNextAtom(nullptr, slot1); at; at = fnNextAtom(at, slot1))
    if ((at->selMask & a) == a && !isVirtual(at)) at->brad = at->area;
  setSettingReal("vwExpand", c);
  setSettingReal("mimelDepth", 2 * c);
  if (!mkdtsf(slot1, slot2, cm_born, 0, nullptr)) return 0;
  for (S_AT* at = fnNextAtom(nullptr, slot1); at; at = fnNextAtom(at, slot1)) {
    const int t = typeOf(at);
    if ((at->selMask & a) != a || isVirtual(at) || !t) continue;
    // The electrostatic radius when l_ecep was on; the surfaces ran with
    // it inverted, so the spheres were of this radius too.
    const double w = saved.ecep() ? sh->vwty[t].rel : sh->vwty[t].rvw;
    if (!(w > 0)) continue;  // a zero radius gives no finite Born radius
    const double d = exposure(at->brad, w + c), e = exposure(at->area, w + 3 * c);
    const double inverse =
        0.5529 * d / w + 0.5733 * e / (w + 2 * c) - 0.5142 * d * e / (w + 2 * c) + 0.08383 / w + 0.05868;
    at->brad = static_cast<float>(1 / inverse);
  }
  if (settingOn("l_info")) wrou(" Info> Born radii evaluated and stored\n Info> Use Rarray( as_ ) to see the values\n");
  return 1;
}
