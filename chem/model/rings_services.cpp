// Least form of what ring perception needs of the perception family until
// it is built there (chem/model/perceive.cpp replaces it): no atom-pair
// bond matrix, so ring perception finds bonds through each atom's bonds.
#include "chem/model/chemdata.h"

S_BO** ChemicalData::calc_bomt() const { return nullptr; }
