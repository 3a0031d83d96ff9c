// The component dictionary "comp.cif" as a bond source of read residues.
#include "engine/objects/bondlists.h"

int rdhebCif(const S_RE*, S_AT* const*, int, std::vector<S_CIFBOND>*) { return 0; }
