// Least forms for the scene settings commands. The scheme table is not
// built: loading it reports that the form is not supported, so set color
// on an alignment stops there; the alignment record keeps no scheme yet.
#include "graphics/scenesettings_services.h"

#include "engine/shell/interp_pending.h"  // notSupported

__attribute__((weak)) bool load_ali_colors(int) { return notSupported(), false; }

__attribute__((weak)) int aliColorSchemaCount() { return 0; }

__attribute__((weak)) int findAliColorSchemeByName(const S_VAAL*, const char*) { return -1; }

__attribute__((weak)) int setAliColorScheme(S_VAAL*, int) { return notSupported(); }
