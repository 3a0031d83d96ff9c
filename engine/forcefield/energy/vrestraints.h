// Variable restraints of an object: the reader of ".rs" files.
#ifndef VKB_ENGINE_FORCEFIELD_ENERGY_VRESTRAINTS_H
#define VKB_ENGINE_FORCEFIELD_ENERGY_VRESTRAINTS_H

// Reads the variable-restraint file (null: the current object's name;
// ".rs" added) into the current object of kind 0, appending, or replacing
// its restraints with only. 1, or 0 after the error with all the object's
// variable restraints freed (0 without a message when there is no such
// object).
int rd_rs(const char* file, int only);
// Frees the object's variable restraints.
void freeVariableRestraints(struct S_OB_* ob);

#endif
