// The viewer's property table: names, the exact name lookup, and the
// writes that the element's attributes and the page make.

#include "plugin/properties.h"

#include <cstring>

#include "base/kivvariant.h"
#include "engine/shell/interp_pending.h"  // for compileLists
#include "engine/shell/nametable.h"
#include "engine/shell/vkshell.h"
#include "engine/shell/vkvars.h"
#include "engine/shell/vkwords.h"
#include "plugin/instance.h"

const char* const VekPluginInterface::PropNames[] = {
    "rockView",   "antialiasView",      "graphicsQuality", "currentSlide",  "nofSlides",
    "pluginVersion", "scripts",         "autoOpenFileDialog", "bgcolor",    "projectFile",
    "projectData", "slideButtonScale",  "onDisplayChange", "onLoad",        nullptr};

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
  return type == WD_REAL ? static_cast<S_VADB*>(record) : nullptr;
}

int32_t intOf(const KivVariant& value) { return static_cast<int32_t>(value.toInt()); }

}  // namespace

bool VekPluginInterface::setProperty(int index, const KivVariant& value) {
  switch (index) {
    case PROP_rockView:
      if (shell) shell->rocking = value.toBool() ? 1 : 0;
      updateTimer();
      return true;
    case PROP_antialiasView:
      antialias = value.toBool() ? 1 : 0;
      return true;
    case PROP_graphicsQuality:
      graphicsQuality = intOf(value);
      if (haveGL()) {
        lock(true);
        switchContext();
        compileLists(0xF7FFF, nullptr);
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
    case PROP_bgcolor:
      // The palette lookup of the background is the display's; until it
      // exists the colour text is accepted and left alone.
      return true;
    case PROP_projectFile:
      loadProject(value.toString());
      return true;
    case PROP_projectData:
      projectData = value.toString();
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
      if (percent <= 9) return true;
      lock(true);
      switchContext();
      if (S_VADB* scale = realSetting("GRAPHICS.slideButtonScale")) scale->value = percent / 100.0;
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
