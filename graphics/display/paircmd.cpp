// The display, colour, label and ball-grid commands of pair-distance sets,
// the sync of pairs with the display of their atoms, display planes and
// the drag of pair labels. A set shared with a slide, a table or a copy
// is detached before a change, so the change never reaches the copy.
#include "graphics/display/paircmd.h"

#include <functional>

#include "engine/forcefield/energy/colortable.h"  // geopRgbKr
#include "engine/objects/model/objtree.h"
#include "engine/objects/model/pairdist.h"
#include "engine/shell/interp/cmwords.h"
#include "engine/shell/interp/coloroptions.h"
#include "engine/shell/interp/gfstate.h"
#include "engine/shell/interp/interp_pending.h"  // compileLists, vkRedraw
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vocabulary.h"
#include "engine/shell/vars/vkvars.h"
#include "graphics/display/labelcmd.h"  // geopFontParams
#include "graphics/display/pairdraw.h"
#include "tables/shell/pitem.h"

namespace paircmd {

const unsigned int kPairLists = 0x1000;

const char kDisplaySyntax[] =
    " Syntax:\n display <dist> [ [auto] selection ] [wire dot label number ball] [i_indexOfOnePai] [<as_>] "
    "[only] \n undisplay <dist> [ [auto] selection ] [wire dot label number ball] [<as_>]\n";
const char kBallGridSyntax[] = "\n set ball grid [<pairDistArr>] [distance] [selection] <r_relStep>\n";

// The lists are compiled before the redraw, so that the redraw shows the changed pairs.
void refresh() {
  compileLists(kPairLists, 0);
  vkRedraw(1);
}

// The selection-mark filter: "selection" alone APB_SELECTED, with "auto"
// APB_SELECTED_AUTO; none, every pair.
unsigned int markFilter() {
  // The word auto has an effect only together with selection; alone it leaves the filter at 0.
  if (!gecmop(cm_selection)) return 0;
  return gecmop(cm_auto) ? APB_SELECTED_AUTO : APB_SELECTED;
}

// One shared bit is enough to pass; a pair need not carry all of marks.
bool passes(const AtomPair& p, unsigned int marks) { return marks == 0 || (p.flags & marks); }

// Every non-empty set of the variable, or of every user parray, whose type
// passes the kind filter.
void forScope(S_VAPTAY* sets, int kind, const std::function<void(VekPairDist*)>& f) {
  // The casts further down rely on the variable holding pair-distance sets, so callers test a
  // given variable with isSetVariable first.
  auto visit = [&](VekPairDist* s) {
    if (kind == 0 || s->type == kind) f(s);
  };
  if (!sets) {
    VekPairDist::forEachUserSet(visit);
    return;
  }
  for (int i = 0; sets->pt && i < sets->size; i++)
    if (sets->pt[i]) visit(static_cast<VekPairDist*>(sets->pt[i]));
}

// Each pair of the set that passes the mark filter, pairs detached once.
void forPairs(VekPairDist* s, unsigned int marks, const std::function<void(AtomPair&)>& f) {
  // The detaching comes before the loop because f writes through r(). It happens even when no pair
  // passes the filter.
  s->pairs.unlink();
  for (int i = 0; i < s->pairs.size(); i++)
    if (passes(s->pairs[i], marks)) f(s->pairs.r(i));
}

bool isSetVariable(const S_VAPTAY* p) { return p && p->itemKind == PT_LABEL3D; }

// The parray word of the command, or null.
S_VAPTAY* parrayArgument() {
  S_CMWD* w = gecmar(WD_PARRAYCONST);
  if (!w) w = gecmar(WD_PARRAY);
  return w ? static_cast<S_VAPTAY*>(w->value) : nullptr;
}

}  // namespace paircmd

int vkDisplayPairDist(S_VAPTAY* sets, int kind, bool display) {
  using namespace paircmd;
  // A null variable is let through, since it stands for every user set.
  if (sets && !isSetVariable(sets)) return 0;
  const unsigned int marks = markFilter();
  if (gecmop(cm_help)) {
    wrou("%s\n", kDisplaySyntax);
    return 1;
  }
  // The words add up: wire with label gives PD_WIRE | PD_LABEL. With none of them bits stays 0,
  // which means the pair's own.
  unsigned int bits = 0;
  if (gecmop(cm_dot)) bits |= PD_DOT;
  if (gecmop(cm_wire)) bits |= PD_WIRE;
  if (gecmop(cm_label)) bits |= PD_LABEL;
  if (gecmop(cm_number)) bits |= PD_NUMBER;
  if (gecmop(cm_ball)) bits |= PD_BALL;
  const bool only = gecmop(cm_only) != 0;
  // Without a selection the slot is -1 and the mask 0, so atoms are not tested. Slot 3 gives mask
  // 8.
  const int slot = gecmsl(-1);
  const unsigned int selMask = slot >= 0 ? 1u << slot : 0;
  const int number = gecmii(0);
  // The user counts pairs from 1 and displayPairDist from 0. Number 5 becomes index 4, and a
  // missing number becomes -1, which means all pairs.
  return displayPairDist(bits, selMask, number - 1, marks, only, sets, kind, display);
}

int displayPairDist(unsigned int bits, unsigned int selMask, int index, unsigned int marks, bool only,
                    S_VAPTAY* sets, int kind, bool display) {
  using namespace paircmd;
  if (!sh) return 0;
  // The given variable (which may be a table's column) or every user parray.
  const int count = sets ? 1 : sh->nParrays - sh->nSysParrays;
  // User parrays follow the system ones in vaptay. With 10 parrays, 4 of them system, count is 6
  // and the loop visits entries 4 to 9.
  for (int v = 0; v < count; v++) {
    S_VAPTAY* p = sets ? sets : &sh->vaptay[sh->nSysParrays + v];
    if (!isSetVariable(p)) continue;
    if (!p->pt || p->size < 1 || !p->pt[0]) return wrer("[4058] bad parray '%s'.\n", p->name);
    VekPairDist* s = static_cast<VekPairDist*>(p->pt[0]);
    if (kind == 0 || s->type == kind) {
      s->buildCache();
      const int n = s->pairs.size();
      // The index is tested against each set in turn, as sets differ in length. For a set of 4
      // pairs, index 4 is refused and reported as 5, the number the user typed; -1 gets through.
      if (index >= n) return wrer("[4057] index %d out of range.\n", index + 1);
      s->pairs.unlink();
      // A negative index runs over 0 to n - 1, while index 4 runs over pair 4 alone.
      for (int i = index < 0 ? 0 : index; i < (index < 0 ? n : index + 1); i++) {
        AtomPair& pair = s->pairs.r(i);
        if (passes(pair, marks) && pair.allAtomsSelected(selMask)) pair.updateGf(bits, display, only);
      }
    }
    // This stands outside the kind test, so it also runs for a set whose pairs were left alone.
    s->displaySyncWith_i(-1, 0);
  }
  refresh();
  return 1;
}

void pairdist_sync_display_selected(unsigned int selMask) {
  if (!sh) return;
  for (S_OB* ob = sh->firstObject; ob; ob = ob->next)
    if (ob->selMask & selMask)
      VekPairDist::forEachUserSet([&](VekPairDist* s) { s->displaySyncWith(ob, selMask); });
}

// Plane 0 is refused because word 0 is the source of the copy; planes from PAIRDIST_PLANE_WORDS up
// have no word.
void pairdist_copy_to_plane(int plane, unsigned int mask) {
  if (plane < 1 || plane >= PAIRDIST_PLANE_WORDS) return;
  VekPairDist::forEachUserSet([&](VekPairDist* s) {
    paircmd::forPairs(s, 0, [&](AtomPair& p) {
      // A pair may still have fewer plane words, so the array is grown with zeros before a word is
      // indexed.
      if (p.planeMasks.size() < PAIRDIST_PLANE_WORDS) p.planeMasks.resize(PAIRDIST_PLANE_WORDS, 0u);
      // The plane's old word is replaced, not merged: mask 0x6 with word 0 at 0x5 stores 0x4.
      p.planeMasks.r(plane) = mask & p.planeMasks[0];
    });
  });
}

// The way back from pairdist_copy_to_plane: word 0 is rebuilt from the stored planes and its
// former value is lost. With no plane bit set it becomes 0.
void pairdist_update_gf(unsigned int planes) {
  VekPairDist::forEachUserSet([&](VekPairDist* s) {
    paircmd::forPairs(s, 0, [&](AtomPair& p) {
      if (p.planeMasks.size() < PAIRDIST_PLANE_WORDS) p.planeMasks.resize(PAIRDIST_PLANE_WORDS, 0u);
      unsigned int w = 0;
      // The loop starts at 1, so bit 0 of planes is ignored. With planes 0x6, words 1 and 2
      // holding 0x1 and 0x4 give 0x5.
      for (int l = 1; l < PAIRDIST_PLANE_WORDS; l++)
        if (planes & (1u << l)) w |= p.planeMasks[l];
      p.planeMasks.r(0) = w;
    });
  });
}

int vkColorPairDist(S_VAPTAY* sets, int kind) {
  using namespace paircmd;
  if (sets && !isSetVariable(sets)) return 0;
  const unsigned int marks = markFilter();
  S_VAIIAY* colors = nullptr;
  if (!vkKrOptions(&colors, 0)) return wrer("[1145] wrong arguments in: %s", sh->workLine ? sh->workLine : "");
  const int color = colors && colors->size > 0 ? colors->pt[0] : -1;
  // Here -1 means that no colour was given; the command then succeeds without touching or
  // detaching a set.
  if (color == -1) return 1;
  forScope(sets, kind, [&](VekPairDist* s) { forPairs(s, marks, [&](AtomPair& p) { p.color = color; }); });
  refresh();
  return 1;
}

int vkSetLabelPairDist(S_VAPTAY* sets) {
  using namespace paircmd;
  if (!isSetVariable(sets)) return 0;
  const int color = geopRgbKr();
  // Unlike markFilter, this does not look at the word auto.
  const unsigned int marks = gecmop(cm_selection) ? static_cast<unsigned int>(APB_SELECTED) : 0u;
  float size = 0;
  int family = 0;
  const unsigned int style = static_cast<unsigned int>(geopFontParams(&size, &family));
  const char* text = gecmst(nullptr);
  // The font is set when the word font is present or one of its values is nonzero. Otherwise the
  // labels keep their font, so that a command giving only a text or a colour does not reset it.
  const bool font = gecmop(cm_font) || style || family || size != 0;
  forScope(sets, 0, [&](VekPairDist* s) {
    forPairs(s, marks, [&](AtomPair& p) {
      // Text, colour and font are independent; what the command leaves out stays as it is on the
      // pair.
      if (text) p.setLabelText(KivString(text));
      if (color != -1) p.setLabelKr(color);
      if (font) p.setLabelFont(family, size, style);
    });
  });
  refresh();
  return 1;
}

int vkSetBallPeriodPairDist() {
  using namespace paircmd;
  S_VAPTAY* sets = parrayArgument();
  if (sets && !isSetVariable(sets))
    return wrer("[4087] unsupported parray argument %s.%s", sets->name, kBallGridSyntax);
  const S_CMWD* w = gecmnu();
  // A missing number becomes -1 and so takes the [4085] exit before a set is changed.
  const double period = w ? w->real : -1;
  if (period < 0) return wrer("[4085] period is non-positive or is not specified. %s", kBallGridSyntax);
  if (period < 0.10000000139011612)
    return wrer("[4086] period values smaller than %.1f1 are not practical.\n", 0.10000000149011612);
  // The mark filter and the kind apply together: a pair changes only if its set has the kind and
  // it carries a wanted mark.
  const unsigned int marks = markFilter();
  const int kind = gecmAdistType();
  if (period > 1e-10)
    forScope(sets, kind, [&](VekPairDist* s) {
      forPairs(s, marks, [&](AtomPair& p) { p.ballPeriod = static_cast<float>(period); });
    });
  refresh();
  return 1;
}

// Calls with another what, a null argument or an index outside the set are ignored silently. The
// function does not call refresh itself.
void vkDragPairDist(VekPairDist* set, int index, int what, const double offset[3]) {
  if (what != 2 || !set || !offset || index < 0 || index >= set->pairs.size()) return;
  set->pairs.unlink();
  AtomPair& p = set->pairs.r(index);
  // The order matters: first make sure there is a label, then detach it, and only then take its
  // record. A record taken before the detaching could still be the one shared with a copy.
  p.demandEmptyLabel();
  p.label.unlink();
  S_STLA* r = p.label.record();
  if (!r) return;
  // The offset is added to the present position, so successive drags accumulate.
  r->x += static_cast<float>(offset[0]);
  r->y += static_cast<float>(offset[1]);
  r->z += static_cast<float>(offset[2]);
}
