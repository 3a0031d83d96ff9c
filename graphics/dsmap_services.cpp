// Least form of the display of graphics objects that the map colouring
// calls; weak, so that the family's own wins where it is linked.
#include "graphics/dsmap_services.h"

__attribute__((weak)) int dsGrob(S_VAGROB*, int) { return 1; }
