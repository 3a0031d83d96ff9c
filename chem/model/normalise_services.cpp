// Least form of group normalisation, until the group normalisation family
// of the structure model is built and replaces this file: charged groups
// are left as they are.
#include "chem/model/chemdata.h"

void ChemicalData::replaceAfterVek() {}
