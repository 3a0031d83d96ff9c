// What deleting a shell variable needs of the display of maps and
// graphics objects (graphics/), in least forms for programs without it:
// hiding a graphics object's display lists and hiding a map.
#ifndef VKB_ENGINE_SHELL_VARS_DISPLAY_SERVICES_H
#define VKB_ENGINE_SHELL_VARS_DISPLAY_SERVICES_H

struct S_VAGROB;
struct S_VAMP;

// Hides the parts (0: all) of a graphics object and deletes their display
// lists; *changed (may be null) tells whether the object was on screen.
// Without the display there are no lists: the least form only answers
// whether display word 0 shows the object (GROB_SHOWN) and changes
// nothing. 1, or 0 with "[1169] no grob" for null.
int undsGrobLi(S_VAGROB* grob, unsigned int parts, int* changed);
// That least form, for callers that stand in for the display before it is
// loaded.
int undsGrobWithoutLists(S_VAGROB* grob, int* changed);
// Hides a map (unds_map) and redraws. 1, or 0 when unds_map fails.
int undsMap(S_VAMP* map);

#endif
