// Fast regularisation of the current internal-coordinate object on the
// positions of its tether partners: setVt1 places the virtual and untethered
// atoms next to the tethered ones, Regularize walks the variable-tree table
// and minimises a growing window of variables on the bb, tz and rs terms.
#ifndef VKB_ENGINE_OBJECTS_MODEL_REGULARIZE_H
#define VKB_ENGINE_OBJECTS_MODEL_REGULARIZE_H

// Places the current object's untethered atoms from their internal
// coordinates next to the tethered ones (self-tethering them) and measures
// the molecule-placing variables. 1, or 0 when a superposition failed.
int setVt1();
// Fits the current object to its tethers; r_out gets the final tether
// deviation. 1, or 0 after a reported error; everything the run changed
// for itself (table end, tree links, restraints, tzWeight, term switches)
// is given back on every return.
int Regularize();

#endif
