// Least forms of what the records need of their later families (the match
// state's release, the perception pipeline), until those families are
// built.
#include "chem/model/chemdata.h"

void free_mt_data(mt_data_t*) {}

// Connectivity only, until the whole pipeline is built.
void ChemicalData::processChemical_new(bool) { calcConnectivity(0); }
