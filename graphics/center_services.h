// Least forms of what centring asks of the display state until the display
// words of maps and graphics objects exist: whether anything is shown, and
// the box contributions of maps.
#ifndef VKB_GRAPHICS_CENTER_SERVICES_H
#define VKB_GRAPHICS_CENTER_SERVICES_H

struct S_VAMP;

// True when no atom and no residue has a non-zero display word.
bool isEmptyScreen();
// Extend the graphic-size box by a shown map (view aligned: the Static
// form). Maps carry no display words yet, so none is shown and nothing is
// added.
void ctMap(S_VAMP* map);
void ctMapStatic(S_VAMP* map);

#endif
