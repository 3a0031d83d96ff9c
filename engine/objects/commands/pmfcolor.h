// Colouring of a graphics object by the potential-of-mean-force score of
// each vertex against the atoms of the colour command's selection.
#ifndef VKB_ENGINE_OBJECTS_COMMANDS_PMFCOLOR_H
#define VKB_ENGINE_OBJECTS_COMMANDS_PMFCOLOR_H

struct S_VAGROB;

// Scores each vertex (moved offset water radii inside along its normal)
// against the atoms of the current object in the source slot sh->slat1 and
// slot 0 with the PMF profiles of the pair (atom type, p), p the next
// integer of the current command (1 to T - 1), and colours it white at 0,
// to red at -m and blue at +m (m the largest |score|). The form with an
// array of prediction models is not supported here. 1, or 0 after an
// error.
int krGrobPMF(S_VAGROB* grob, int offset);

#endif
