// Least forms of what the records need of their later families (the match
// state's release), until those families are built.
#include "chem/model/chemdata.h"

void free_mt_data(mt_data_t*) {}
