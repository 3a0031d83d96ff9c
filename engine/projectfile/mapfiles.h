// Map and structure-factor files for crystallographic programs: maps as
// the binary image of recmap.h or as X-PLOR map text, tables of
// structure factors as X-PLOR reflection lines ("INDE h k l name value").
// Both writers take their arguments from the current command's words.
#ifndef VKB_ENGINE_PROJECTFILE_MAPFILES_H
#define VKB_ENGINE_PROJECTFILE_MAPFILES_H

#include <cstdio>  // for FILE

struct S_VAMP;

// Writes map, then every map word of the command, each to the command's
// next string or its own name without "m_" (".map" added without an
// extension); with no map at all every map of the shell. text: X-PLOR
// text, else the binary image. A file that cannot be opened is skipped.
// 1, or 0 after "[2847] maps not loaded/created".
int wrMap(S_VAMP* map, int text);
// The X-PLOR text of the first layer of map.
void wrXplorMap(FILE* f, const S_VAMP* map);

// Writes the command's table (its h, k and l columns, then its other
// integer and real columns, or the command's arrays in their order) to the
// command's next string or the table's name with ".hkl". 1, or 0 after a
// message.
int wrFactor();

#endif
