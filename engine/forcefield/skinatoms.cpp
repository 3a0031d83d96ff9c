// The skin build's atom phase: radii of the types, big atoms, the
// neighbour grid, the surface search, the work records of a pass, the
// neighbours and exposed directions of each surface atom, and the store of
// improper probe positions.
#include "engine/forcefield/skin.h"

S_SKIN sk;

int skType(const S_AT_*) { return 0; }
double skRadius(const S_AT_*) { return 0; }
double skBaseRadius(const S_AT_*) { return 0; }
int skSurfaceSearch() { return 0; }
int skWorkRecords() { return 0; }
void skFreePass() {}
int skAtomNeighbours(S_AT_*) { return 0; }
S_KOCOCE** skProbeList(const S_AT_*) { return nullptr; }
long long skChainPosition(const S_AT_*) { return 0; }
void skStoreProbe(const double*, S_AT_*, S_AT_*, S_AT_*) {}
int skGridAtoms(const double*, S_AT_**, int) { return 0; }
bool skOtherMolecule(const S_AT_*, const S_AT_*) { return false; }
bool skChainBefore(const S_AT_*, const S_AT_*) { return false; }
