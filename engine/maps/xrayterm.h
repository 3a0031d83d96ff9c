// The X-ray energy term "xr": one minus the weighted correlation between the
// model's structure-factor amplitudes and the observed ones of the current
// factor table, with its gradient on the atoms.
#ifndef VKB_ENGINE_MAPS_XRAYTERM_H
#define VKB_ENGINE_MAPS_XRAYTERM_H

// The weight of reflection (h, k, l) in space group 1 (2 for l != 0, else
// 1) or 19 (doubled per nonzero index, 0 for the absences h00, 0k0, 00l of
// odd index); 0 for any other group.
double xrReflectionWeight(int group, int h, int k, int l);

// xrWeight (1 - correlation) of the model's amplitudes (or their squares
// under xrMethod "corr Fc2:Fo2") with the current factor table's fo, over
// the rows within the index limits that are not test rows. The model is
// made from the atoms of the energy's selection slot on the current map's
// grid, in a work grid of the term's own: the current map is not changed.
// The table's fc, ac and bc receive the used rows' factors; the gradient
// is added to the atoms. 1 with *energy set, or 0 after the message.
int fugdRF(double* energy);

// The "xr" term of one evaluation: with the term on, fugdRF into the
// term's value (left as it is on failure).
void fugdXray();

#endif
