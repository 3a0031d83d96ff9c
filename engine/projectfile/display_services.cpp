// What the project file needs of the display (graphics/), in weak least
// forms that the display's own replace wherever it is linked: the
// off-screen renderer of the project preview, the slide family's least
// forms, and the display services of the project reader.
#include "engine/projectfile/display_services.h"

#include <cstdlib>  // for free
#include <cstring>
#include <string>

#include "base/values/kivstring.h"
#include "engine/shell/interp/guistate.h"
#include "engine/shell/interp/interp_pending.h"  // notSupported
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/vars/vkvars.h"
#include "engine/util/vkalloc.h"

// The off-screen renderer of the capture family; replaced when the owner
// lands (graphics/), weak so that the real one wins where it is linked.
__attribute__((weak)) KivString renderGlAsPng(int, int, bool, bool) { return KivString(); }

// The slide conversion of fix version 34 lives with the slides
// (graphics/slides/slidefix.cpp), which replaces this where it is linked.
__attribute__((weak)) int fixSlidesVek_3_4() { return notSupported(); }  // engine without the display

// ---- least forms of the slide family for programs without the display: a
// kind-46 block is kept as it came. Weak, so that graphics/slides/slidebin.cpp's
// real ones win wherever the display is linked.

namespace display_services {
std::string guiBlock;  // the last kind-46 block read, kept as it came
}

__attribute__((weak)) char* guiparams_as_bin(const S_GUIPARAMS_*, int* length) {
  if (!length) return nullptr;
  const std::string& b = display_services::guiBlock;
  *length = 0;
  if (b.empty()) return nullptr;
  char* copy = static_cast<char*>(std::malloc(b.size()));
  if (!copy) return nullptr;
  std::memcpy(copy, b.data(), b.size());
  *length = static_cast<int>(b.size());
  return copy;
}

__attribute__((weak)) bool guiparams_init_from_bin(S_GUIPARAMS_*, const char* bytes, int length, int* consumed) {
  if (length <= 0 || !bytes) return false;
  display_services::guiBlock.assign(bytes, static_cast<size_t>(length));
  if (consumed) *consumed = length;
  return true;
}

__attribute__((weak)) void guiparams_free(S_GUIPARAMS_* params) {
  if (params) params->clear();
  display_services::guiBlock.clear();
}

__attribute__((weak)) bool parray_is_system_default(const char* name) {
  return name && (!std::strcmp(name, "layouts.slides") || !std::strcmp(name, "slideshow.slides") ||
                  !std::strcmp(name, "album"));
}

// The display list of one graphic string (graphics/display/strings.cpp); programs
// without the graphics library compile none.
__attribute__((weak)) int mkStringList(int) { return 1; }

// ---- the display as the project reader reaches it: the graphics library
// defines these (graphics/CMakeLists.txt names them for the linker);
// without it nothing is started or drawn.
__attribute__((weak)) int ginit() { return 0; }
__attribute__((weak)) void gf_ascend(unsigned, S_OB_*) {}
__attribute__((weak)) void undisplay(int, int, int, int) {}
__attribute__((weak)) int centerStatic(int, unsigned long long, double) { return 1; }
__attribute__((weak)) void vkFog(int) {}
__attribute__((weak)) int vkSetBackgroundColor(int) { return 1; }
__attribute__((weak)) int dsSkin(int, const S_VAIIAY*, unsigned long long) { return 1; }

// Without the display a map has no list: showing it marks its display
// word, hiding it clears the words.
__attribute__((weak)) int dsMap(S_VAMP* map, const S_VAIIAY*, const S_VADBAY*, int) {
  if (!map) return 0;
  map->dsw[0] |= 0x800;
  return 1;
}

__attribute__((weak)) int unds_map(S_VAMP* map) {
  if (!map) return 0;
  for (unsigned int& w : map->dsw) w &= ~0x800u;
  return 1;
}
