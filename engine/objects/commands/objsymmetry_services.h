// The least form of the chemical equivalence classes of a molecule's atoms
// (chemical_set_classes) until the symmetry family on objects is built:
// the chemistry's atom ranks without tie-breaking.
#ifndef VKB_ENGINE_OBJECTS_COMMANDS_OBJSYMMETRY_SERVICES_H
#define VKB_ENGINE_OBJECTS_COMMANDS_OBJSYMMETRY_SERVICES_H

struct S_ML_;

// The real atoms of molecule ml with a bit of mask, hydrogens kept, made a
// chemical and ranked; each atom's class (from 1, equal for topologically
// equivalent atoms) goes to the scratch integer of its S_VK. The number of
// classes (the largest class), 0 when there are no such atoms.
int chemical_set_classes(unsigned mask, S_ML_* ml);

#endif
