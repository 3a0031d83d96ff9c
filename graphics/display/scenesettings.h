// The scene settings forms of the set and add commands. Each reads the
// current command's words and returns 1, or 0 after an error message.
// The set and add commands reach them through engine/shell/interp/interp_pending.h.
#ifndef VKB_GRAPHICS_DISPLAY_SCENESETTINGS_H
#define VKB_GRAPHICS_DISPLAY_SCENESETTINGS_H

#include "engine/objects/model/objtree.h"  // S_AT

int vkSetColor();           // set color [as_] {wire|stick|...} [colour]
// set color <ali> [i_scheme|s_name]: the colour scheme of an alignment.
int vkSetColorAlignment();
int vkSetTransparent();     // set transparent [off] {ribbon|skin|stick}
int vkSetAtomBallRadius();  // set atom ball <as_> <R_radii> | r_radius
int vkSetBallProp();        // set ball grid ...
int vkSetForeground();      // set foreground <s_html>|<table>|<ali>|center ...
int vkAddGrobLines();       // add wire <grob>: the edges of its triangles
// The pharmacophore colour of an atom: "red" for every atom.
int vkfnkrph4(const S_AT* atom);

#endif
