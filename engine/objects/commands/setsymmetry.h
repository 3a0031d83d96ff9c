// The set symmetry command: crystal cells and space groups of objects,
// biological-unit transformations of molecules, the space group of a map
// and the rotational symmetry order of torsion variables.
#ifndef VKB_ENGINE_OBJECTS_COMMANDS_SETSYMMETRY_H
#define VKB_ENGINE_OBJECTS_COMMANDS_SETSYMMETRY_H

// Reads the current command; 1, or 0 after a reported error.
int vkSetSymmetry();

// The number of symmetry operators of a space-group setting (1 to 534):
// the point-group order times the centring multiplicity; 0 outside.
int symOperatorCount(int setting);

#endif
