// Least forms of what the hydrogen-bond lists call in other families; each
// goes when the family named in its heading lands.
#include "graphics/pairdraw.h"

// ---- pair-distance drawing: the row of balls draws nothing yet (stands in
// until the pair-distance renderer lands)
__attribute__((weak)) void renderBondBalls(const double*, double, const double*, double, double, double, void*,
                                           int) {}
