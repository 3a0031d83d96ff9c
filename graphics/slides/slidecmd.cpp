// The slide commands. add slide inserts a captured slide into the current
// slide show (or layout set), store slide captures into the current
// slide, set slide renames an item or changes the display options in
// every slide of a slide parray, and display slide shows one slide or runs
// and steps a slide show. Page scripts reach all of them: transition
// times go through the show's own cap, and the running-show state is the
// shell's, so one viewer's show never blocks another's commands.
#include "graphics/slides/slidecmd.h"

#include <cstdio>  // for snprintf

#include "base/values/kivstring.h"
#include "engine/shell/interp/cmwords.h"
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/tablecols.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/interp/vocabulary.h"
#include "engine/shell/vars/vkvars.h"
#include "graphics/slides/slide.h"
#include "graphics/slides/slideshow.h"
#include "graphics/slides/transition.h"
#include "tables/shell/pitem.h"

namespace slidecmd {

// Printed after the set slide errors and alone when neither name nor display is given.
const char kSetSyntax[] =
    "Syntax:\n set slide <slideArr> name <s_itemname> <s_by>\n set slide <slideArr> display [add] "
    "<s_displayOptions>\n";
const char kDisplaySyntax[] =
    "\n display slide [show] [ [index=]<i_slide>| index=<s_name> | reverse ] [smooth[=<i_msec>]] [add] [view] "
    "[<s_subset>]\n   <s_subset>: \"layout,smooth,add,gf,color,labeloffs,viewpoint,graphopt,mol,grob,map,all\", "
    "e.g. \"-gf,-layout\"\n";

// The cast is unchecked: the caller must know that the parray holds slides and that i is in range.
// A slot may be null, so loops test pt[i] first.
VekView* itemAt(S_VAPTAY* p, int i) { return static_cast<VekView*>(p->pt[i]); }

// The command's head word is not counted, so a bare command gives 0, as does a missing one.
int wordsLeft() {
  int n = 0;
  for (S_CMWD* w = sh->command ? sh->command->next : nullptr; w; w = w->next) n++;
  return n;
}

// The text of a string setting, "" when it is not one.
const char* stringSetting(const char* name) {
  // The type is tested before s is read, since a variable of another type would not be an S_VAST.
  int type = 0;
  const S_VAST* s = static_cast<const S_VAST*>(fnimnaValue(name, &type));
  return type == WD_STRING && s && s->vu ? s->vu : "";
}

// The texts grow to full length on the first write, so slot must lie below TextsSize. A longer
// vector is never cut.
void setText(VekView* s, int slot, const KivString& text) {
  if (s->texts.size() < VekView::TextsSize) s->texts.resize(VekView::TextsSize);
  s->texts.r(slot) = text;
}

// The text value of the option: a string, or a bare word as in
// smooth=jump; null when the option has neither.
const char* optionWord(int code) {
  // A number such as smooth=500 is neither form and gives null, which lets vkDsSlide go on to its
  // integer branch.
  if (const char* t = geopst(code)) return t;
  S_CMWD* w = geopar(code, WD_UNKNOWN);
  return w && w->value ? static_cast<const char*>(w->value) : nullptr;
}

// A missing option gives a null string, which vkAddSlide tells apart from text that fails to
// parse.
KivString optionText(int code) {
  const char* t = optionWord(code);
  return t ? KivString(t) : KivString();
}

// The slide to show when no number is given: the one after (or before)
// the current one, wrapping around.
int nextIndex(S_VAPTAY* p, bool reverse) {
  // With 5 slides, index 4 steps to 0, and in reverse 0 steps to 4. The parray must not be empty:
  // reverse would give -1.
  int g = slideshow_current_slide(p);
  if (g < 0) return reverse ? p->size - 1 : 0;
  if (reverse) return g - 1 < 0 ? p->size - 1 : g - 1;
  return g + 1 >= p->size ? 0 : g + 1;
}

}  // namespace slidecmd

int vkAddSlide(const char* syntax) {
  using namespace slidecmd;
  const bool layout = gecmop(cm_gui) != 0;
  // Positions are typed from 1 and passed from 0; the fallback 0 becomes -1.
  const int position = gecmii(0);
  KivString error;
  S_VAPTAY* p = nullptr;
  VekView* s = VekView::addToSlideTable(position - 1, layout, &error, &p);
  if (!s) return wrer("%s %s", error.isNull() ? "" : error.c_str(), syntax);
  if (layout)
    s->saveLayoutOnly(true);
  else
    s->saveSnapshot(true);
  // The first string argument wins, then name=, then a generated name. An empty string counts as
  // no name at each step.
  KivString name;
  if (const char* t = gecmst(nullptr)) name = KivString(t);
  if (name.isEmpty()) name = optionText(cm_name);
  if (name.isEmpty()) name = VekView::uniqueSlideName(p);
  setText(s, VekView::TextName, name);
  setText(s, VekView::TextComment, optionText(cm_comment));
  // A missing option stores a null transition. Text that does not parse leaves the slot as it was,
  // and the command still succeeds.
  const KivString smooth = optionText(cm_smooth);
  TransitionEffect effect;
  if (smooth.isNull() || effect.fromString(smooth))
    setText(s, VekView::TextTransition, smooth);
  else if (settingOn("l_warn"))
    wrwarn(" Warning> error parsing transition effects.\n");
  const char* display = optionWord(cm_display);
  s->restoreMask = VekView::modifyDisplayMode(
      s->restoreMask, KivString(display ? display : stringSetting("SLIDE.defaultDisplayOptions")));
  return 1;
}

int vkStoreSlide(const char* syntax) {
  S_VAPTAY* p = slideshow_find_current();
  if (!p) return wrer("[3964] no pptay found. Not allowed. %s", syntax);
  int i = slideshow_current_slide(p);
  // With no current slide the first one is made current and then overwritten by the capture. An
  // empty show answers 0 without a message.
  if (i < 0) {
    if (p->size < 1 || !p->pt || !p->pt[0]) return 0;
    i = 0;
    slide_make_current(slidecmd::itemAt(p, 0));
  }
  slidecmd::itemAt(p, i)->saveSnapshot(true);
  return 1;
}

int vkSetSlide() {
  using namespace slidecmd;
  S_VAPTAY* p = gecmptay(PT_SLIDE);
  if (gecmop(cm_name)) {
    // The order of these two calls gives them their meaning: the first string is the old name, the
    // second the new one.
    const char* old = gecmst(nullptr);
    const char* to = gecmst(nullptr);
    if (!p) return wrer(" slide array not specified. %s", kSetSyntax);
    if (!old) return wrer(" not specified what to rename. %s", kSetSyntax);
    if (!to) return wrer(" not specified by what to rename. %s", kSetSyntax);
    // VekView::rename tests the new name first, so a slide that already has it counts as taken
    // even if it lacks the old one. A slide with neither counts in neither total. Of 5 slides, 3
    // may be renamed, 1 taken and 1 without the item: the command then ends in an error, but the 3
    // keep their new name.
    int renamed = 0, taken = 0;
    const KivString o(old), n(to);
    for (int i = 0; i < p->size; ++i) {
      if (!p->pt[i]) continue;
      bool free = true;
      if (itemAt(p, i)->rename(o, n, &free))
        ++renamed;
      else if (!free)
        ++taken;
    }
    if (settingOn("l_info")) wrou(" Info> item renamed in %d of %d slides.\n", renamed, p->size);
    if (taken) return wrer("%d of %d slides already contain an item '%s'", taken, p->size, to);
    return 1;
  }
  if (gecmop(cm_display)) {
    const bool add = gecmop(cm_add) != 0;
    const char* text = gecmst(nullptr);
    if (!p) return wrer(" slide array not specified. %s", kSetSyntax);
    if (!text) return wrer(" display options not specified. %s", kSetSyntax);
    // Without add, each slide gets this one mask built from 0. With add, the options apply to the
    // slide's own mask, so it is worked out per slide.
    const unsigned int fresh = VekView::modifyDisplayMode(0, KivString(text));
    for (int i = 0; i < p->size; ++i) {
      if (!p->pt[i]) continue;
      VekView* s = itemAt(p, i);
      s->restoreMask = add ? VekView::modifyDisplayMode(s->restoreMask, KivString(text)) : fresh;
    }
    if (settingOn("l_info")) wrou(" Info> display options in %d slides updated.\n", p->size);
    return 1;
  }
  return wrer("%s", kSetSyntax);
}

int vkDsSlide(S_VAPTAY* p, const char* prefix) {
  using namespace slidecmd;
  const KivString syntax = KivString(prefix ? prefix : "") + KivString(kDisplaySyntax);
  const bool show = gecmop(cm_show) != 0;
  // Without a parray, show decides the source. A plain display is refused while a show runs and
  // otherwise takes the current show. With show, an idle shell also takes the current one, a
  // temporary running show is ended, and any other running show is continued.
  if (!p) {
    if (!show) {
      if (slideshow_is_running())
        return wrer("[3954] operation not permitted in slideshow mode. Use slideshow commands. %s", syntax.c_str());
      p = slideshow_find_current();
    } else if (!slideshow_is_running()) {
      p = slideshow_find_current();
    } else if (slideshow_is_temporary()) {
      return slideshow_exit();
    } else {
      p = slideshow_find_running();
    }
    if (!p)
      return show ? wrer("[3953] No slideshow is running. %s", syntax.c_str())
                  : wrer("[3955] No candidate slides to show. %s", syntax.c_str());
  }
  // From here i counts from 0 and -1 means no slide was named. index=3 gives 2, and index=0 falls
  // through to the plain number.
  int i = -1;
  if (const char* name = optionWord(cm_index)) {
    i = slideshow_find_slide(p, KivString(name));
    if (i < 0) return wrer("slide '%s' not found in slideshow '%s'", name, p->name);
  } else if (int n = geopii1(cm_index, 0)) {
    i = n - 1;
  } else {
    i = gecmii(0) - 1;
  }
  // -1 must pass, as it stands for no number. With 5 slides, 5 becomes 4 and is accepted, while 6
  // becomes 5 and is refused.
  if (i < -1 || i >= p->size) return wrer("[3946] slide index out of range. %s", syntax.c_str());
  if (p->itemKind != PT_SLIDE || p->size < 1 || !p->pt) {
    if (wordsLeft()) wrer(" %s", syntax.c_str());
    return 0;
  }
  const bool reverse = gecmop(cm_reverse) != 0;
  // The show gets i unresolved, possibly -1; only the single-slide path below picks the next slide
  // itself.
  if (show) return slideshow_run(reverse ? 1 : 0, p, i);

  if (i == -1) i = nextIndex(p, reverse);
  unsigned int mask = gecmop(cm_view) ? 0x10000u : SLIDE_MASK_ALL;
  KivString transition;
  // The bare keyword is tested last, after the forms with a value: smooth=500 becomes "move=500",
  // plain smooth becomes "move".
  if (const char* t = optionWord(cm_smooth)) {
    transition = KivString(t);
  } else if (S_CMWD* w = geopar(cm_smooth, WD_INTCONST)) {
    if (w->code < 0)
      return wrer("[3961] negative transition time %d. Not allowed. %s", static_cast<int>(w->code), syntax.c_str());
    char text[32];
    std::snprintf(text, sizeof text, "move=%ld", w->code);
    transition = KivString(text);
  } else if (gecmop(cm_smooth)) {
    transition = KivString("move");
  }
  // A string that fails the test only brings a warning; it is still handed to slide_display.
  if (!transition.isNull() && settingOn("l_warn") && !TransitionEffect::testString(transition))
    wrwarn(" Warning> transition effects string parsing error.\n");
  // Set before the subset is applied, so the subset words work on a mask that already has this
  // bit.
  if (gecmop(cm_add)) mask |= 0x20000000u;
  const char* parts = gecmst("");
  mask = VekView::modifyDisplayMode(mask, KivString(parts ? parts : ""));
  if (!p->pt[i] || !slide_display(itemAt(p, i), mask, transition.isNull() ? nullptr : transition.c_str())) return 0;
  // Reached only after the slide was displayed, so a failed display does not change which parray
  // is current.
  if (!(p->flags & SLIDE_PARRAY_CURRENT)) slideshow_make_current(p);
  return 1;
}

int vkDisplaySlideForm() {
  if (S_VAPTAY* p = gecmptay(PT_SLIDE)) return vkDsSlide(p, "\n");
  if (S_CMWD* w = geopar(cm_slide, WD_PARRAYCONST)) return vkDsSlide(static_cast<S_VAPTAY*>(w->value), "\n");
  if (S_CMWD* w = geopar(cm_slide, WD_TABLECONST)) {
    const S_VATB* t = static_cast<const S_VATB*>(w->value);
    // A table without a slide column passes null, and vkDsSlide then looks for a show as if no
    // parray were given.
    int c = t ? findParrayColumn(t, PT_SLIDE) : -1;
    return vkDsSlide(c >= 0 ? static_cast<S_VAPTAY*>(t->tb[c]) : nullptr, "\n");
  }
  if (gecmop(cm_slide)) return vkDsSlide(nullptr, "\n");
  return -1;
}

int vkUndisplaySlideForm() {
  // Both words are tested before gecmop is called for either, so a command of another form is left
  // to other handlers.
  if (!fncmop(cm_slide) || !fncmop(cm_show)) return -1;
  gecmop(cm_slide);
  gecmop(cm_show);
  slideshow_exit();
  return 1;
}

// The pointer must be a VekView or null. Texts may still be short, as setText grows them only on
// the first write; the name is then a null string.
KivString slideItemName(const void* slide) {
  const VekView* v = static_cast<const VekView*>(slide);
  return v && v->texts.size() > VekView::TextName ? v->texts[VekView::TextName] : KivString();
}
