// The density-fit term "dc" and the overlap gradient: the fit of the
// current object's atoms to a map, its energy and its gradient added to
// the atoms' gradient accumulators.
#ifndef VKB_ENGINE_MAPS_DENSITYFIT_H
#define VKB_ENGINE_MAPS_DENSITYFIT_H

struct S_VAMP;

// dcWeight (1 - CC) of the model map of the atoms in selection slot `slot`
// against map m, its exact gradient added; 1, or 0 after the message.
int fugdMapDC(S_VAMP* m, int slot, double* energy);
// dcWeight (1 - overlap/(n sV sE)) with the model sigma sV of m held fixed
// (computed when not positive); 1, or 0 after the message.
int fugdMapDN(S_VAMP* m, int slot, double* energy);
// Adds weight xrWeight (voxel volume) times the gradient of the overlap of
// the model density with m for the atoms of the energy's selection slot.
int fugdMap(S_VAMP* m, double weight);

// The "dc" term of one evaluation: with the term on and a current map, the
// method of dcMethod into the term's value (left as it is on failure).
void fugdDensity();

#endif
