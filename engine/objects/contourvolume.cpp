// show volume <map>: the volume above the contour level inside the index
// box, over the same five tetrahedra per grid cube as the solid contour.
#include "engine/objects/contour.h"
#include "engine/shell/messages.h"
int grVolume() { return wrer(" volume of a map is not available yet"); }
