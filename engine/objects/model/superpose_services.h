// self_super: the least-squares fit of the current object's atoms of atom
// slot 1 onto the reference positions saved in their internal-coordinate
// records. Least form until the superposition family's own lands.
#ifndef VKB_ENGINE_OBJECTS_MODEL_SUPERPOSE_SERVICES_H
#define VKB_ENGINE_OBJECTS_MODEL_SUPERPOSE_SERVICES_H

// Fits the saved positions of the slot-1 atoms (atoms without a record are
// skipped) onto their coordinates; rm (16 doubles, may be null) gets the
// motion, *deviation the mean square deviation after the fit. The
// deviation stays untouched when no atom is marked or the fit fails.
void self_super(double* rm, double* deviation);

#endif
