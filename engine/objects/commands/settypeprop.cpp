// set type property: the seven grid-map weights of atom codes for the
// atomic-property ("gp") grid maps. The codes are an integer array (or one
// integer), else every heavy code when weights follow; show and list print
// the codes' records instead of changing them.
#include "engine/objects/commands/settypeprop.h"

#include <vector>

#include "engine/objects/commands/gridpotential.h"  // n_gp_maps
#include "engine/objects/model/objtree.h"
#include "engine/shell/interp/cmwords.h"
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/interp/vocabulary.h"
#include "engine/shell/vars/vkvars.h"

namespace settypeprop {

const char kSyntax[] =
    "atom type contributions to the \"gp\" property grids. Syntax:\n"
    "  set type property [only] <I_atomTypes> <R_upTo7WeightsFor7Grids>\n"
    "  set type property [only] <R_weights> # all heavy atoms\n"
    "  set type property show <I_atomTypes> # info on atom types and weights\n";

const int kWeights = 7;

// Compares record addresses, both ends included; while either end of the virtual range is null, no
// code counts as virtual. The caller must pass an index inside the table.
bool isVirtualCode(int code) {
  const S_ATCD_* c = &sh->atomCodes[code];
  return sh->firstVirtualCode && sh->lastVirtualCode && c >= sh->firstVirtualCode && c <= sh->lastVirtualCode;
}

// The real codes from 50 up, pharmacophore points 315-320 and direction
// points 322 left out.
std::vector<int> heavyCodes() {
  std::vector<int> codes;
  // Bounded by the number of loaded codes as well as by the table's capacity, so every index
  // handed to isVirtualCode has a record.
  for (int c = 50; c < sh->natcd && c < VK_ATOM_CODES; ++c)
    if (!isVirtualCode(c) && !(c >= 315 && c <= 320) && c != 322) codes.push_back(c);
  return codes;
}

// The listed codes, cut before the first one beyond the table; false after
// the error of a negative one.
bool checkedCodes(std::vector<int>* codes) {
  // Goes left to right and stops at the first code past the table: with natcd 400, the list 60,
  // 450, -3 is cut to 60 and the -3 is never reported, while 60, -3, 450 fails.
  for (size_t i = 0; i < codes->size(); ++i) {
    const int t = (*codes)[i];
    if (t < 0) return wrer(" [2624] atom type(s) %d is illegal. %s", t, kSyntax), false;
    if (t >= sh->natcd) {
      codes->resize(i);
      if (settingOn("l_warn"))
        wrwarn(" Warning> [2624] atom type(s) %d outside the range. The atom code list truncated to %d elements\n", t,
               static_cast<int>(i));
      break;
    }
  }
  return true;
}

int show(const std::vector<int>& codes) {
  for (int t : codes) {
    const S_ATCD_& c = sh->atomCodes[t];
    // Undefined records are passed over silently, so fewer lines than codes may appear.
    if (!c.defined) continue;
    wrou("%d %s [%.1f] vw=%d hb=%d hd=%d en=%d pmft=%d mmff=%d uqcd=%d sf=%.1f prop= ", t, c.name,
         static_cast<double>(c.weight), c.vdwType, c.hbondType, c.hydrationType, c.vdwTypeEcepp05, c.pmfType,
         c.mmffType, c.nameNumber, static_cast<double>(c.surface));
    for (float w : c.prop) wrou("%.1f ", static_cast<double>(w));
    wrou("\n");
  }
  return 1;
}

// Overwrites the first n weights of each code; the rest stay unless only is set. With n = 2 and
// only, prop[0] and prop[1] are set and prop[2] to prop[6] become 0. Codes ahead of a rejected one
// keep their new weights.
int setWeights(const std::vector<int>& codes, const double* w, int n, bool only) {
  for (int t : codes) {
    if (t < 1 || t >= VK_ATOM_CODES) return wrer("[2624] atom type should be within 1:%d range", VK_ATOM_CODES);
    S_ATCD_& c = sh->atomCodes[t];
    for (int j = 0; j < n; ++j) c.prop[j] = static_cast<float>(w[j]);
    if (only)
      for (int j = n; j < kWeights; ++j) c.prop[j] = 0;
  }
  if (settingOn("l_info")) {
    wrou(" Info> %d grid map weights for %d atom types set\n", n, static_cast<int>(codes.size()));
    if (!only && n < n_gp_maps()) wrou(" Info> use option 'only' to set the remaining weights for the specified types to 0.\n");
  }
  return 1;
}

}  // namespace settypeprop

int vkSetTypeProperty() {
  namespace tp = settypeprop;
  // The helpers below index this table without testing it again.
  if (!sh->atomCodes) return wrer("%s", tp::kSyntax);
  gecmop(cm_property);
  bool only = gecmop(cm_only);
  // The single | evaluates both calls, so both words are taken from the command even when the
  // first is found.
  const bool show = gecmop(cm_show) | gecmop(cm_list);
  std::vector<int> codes;
  if (S_VAIIAY* types = gecmiiay()) {
    codes.assign(types->pt, types->pt + (types->size > 0 ? types->size : 0));
  } else if (S_CMWD* one = gecmar(WD_INTCONST)) {
    // A lone integer becomes a one-element list and goes through the same checks as an array.
    codes.push_back(static_cast<int>(one->code));
  } else if (fncmar(WD_RARRAY, 0) || fncmar(WD_RARRAYCONST, 0)) {
    // The real array is only looked up here, not taken, because gecmdbay still has to fetch it as
    // the weights.
    codes = tp::heavyCodes();
    if (settingOn("l_info"))
      wrou(" Info> %d heavy atom types set for 'make grid potential \"gp\"'\n", static_cast<int>(codes.size()));
  } else {
    return wrer("%s", tp::kSyntax);
  }
  if (!tp::checkedCodes(&codes)) return 0;
  // Returns before any weights are read, so showing never changes a record.
  if (show) return tp::show(codes);
  const double one = 1.0;
  const double* w = &one;
  int n = 1;
  if (S_VADBAY* weights = gecmdbay()) {
    if (weights->size > tp::kWeights)
      return wrer("property values rarray should exceed %d elements. %s", tp::kWeights, tp::kSyntax);
    w = weights->pt, n = weights->size > 0 ? weights->size : 0;
  } else {
    // Without weights, each code gets 1 for the first map and 0 for the other six, as only is
    // forced on. An empty array differs: n is 0, so nothing changes unless only was given, which
    // clears all seven.
    only = true;
  }
  return tp::setWeights(codes, w, n, only);
}
