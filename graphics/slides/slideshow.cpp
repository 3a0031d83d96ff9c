// Slide shows and the current slide: the current slide parray of each sort,
// the current-slide flag, lookups, insertion into the standard slide
// table, running and stepping a show with the running state of the shell
// (GF_WINDOW_DATA_EXT), and the listing of a shell's slides.
#include "graphics/slides/slideshow.h"

#include <cstring>
#include <set>
#include <string>

#include "base/values/kivstringrep.h"
#include "engine/shell/interp/gfstate.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/scratch.h"
#include "engine/shell/interp/shellnames.h"
#include "engine/shell/interp/tablecols.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/vars/vkvars.h"
#include "engine/util/vkalloc.h"
#include "graphics/slides/slide.h"
#include "tables/shell/pitem.h"
#include "tables/shell/vektable.h"

// The capture of the display into a new slide (graphics' snapshot family).
extern "C" VekView* slide_create_snapshot(int withPreview);

namespace slideshow {

// The items are void pointers, and itemKind alone tells that they may be cast to VekView. Null is
// accepted and gives false.
bool isSlideParray(const S_VAPTAY* p) { return p && p->itemKind == PT_SLIDE; }

// Takes any index and returns null outside the range, so the -1 of slideshow_current_slide can be
// passed straight in. A slot inside the range may also be null, hence the tests in the callers.
VekView* item(const S_VAPTAY* p, int i) {
  return p && p->pt && i >= 0 && i < p->size ? static_cast<VekView*>(p->pt[i]) : nullptr;
}

// Calls f on every user parray of the shell that holds slides, in store
// order; f returning true stops the walk.
template <class F>
void eachSlideParray(S_VKSHELL_* shell, F f) {
  if (!shell || !shell->vaptay) return;
  // Starts behind the system parrays, which come first in the store.
  for (int i = shell->nSysParrays; i < shell->nParrays; i++)
    if (isSlideParray(&shell->vaptay[i]) && f(&shell->vaptay[i])) return;
}

bool layoutBit(const S_VAPTAY* p) { return (p->flags & SLIDE_PARRAY_LAYOUTS) != 0; }

// Null without a shell or without its window record; callers have to test it before use.
GF_WINDOW_DATA_EXT* state() { return sh ? sh->ext : nullptr; }

// The parray record of the table column holding slides, or null.
S_VAPTAY* slideColumn(const S_VATB* table, int column) {
  if (!table || column < 0 || column >= table->nCol || !table->tb) return nullptr;
  // Columns of other types share the tb array, so the type has to be known before the cast.
  if (table->tbty[column] != WD_PARRAYCONST) return nullptr;
  S_VAPTAY* p = static_cast<S_VAPTAY*>(table->tb[column]);
  return isSlideParray(p) ? p : nullptr;
}

// Flags the target slide and shows it.
int showTarget(S_VAPTAY* p, int target, unsigned int mask, const char* transition) {
  VekView* s = item(p, target);
  if (!s) return 0;
  // The flag is set before the display and stays if the display fails, so the next step counts
  // from this slide. On success slide_make_current clears the others and sets it again.
  s->flags |= SLIDE_CURRENT;
  return slide_display(s, mask, transition) ? 1 : 0;
}

}  // namespace slideshow

using namespace slideshow;

// ---- current parray and current slide

S_VAPTAY* slideshow_find_current_parray(bool layouts) {
  S_VAPTAY* found = nullptr;
  eachSlideParray(sh, [&](S_VAPTAY* p) {
    // The layout bit must match too, as slide shows and layout sets each have a current parray of
    // their own.
    if ((p->flags & SLIDE_PARRAY_CURRENT) && layoutBit(p) == layouts) found = p;
    return found != nullptr;
  });
  return found;
}

S_VAPTAY* slideshow_find_current() { return slideshow_find_current_parray(false); }

// A null p clears the flag on the parrays without the layout bit and sets it nowhere.
int slideshow_make_current(S_VAPTAY* p) {
  const bool layouts = p && layoutBit(p);
  eachSlideParray(sh, [&](S_VAPTAY* q) {
    // Parrays with SLIDE_PARRAY_OWN, and those of the other sort, keep their flag.
    if (!(q->flags & SLIDE_PARRAY_OWN) && layoutBit(q) == layouts) q->flags &= ~SLIDE_PARRAY_CURRENT;
    return false;
  });
  if (p) p->flags |= SLIDE_PARRAY_CURRENT;
  return 1;
}

int slideshow_current_slide(S_VAPTAY* p) {
  if (!p || p->size <= 0) return -1;
  int current = -1;
  for (int i = 0; i < p->size; i++) {
    VekView* s = item(p, i);
    if (s && (s->flags & SLIDE_CURRENT)) current = i;
  }
  return current;
}

// Sweeps over all the slide parrays rather than just the one holding s, because currentVekSlide
// looks for the current slide across the whole shell.
int slide_make_current(VekView* s) {
  if (!s) return 0;
  eachSlideParray(sh, [&](S_VAPTAY* p) {
    if (p->flags & SLIDE_PARRAY_OWN) return false;
    for (int i = 0; i < p->size; i++)
      if (VekView* v = item(p, i)) v->flags &= ~SLIDE_CURRENT;
    return false;
  });
  // Has to follow the sweep, which clears the flag of s as well.
  s->flags |= SLIDE_CURRENT;
  return 1;
}

bool slide_display(VekView* slide, unsigned int mask, const char* transition) {
  if (!slide) return false;
  if (!settingOn("SLIDE.layoutRestore")) mask &= ~0x100000u;
  // A failed display returns before the flags are touched, so the former current slide stays
  // current.
  if (!slide->display(mask, transition)) return false;
  return slide_make_current(slide) != 0;
}

// The position is 0-based and runs through all slide parrays in store order, empty slots included:
// the second slide of a parray that follows one of four items is at 5. It is not written when no
// slide is current.
VekView* VekView::currentVekSlide(int* position) {
  VekView* found = nullptr;
  int before = 0;
  eachSlideParray(sh, [&](S_VAPTAY* p) {
    for (int i = 0; i < p->size && !found; i++) {
      VekView* s = item(p, i);
      if (s && (s->flags & SLIDE_CURRENT)) found = s;
      else before++;
    }
    return found != nullptr;
  });
  if (found && position) *position = before;
  return found;
}

// ---- lookups

int slideshow_find_slide(S_VAPTAY* p, const KivString& name) {
  // An empty name matches nothing, not even a slide without a name.
  if (!p || name.isEmpty()) return -1;
  for (int i = 0; i < p->size; i++) {
    VekView* s = item(p, i);
    if (s && s->texts.size() > VekView::TextName && s->texts[VekView::TextName].equals(name)) return i;
  }
  return -1;
}

VekView* VekView::findSlideByNameOrIndex(const KivString& parray, const KivString& which,
                                         S_VAPTAY** parrayOut, int* indexOut) {
  int type = WD_UNKNOWN;
  S_VAPTAY* p = static_cast<S_VAPTAY*>(fnimnaValue(parray.c_str(), &type));
  // The type comes first in the test, because the record may be cast to a parray only after that
  // check.
  if (type != WD_PARRAY || !isSlideParray(p) || (p->flags & SLIDE_PARRAY_OWN)) return nullptr;
  bool number = false;
  int n = which.toInt(&number);
  // A number wins over a name: "2" means the second slide even if another slide is called "2".
  // Numbers count from 1, so "0" becomes -1 and is refused.
  int index = number ? n - 1 : slideshow_find_slide(p, which);
  if (index < 0 || index >= p->size) return nullptr;
  // The outputs are written once the index is known to be in range; the slide itself can still be
  // null for an empty slot.
  if (parrayOut) *parrayOut = p;
  if (indexOut) *indexOut = index;
  return item(p, index);
}

KivString VekView::stdSlideParrayName(bool layouts) {
  return KivString(layouts ? "layouts.slides" : "slideshow.slides");
}

int slide_get_viewpoint(const VekView* s, double out[37]) {
  if (!s) return 0;
  for (int i = 0; i < VekView::ViewpointSize; i++) out[i] = 0;
  const int n = s->viewpoint.size();
  if (n >= 1 && n <= VekView::ViewpointSize)
    for (int i = 0; i < n; i++) out[i] = s->viewpoint[i];
  return 1;
}

int slide_from_string() { return 0; }

// ---- the running show

bool slideshow_is_running() {
  GF_WINDOW_DATA_EXT* st = state();
  // The start snapshot doubles as the mark of a running show: slideshow_run sets it and
  // slideshow_exit clears it.
  return st && st->savedSlide;
}

bool slideshow_is_temporary() {
  GF_WINDOW_DATA_EXT* st = state();
  // An empty name stands for a show whose parray cannot be looked up again. It is also empty when
  // no show runs, so slideshow_find_running asks slideshow_is_running first.
  return !st || st->curSlideshow.isNull();
}

S_VAPTAY* slideshow_find_running() {
  if (!slideshow_is_running() || slideshow_is_temporary()) return nullptr;
  const KivString& name = state()->curSlideshow;
  S_VAPTAY* p = nullptr;
  // A name with a dot is looked up as a table and its column, one without as a parray variable.
  if (name.index('.') < 0) {
    int type = WD_UNKNOWN;
    void* record = fnimnaValue(name.c_str(), &type);
    if (type == WD_PARRAY && isSlideParray(static_cast<S_VAPTAY*>(record))) p = static_cast<S_VAPTAY*>(record);
  } else {
    int column = -1;
    int table = vkfntbelna(name.c_str(), &column);
    if (table >= 0 && table < sh->nTables) p = slideColumn(&sh->vatb[table], column);
  }
  // Once another parray of the sort has been made current the show is no longer found, although
  // its snapshot still exists.
  return p && (p->flags & SLIDE_PARRAY_CURRENT) ? p : nullptr;
}

int slideshow_make_current_default() {
  int type = WD_UNKNOWN;
  S_VATB* table = static_cast<S_VATB*>(fnimnaValue("slideshow", &type));
  // A table without a slide column is not the end: the search falls through to the plain walk.
  if (type == WD_TABLE && table) {
    if (S_VAPTAY* p = slideColumn(table, findParrayColumn(table, PT_SLIDE))) return slideshow_make_current(p);
  }
  S_VAPTAY* first = nullptr;
  eachSlideParray(sh, [&](S_VAPTAY* p) {
    if (!(p->flags & SLIDE_PARRAY_OWN)) first = p;
    return first != nullptr;
  });
  return first ? slideshow_make_current(first) : 0;
}

int slideshow_run(int backward, S_VAPTAY* p, int start) {
  if (!isSlideParray(p)) return 0;
  // Done before the size is checked, so an empty parray becomes current even though 0 is returned.
  slideshow_make_current(p);
  if (p->size <= 0) return 0;
  GF_WINDOW_DATA_EXT* st = state();
  if (!st) return 0;
  const bool back = backward == 1;
  const int last = p->size - 1;
  // Keeps what the caller passed, since start may be replaced below and the transition depends on
  // the original value.
  const int asked = start;
  if (!st->savedSlide) {
    // Taken on the first call alone; while the show runs, later calls keep this snapshot and the
    // stored name.
    VekView* snapshot = slide_create_snapshot(0);
    if (!snapshot) return 0;
    st->savedSlide.reset(snapshot);
    st->curSlideshow = isbfcm(p) ? KivString() : KivString(p->name);
    // A show that begins starts at an end and does not go on from the slide that happens to be
    // current.
    if (start == -1) start = back ? last : 0;
  }
  int current = slideshow_current_slide(p);
  if (VekView* c = item(p, current)) c->flags &= ~SLIDE_CURRENT;
  int target;
  if (start == -1) {
    // With four slides, going on from index 3 leads to 0, and going back from 0 leads to 3.
    if (current < 0) target = back ? last : 0;
    else if (back) target = current - 1 < 0 ? last : current - 1;
    else target = current + 1 > last ? 0 : current + 1;
  } else {
    for (int i = 0; i < p->size; i++)
      if (VekView* s = item(p, i)) s->flags &= ~SLIDE_CURRENT;
    // An index outside the parray shows the first slide.
    target = start < 0 || start > last ? 0 : start;
  }
  // A null transition lets the slide use the one in its own texts; going on without a given index
  // uses "move" instead.
  return showTarget(p, target, SLIDE_MASK_ALL, asked == -1 ? "move" : nullptr);
}

int slideshow_display_next(S_VAPTAY* p, int step, const char* transition) {
  if (!p) {
    if (slideshow_is_running()) {
      p = slideshow_find_running();
      // Single steps of a running show move; larger jumps keep the slide's own transition unless
      // the caller names one.
      if ((step == 1 || step == -1) && !transition) transition = "move";
    } else {
      p = slideshow_find_current();
    }
  }
  if (!p || p->size <= 0) return 0;
  const int last = p->size - 1;
  int base = slideshow_current_slide(p);
  if (VekView* b = item(p, base)) b->flags &= ~SLIDE_CURRENT;
  // Without a current slide the step counts from an end: in a parray of four, a step of 1 leads to
  // index 1 and a step of -1 to index 2.
  if (base < 0) base = step < 0 ? last : 0;
  // A step of any size stops at the ends: no wrap-around.
  long long target = static_cast<long long>(base) + step;
  // The sum is wider than int, so a huge step cannot overflow before it is clamped. With four
  // slides, index 2 plus 5 gives 7 and ends at 3.
  if (target < 0) target = 0;
  if (target > last) target = last;
  return showTarget(p, static_cast<int>(target), SLIDE_MASK_STEP, transition);
}

int slideshow_exit() {
  GF_WINDOW_DATA_EXT* st = state();
  if (!st || !st->savedSlide) return 0;
  // The snapshot is released, not shown. From here on slideshow_is_running gives false.
  st->savedSlide.reset();
  st->curSlideshow = KivString();
  slideshow_make_current_default();
  return 1;
}

// ---- listing

int listVekSlides_h(S_VKSHELL_* shell, GVector<VekView*>* out) {
  int n = 0;
  eachSlideParray(shell, [&](S_VAPTAY* p) {
    for (int i = 0; i < p->size; i++) {
      VekView* s = item(p, i);
      if (!s) continue;
      n++;
      // The list receives the pointers held by the parrays, so it must not outlive those slides.
      if (out) out->append(s);
    }
    return false;
  });
  return n;
}

// A null shell stands for the current one. The null list makes the walk count without collecting.
int VekView::countVekSlides(S_VKSHELL_* shell) { return listVekSlides_h(shell ? shell : sh, nullptr); }

GVector<VekView*> VekView::listVekSlides(S_VKSHELL_* shell) {
  GVector<VekView*> out;
  listVekSlides_h(shell ? shell : sh, &out);
  return out;
}

// ---- inserting

namespace slideshow {

// A new empty slide in p's slot index of a table column: the table's row
// insertion made the slot, its default item is replaced.
VekView* insertIntoColumn(S_VATB* table, S_VAPTAY* p, int index) {
  VekTable t(table);
  if (!t.insertRows(index, 1, false)) return nullptr;
  // The insertion may have changed the parray, so its array and size are tested after it and not
  // before.
  if (!p->pt || index >= p->size) return nullptr;
  // The default item would be lost if the slot were overwritten without freeing it.
  if (p->pt[index]) pitem_free(PT_SLIDE, p->pt[index]);
  p->pt[index] = pitem_make_default(PT_SLIDE);
  return item(p, index);
}

VekView* insertIntoParray(S_VAPTAY* p, int index) {
  // The array grows first and size is raised last, so a failure in between leaves the parray with
  // its old items and count.
  if (!NRENEW(p->pt, void*, p->size + 1)) return nullptr;
  VekView* s = static_cast<VekView*>(pitem_make_default(PT_SLIDE));
  if (!s) return nullptr;
  // Opens the gap: with size 4 and index 1, three pointers move up by one. The ranges overlap,
  // hence memmove, and an index equal to size moves nothing.
  memmove(&p->pt[index + 1], &p->pt[index], sizeof(void*) * static_cast<size_t>(p->size - index));
  p->pt[index] = s;
  p->size++;
  return s;
}

// The standard table ("slideshow" or "layouts", made unique) with its
// column "slides" holding one empty slide.
S_VAPTAY* makeSlideTable(bool layouts) {
  KivString name = getUniqueVekName(KivString(layouts ? "layouts" : "slideshow"), WD_UNKNOWN, nullptr);
  if (name.isEmpty()) return nullptr;
  VekTable t;
  t.makeInShell(name, 1, false);
  S_VATB* table = t.record();
  if (!table) return nullptr;
  S_VAPTAY* p = t.addParrayColumn(KivString("slides"), PT_SLIDE, -1);
  if (!p) return nullptr;
  if (layouts) {
    // The layout bit lets slideshow_find_current_parray(true) find this parray, and
    // SLIDE_PARRAY_OWN keeps the sweeps over ordinary slides away from it.
    p->flags |= SLIDE_PARRAY_OWN | SLIDE_PARRAY_OWN_LAYOUT | SLIDE_PARRAY_LAYOUTS;
    table->flags |= SLIDE_PARRAY_OWN_LAYOUT;
  }
  table->flags |= SLIDE_PARRAY_OWN;
  if (!p->pt || p->size < 1) {
    if (!NRENEW(p->pt, void*, 1)) return nullptr;
    // Set to null so that the test below does not free an uninitialised pointer.
    p->pt[0] = nullptr;
    p->size = 1;
  }
  if (p->pt[0]) pitem_free(PT_SLIDE, p->pt[0]);
  p->pt[0] = pitem_make_default(PT_SLIDE);
  return p->pt[0] ? p : nullptr;
}

}  // namespace slideshow

VekView* VekView::addToSlideTable(int index, bool layouts, KivString* error, S_VAPTAY** parrayOut) {
  if (parrayOut) *parrayOut = nullptr;
  S_VAPTAY* p = slideshow_find_current_parray(layouts);
  VekView* s = nullptr;
  if (p) {
    int table = vkfntb(p->name);
    // An index of -1 appends. An index equal to size is allowed for the same reason.
    if (index == -1) index = p->size;
    if (index < 0 || index > p->size) {
      if (error)
        *error = KivString::printf("[3957] index %d out of permitted range [%d,%d] in current slideshow '%s'.",
                                   index + 1, 1, p->size + 1, p->name);
      return nullptr;
    }
    // A parray that belongs to a table must grow through a row insertion, so that the other
    // columns keep the same length; a free one grows by itself.
    s = table >= 0 && table < sh->nTables ? insertIntoColumn(&sh->vatb[table], p, index)
                                          : insertIntoParray(p, index);
  } else {
    // A new table holds a single slide, so no position other than the first makes sense.
    if (index != -1 && index != 0) {
      if (error) *error = KivString::printf("[3956] no current slideshow, index %d is redundant.", index + 1);
      return nullptr;
    }
    p = makeSlideTable(layouts);
    index = 0;
    s = item(p, 0);
  }
  if (!s) return nullptr;
  // Reached only with a slide in hand, so a failed insertion leaves the current slide and parray
  // as they were.
  slide_make_current(s);
  slideshow_make_current(p);
  if (parrayOut) *parrayOut = p;
  return s;
}

KivString VekView::uniqueSlideName(S_VAPTAY* p) {
  std::set<std::string> names;
  for (int i = 0; p && i < p->size; i++) {
    VekView* s = item(p, i);
    if (s && s->texts.size() > TextName) names.insert(s->texts[TextName].c_str());
  }
  // Finds the lowest free number: with "Slide 1" and "Slide 3" taken it returns "Slide 2". A null
  // p gives "Slide 1".
  for (int n = 1;; n++) {
    KivString name = KivString::printf("Slide %d", n);
    if (!names.count(name.c_str())) return name;
  }
}
