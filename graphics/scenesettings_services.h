// What the scene settings commands need of families not built yet: the
// alignment colour-scheme table. The least forms go when their owners land.
#ifndef VKB_GRAPHICS_SCENESETTINGS_SERVICES_H
#define VKB_GRAPHICS_SCENESETTINGS_SERVICES_H

struct S_VAAL;

// Loads the alignment colour-scheme table; false on failure (reported).
bool load_ali_colors(int options);
// The number of rows of the scheme table.
int aliColorSchemaCount();
// The index of the scheme called name, or -1.
int findAliColorSchemeByName(const S_VAAL* alignment, const char* name);

// Gives the alignment the scheme index and marks that a scheme was chosen.
int setAliColorScheme(S_VAAL* alignment, int index);

#endif
