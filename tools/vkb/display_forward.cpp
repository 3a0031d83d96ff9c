// The console's display entry points: the display (the graphics library
// and the GTK, OpenGL and X libraries under it) is a module beside the
// program, loaded the first time a command needs it, so a script that
// never draws neither loads nor maps it. Until then the calls the engine
// makes on every run (redraws, list compiles, fonts, slide items, label
// clean-up) are answered here, as the display answers them before it has
// started; every other entry point loads the module and calls its own.
#include <dlfcn.h>
#include <unistd.h>

#include <string>

#include "engine/shell/interp/gfstate.h"
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/vars/vkvars.h"
#include "tables/shell/pitem.h"
#include "tools/vkb/display_entries.h"

namespace display_forward {

const S_DISPLAY_TABLE* table = nullptr;
std::string failure;  // why the module could not be loaded, once it was tried

// The module's path: vkb-display.so in the folder of this program.
std::string modulePath() {
  char path[4096];
  ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
  std::string self = n > 0 ? std::string(path, static_cast<size_t>(n)) : std::string();
  return self.substr(0, self.find_last_of('/') + 1) + "vkb-display.so";
}

// The slide items' operations until the module is loaded: each loads it,
// whose own owner then replaces these, and calls that. The null entries
// are the module's null entries.
const S_PITEM_OWNER* slideOwner();

void* makeDefault() {
  const S_PITEM_OWNER* o = slideOwner();
  return o && o->makeDefault ? o->makeDefault() : nullptr;
}
void* makeCopy(const void* item) {
  const S_PITEM_OWNER* o = slideOwner();
  return o && o->makeCopy ? o->makeCopy(item) : nullptr;
}
void release(void* item) {
  const S_PITEM_OWNER* o = slideOwner();
  if (o && o->release) o->release(item);
}
int equal(const void* a, const void* b) {
  const S_PITEM_OWNER* o = slideOwner();
  return o && o->equal ? o->equal(a, b) : 0;
}
char* asBin(const void* item, unsigned int* length, int format) {
  const S_PITEM_OWNER* o = slideOwner();
  return o && o->asBin ? o->asBin(item, length, format) : nullptr;
}
void* fromBin(const char* bytes, unsigned int length, unsigned int* consumed, const char* version) {
  const S_PITEM_OWNER* o = slideOwner();
  return o && o->fromBin ? o->fromBin(bytes, length, consumed, version) : nullptr;
}
KivString toText(const void* item, unsigned long long options) {
  const S_PITEM_OWNER* o = slideOwner();
  return o && o->toText ? o->toText(item, options) : KivString();
}

const S_PITEM_OWNER kWaitingSlideOwner = {makeDefault, makeCopy, release, nullptr, nullptr, equal,
                                          nullptr, asBin, fromBin, toText};
bool slidesWaiting = false;

// The module's table, loaded on the first call; null when the module
// cannot be loaded (reported at each call), and the display then stays
// absent.
const S_DISPLAY_TABLE* display() {
  if (table) return table;
  if (failure.empty()) {
    const std::string path = modulePath();
    void* so = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);  // never closed
    void* entry = so ? dlsym(so, VKB_DISPLAY_TABLE_SYMBOL) : nullptr;
    if (entry) {
      table = reinterpret_cast<const S_DISPLAY_TABLE* (*)()>(entry)();
      if (slidesWaiting) table->installSlideItems();
      return table;
    }
    const char* why = dlerror();
    failure = path + ": " + (why ? why : "no table");
  }
  wrer("[2796] not supported in this configuration: the display could not be loaded (%s)", failure.c_str());
  return nullptr;
}

const S_PITEM_OWNER* slideOwner() {
  if (!display()) return nullptr;
  const S_PITEM_OWNER* o = pitem_owner(PT_SLIDE);
  return o && o != &kWaitingSlideOwner ? o : nullptr;
}

// The same result through the module, or a value-initialised one when it
// is missing.
template <class T>
T none() {
  return T();
}
template <>
void none<void>() {}

}  // namespace display_forward

using display_forward::display;
using display_forward::table;

// ---- answered here until the display has started

int vkRedraw(int full) {
  if (!table && !sh->graphicsActive) return 1;
  return display() ? table->vkRedraw(full) : 1;
}

int compileLists(int mask, long long options) {
  if (!table && !sh->graphicsActive) return 1;
  return display() ? table->compileLists(mask, options) : 1;
}

// Start-up installs the slide items' owner; the module's takes over when
// it is loaded.
bool installSlideItems() {
  if (table) return table->installSlideItems();
  display_forward::slidesWaiting = true;
  return pitem_set_owner(PT_SLIDE, &display_forward::kWaitingSlideOwner) == 1;
}

// A font without lists keeps its slot; the display builds it when it
// first draws with it.
int makeRasterFont(S_FONT* font, int slot) {
  if (!table && !font->valid && !sh->graphicsActive) {
    font->slot = static_cast<short>(slot);
    return 1;
  }
  return display() ? table->makeRasterFont(font, slot) : 1;
}

// Without graphic strings there is nothing to delete.
int dtAllStringLabels(unsigned long long flags) {
  if (!table && !sh->graphicsActive && (!sh->ext || sh->ext->nGraphicStrings == 0)) return 1;
  return display() ? table->dtAllStringLabels(flags) : 1;
}

int updateCurrentBackgroundImage() {
  if (!table && !sh->graphicsActive) return 1;
  return display() ? table->updateCurrentBackgroundImage() : 1;
}

// What a read leaves undisplayed: before the module is loaded no display
// command has run, so nothing is shown and no list needs rebuilding.
void undisplay(int nuslat, int varSlot, int msty, int msrety) {
  if (!table && !sh->graphicsActive) return;
  if (display()) table->undisplay(nuslat, varSlot, msty, msrety);
}

// Deleting a graphics object: before the module is loaded it has no lists,
// so only whether it is on screen is answered.
int undsGrobLi(S_VAGROB* grob, unsigned int parts, int* changed) {
  if (!table && !sh->graphicsActive) return undsGrobWithoutLists(grob, changed);
  if (display()) return table->undsGrobLi(grob, parts, changed);
  if (changed) *changed = 0;
  return 1;
}

// Deleting atoms, residues or objects, or a skin: before the module is
// loaded no skin or dot surface has been shown.
void undsSkin(int nuslat, int flags) {
  if (!table && !sh->graphicsActive) return;
  if (display()) table->undsSkin(nuslat, flags);
}

void rm_dball(const void* node, int level) {
  if (!table && !sh->graphicsActive) return;
  if (display()) table->rm_dball(node, level);
}

// Window events: none before the display has started.
int rdgfll() {
  if (!table && !sh->graphicsActive) return 0;
  return display() ? table->rdgfll() : 0;
}

// ---- loading the display

#define VKB_DISPLAY_FORWARD(type, name, parameters, arguments)                        \
  type name parameters {                                                              \
    return display() ? table->name arguments : display_forward::none<type>();         \
  }
VKB_DISPLAY_ON_USE(VKB_DISPLAY_FORWARD)
#undef VKB_DISPLAY_FORWARD
