// Least forms of what centring asks of the display state until the display
// words of maps and graphics objects exist: whether anything is shown, and
// the box contributions of maps and graphics objects.
#ifndef VKB_GRAPHICS_CENTER_SERVICES_H
#define VKB_GRAPHICS_CENTER_SERVICES_H

struct S_VAGROB;

// True when no atom and no residue has a non-zero display word.
bool isEmptyScreen();
// Extend the graphic-size box by a shown graphics object (view aligned:
// the Static forms). Graphics objects carry no display words yet, so none
// is shown and nothing is added. Maps: graphics/dsmap.h.
void ctGrob(S_VAGROB* grob);
void ctGrobStatic(S_VAGROB* grob);
void ctGrobs(unsigned long long flags);

#endif
