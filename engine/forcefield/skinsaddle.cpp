// The skin build's saddle patches: the strip the probe sweeps while it
// rolls along a contact arc or full contact circle between two atoms.
#include "engine/forcefield/skin.h"

int buildSaddle(S_AT_*, const S_SKARC*, const S_SKRINGPT*, int, int) { return 0; }
