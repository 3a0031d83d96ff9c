// The skin build's contours on the probe sphere of an improper probe
// position: the spherical triangle of its three contact points minus the
// caps of the neighbouring probe spheres.
#include "engine/forcefield/skin.h"

int skProbeContour(S_KOCOCE*) { return -1; }
