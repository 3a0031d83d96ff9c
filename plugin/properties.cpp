// The viewer's property table: names, the exact name lookup, the reads of
// the page and the writes that the element's attributes and the page make.

#include "plugin/properties.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "base/values/kivcolor.h"
#include "base/values/kivvariant.h"
#include "engine/io/write/colorlookup.h"
#include "engine/shell/interp/interp_pending.h"  // for compileLists
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/vars/vkvars.h"
#include "graphics/render/glsetup.h"
#include "plugin/instance.h"
#include "plugin/scriptable_services.h"

// Answers property reads and writes by index, moving values between KivVariant and the viewer's
// own fields or the shell's settings. A name becomes an index by its position in this table, so
// the table must keep the order of the PROP_ constants. Code that goes through sh does so between
// lock(true) and unlock(true). Where a write also redraws, it does so only if haveGL() holds, so a
// property can be set while there is no GL view.
const char* const VekPluginInterface::PropNames[] = {
    "rockView",   "antialiasView",      "graphicsQuality", "currentSlide",  "nofSlides",
    "pluginVersion", "scripts",         "autoOpenFileDialog", "bgcolor",    "projectFile",
    "projectData", "slideButtonScale",  "onDisplayChange", "onLoad",        nullptr};

// The scan ends at the table's closing null, so a table without one would be read past its end. A
// null name arrives when the page uses an integer identifier; the -1 then falls to the default
// case of the switches.
int arrayIndex(const char* const* table, const char* name) {
  if (!name) return -1;
  for (int i = 0; table[i]; ++i)
    if (std::strcmp(table[i], name) == 0) return i;
  return -1;
}

int VekPluginInterface::propIndex(const char* name) { return arrayIndex(PropNames, name); }

namespace {

// The real setting of that name in the current shell, or null.
S_VADB* realSetting(const char* name) {
  int type = WD_UNKNOWN;
  void* record = fnimnaValue(name, &type);
  // The kind is tested before the cast, since only a real setting has an S_VADB record; a setting
  // of another kind counts as absent.
  return type == WD_REAL ? static_cast<S_VADB*>(record) : nullptr;
}

int32_t intOf(const KivVariant& value) { return static_cast<int32_t>(value.toInt()); }

// Rounds to the nearest step: 0.5 gives 127.5 + 0.5 = 128, and 1.0 gives floor(255.5) = 255. The
// mask keeps the result inside its byte when the channels are joined.
unsigned int channel(float x) { return static_cast<unsigned int>(std::floor(x * 255 + 0.5)) & 0xFF; }

}  // namespace

unsigned int VekPluginInterface::backgroundRgba() {
  // Opaque black stands when there is no shell to ask; it packs to 0xFF000000, alpha in the top
  // byte, then red, green and blue.
  float rgba[4] = {0, 0, 0, 1};
  lock(true);
  if (sh && sh->ext) gfBackgroundColor(rgba);
  unlock(true);
  unsigned int packed = channel(rgba[3]) << 24 | channel(rgba[0]) << 16 | channel(rgba[1]) << 8 |
                        channel(rgba[2]);
  return packed == KivColor::Unknown ? 0 : packed;
}

KivVariant VekPluginInterface::getProperty(int index) {
  switch (index) {
    case PROP_rockView: return KivVariant(shell && shell->rocking != 0);
    case PROP_antialiasView: return KivVariant(antialias > 0);
    case PROP_graphicsQuality: return KivVariant(static_cast<int>(graphicsQuality));
    case PROP_currentSlide: return KivVariant(static_cast<int>(currentSlide));
    case PROP_nofSlides: return KivVariant(static_cast<int>(nofSlides));
    case PROP_pluginVersion: return KivVariant(116);
    case PROP_autoOpenFileDialog: return KivVariant(autoOpenFileDialog);
    case PROP_bgcolor: return KivVariant::inlineValue(KV_Color, backgroundRgba());
    case PROP_projectFile: return KivVariant(pageProjectName);
    case PROP_slideButtonScale: {
      lock(true);
      S_VADB* scale = sh ? realSetting("GRAPHICS.slideButtonScale") : nullptr;
      // The number is copied out while the lock is held, because the record belongs to the shell.
      // A missing setting reads as 0, and a factor of 0.255 is reported as 26 percent.
      double value = scale ? scale->value : 0;
      unlock(true);
      return KivVariant(static_cast<int>(std::ceil(100 * value)));
    }
    case PROP_onDisplayChange: return KivVariant(onDisplayChangeScript);
    case PROP_onLoad: return KivVariant(onLoadScript);
    default:  // scripts, projectData and unknown names
      return KivVariant();
  }
}

// True means that the property can be written, even when the value itself is ignored, as with an
// unknown colour; false is kept for read-only and unknown properties.
bool VekPluginInterface::setProperty(int index, const KivVariant& value) {
  switch (index) {
    case PROP_rockView:
      if (shell) shell->rocking = value.toBool() ? 1 : 0;
      updateTimer();
      return true;
    case PROP_antialiasView:
      antialias = value.toBool() ? 1 : 0;
      if (haveGL()) redrawGL(false, 0);
      return true;
    case PROP_graphicsQuality:
      graphicsQuality = intOf(value);
      // Without a GL view the number is only stored; runMarked copies it into the shell before the
      // next script. Recompiling needs this viewer's context, hence the switch first, and the
      // redraw is the variant for a caller that already holds the lock.
      if (haveGL()) {
        lock(true);
        switchContext();
        compileLists(0xF7FFF, 0);
        redrawControlNoLock(false, 0);
        unlock(true);
      }
      return true;
    case PROP_currentSlide:
      currentSlide = intOf(value);
      viewDirty = true;
      if (haveGL()) updateView();
      return true;
    case PROP_autoOpenFileDialog:
      autoOpenFileDialog = value.toBool();
      return true;
    case PROP_bgcolor: {
      KivColor color = KivColor::fromString(value.toString());
      if (color.isUnknown()) return true;  // no colour: nothing changes
      const double rgb[3] = {color.red() / 255.0, color.green() / 255.0, color.blue() / 255.0};
      lock(true);
      switchContext();
      if (sh) vkSetBackgroundColor(vkfnkr3(rgb));
      // Without a GL view the colour is also kept for the element, as fractions of 1: channels
      // 255, 128, 0 become 1.0, about 0.502 and 0.0.
      if (!haveGL()) std::copy(rgb, rgb + 3, elementBackground);
      if (haveGL()) redrawControlNoLock(false, 0);
      unlock(true);
      return true;
    }
    case PROP_projectFile:
      loadProject(value.toString());
      return true;
    case PROP_projectData:
      projectData = value.toString();
      // The bytes are already here, so no download is pending, and projectRead is cleared to mark
      // them as unread. All flags are set before updateProject runs; without a GL view they simply
      // stay set.
      downloading = false;
      runStartup = true;
      autoOpenFileDialog = false;
      projectRead = false;
      notReady = false;
      viewDirty = true;
      if (haveGL()) {
        lock(true);
        updateProject();
        redrawControlNoLock(false, 0);
        switchContext();
        unlock(true);
      }
      return true;
    case PROP_slideButtonScale: {
      int32_t percent = intOf(value);
      // Percentages up to 9 are dropped without an error, so the smallest factor that can be
      // stored is 0.1, from 10.
      if (percent <= 9) return true;
      lock(true);
      switchContext();
      if (S_VADB* scale = realSetting("GRAPHICS.slideButtonScale")) scale->value = percent / 100.0;
      if (haveGL()) redrawGL(false, 0);
      unlock(true);
      return true;
    }
    case PROP_onDisplayChange:
      onDisplayChangeScript = value.toString();
      return true;
    case PROP_onLoad:
      onLoadScript = value.toString();
      return true;
    default:  // nofSlides, pluginVersion, scripts and unknown names
      return false;
  }
}
