// Slide references by name. A slide refers to objects, graphics objects,
// maps, tables, albums and alignments through the names of its object
// views; only a view that reports displayed counts as showing its item.
// Compression collects the unused items first and deletes each as the kind
// it was collected as: an object named like a variable must not take that
// variable with it.
#include "graphics/slides/slideref.h"

#include <cstring>

#include "base/values/kivstringvector.h"
#include "engine/objects/model/objtree.h"
#include "engine/objects/model/vekmolob.h"
#include "engine/shell/interp/gfstate.h"
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/vars/vardelete.h"
#include "engine/shell/vars/vkvars.h"
#include "graphics/display/dslists.h"
#include "graphics/render/redraw.h"
#include "graphics/slides/slide.h"
#include "graphics/slides/slideshow.h"

namespace slideref {

GVector<VekView*> allSlides() { return VekView::listVekSlides(sh); }

bool shownIn(const GVector<VekView*>& slides, const char* name) {
  KivString n(name);
  for (int i = 0; i < slides.size(); ++i)
    if (slides[i]->nameUsedInSlide(n)) return true;
  return false;
}

// What compression collected: the kind decides how the item is deleted.
enum Kind { OBJECT, GROB, MAP, TABLE };
struct Unused {
  Kind kind;
  KivString name;
};

// Deletes the variable of that name when it still is one of the word type;
// a name that no longer resolves so is skipped.
void deleteVariable(const KivString& name, int wordType) {
  int index = -1;
  if (fnimna(name.c_str(), &index) != wordType || index < 0) return;
  switch (wordType) {
    case WD_GROB: dtGrobNoRedraw(index, nullptr); break;
    case WD_TABLE: dtTable(index, 1); break;
    case WD_MAP: dtMap(index); break;
  }
}

}  // namespace slideref

bool VekView::nameUsedInSlide(const KivString& name) const {
  VkobjViewRef view;
  return objectViews.find(name, &view) && view && view->displayed();
}

bool VekView::rename(const KivString& old, const KivString& to, bool* toFree) {
  if (objectViews.find(to)) {
    if (toFree) *toFree = false;
    return false;
  }
  if (toFree) *toFree = true;
  VkobjViewRef view;
  if (!objectViews.take(old, &view)) return false;
  objectViews.add(to, view);
  return true;
}

int VekView::renameAll(const KivString& old, const KivString& to) {
  GVector<VekView*> slides = slideref::allSlides();
  for (int i = 0; i < slides.size(); ++i)
    if (slides[i]->nameUsedInSlide(old)) slides[i]->rename(old, to);
  return 1;
}

bool objectIsUsedInSlides(const char* name) {
  return name && slideref::shownIn(slideref::allSlides(), name);
}

int rename_in_slides(const char* old, const char* to) {
  return VekView::renameAll(KivString(old), KivString(to));
}

int deleteAllCompress() {
  using namespace slideref;
  GVector<VekView*> slides = allSlides();
  const bool info = settingOn("l_info");
  if (info) wrou(" Info> compressing workspace: removing all objects not used in slides \n");
  GVector<Unused> unused;
  for (S_OB* ob = sh->firstObject; ob; ob = ob->next)
    if (!(ob->flags & 0x8) && !shownIn(slides, ob->name)) unused.append({OBJECT, KivString(ob->name)});
  for (int i = sh->nGrobs - 1; sh->vagrob && i >= sh->nSysGrobs; --i) {
    const S_VAGROB& g = sh->vagrob[i];
    if (g.name[0] && !(g.flags & 0x8) && !shownIn(slides, g.name)) unused.append({GROB, KivString(g.name)});
  }
  for (int i = sh->nMaps - 1; sh->vamp && i >= sh->nSysMaps; --i) {
    const S_VAMP& m = sh->vamp[i];
    if (m.name[0] && !(m.flags & 0x8) && !shownIn(slides, m.name)) unused.append({MAP, KivString(m.name)});
  }
  for (int i = sh->nTables - 1; sh->vatb && i >= sh->nSysTables; --i) {
    const S_VATB& t = sh->vatb[i];
    if (!t.name[0] || std::strcmp(t.name, "slideshow") == 0) continue;
    if (!(t.flags & 0x8) && !shownIn(slides, t.name)) unused.append({TABLE, KivString(t.name)});
  }
  // The slides of a deleted table go with it: the list must not be used
  // past this point.
  slides = GVector<VekView*>();

  KivStringVector reported(unused.size());
  for (int i = 0; i < unused.size(); ++i) {
    const Unused& u = unused[i];
    reported.r(i) = u.name;
    switch (u.kind) {
      case GROB: deleteVariable(u.name, WD_GROB); break;
      case TABLE: deleteVariable(u.name, WD_TABLE); break;
      case MAP: deleteVariable(u.name, WD_MAP); break;
      case OBJECT:
        // Objects are not in the name table: a variable of the same name
        // stays untouched.
        for (S_OB* ob = sh->firstObject; ob; ob = ob->next) {
          if (std::strcmp(ob->name, u.name.c_str()) != 0) continue;
          reported.r(i) = KivString("a_") + u.name + KivString(".");
          dtObject(ob, 0x40000004ULL);
          break;
        }
        break;
    }
  }
  countObject();
  if (sh->graphicsActive && sh->ext) {
    sh->ext->boxOn = 0;
    compileLists(0xf7fff, 0);
    vkRedraw(1);
  }
  if (info) wrou(" Info> %d unused objects/variables deleted. %s\n", unused.size(), reported.join(",").c_str());
  return 1;
}
