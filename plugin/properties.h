// The property names of a viewer by index, as the element's attributes and
// the page's scriptable object name them, and the exact name lookup.
#ifndef VKB_PLUGIN_PROPERTIES_H
#define VKB_PLUGIN_PROPERTIES_H

enum VekProperty {
  PROP_rockView = 0,
  PROP_antialiasView = 1,
  PROP_graphicsQuality = 2,
  PROP_currentSlide = 3,
  PROP_nofSlides = 4,
  PROP_pluginVersion = 5,
  PROP_scripts = 6,
  PROP_autoOpenFileDialog = 7,
  PROP_bgcolor = 8,
  PROP_projectFile = 9,
  PROP_projectData = 10,
  PROP_slideButtonScale = 11,
  PROP_onDisplayChange = 12,
  PROP_onLoad = 13
};

// Position of name in the null-terminated table, compared exactly and
// case-sensitively; -1 when absent or when name is null.
int arrayIndex(const char* const* table, const char* name);

#endif
