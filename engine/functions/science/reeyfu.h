// Reference residue energies per residue type: the mean and the spread of
// the energy a residue of each amino-acid type has in known structures,
// against which the Energy function normalises residue energies.
#ifndef VKB_ENGINE_FUNCTIONS_SCIENCE_REEYFU_H
#define VKB_ENGINE_FUNCTIONS_SCIENCE_REEYFU_H

// The reference mean (which non-zero) or spread (which 0) of the residue
// type named by the first three characters of name, compared as they
// stand (lower case); any other name gives the mean 0 and the spread 10.
double reeyfu(const char* name, int which);

#endif
