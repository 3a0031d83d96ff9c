// Freeing every variable of an object with a one-level save of the fixed
// state (unfixAll, unfixAllVa) and putting it back (restoreAllVa). unfixAll
// also moves the torsion types of amino-acid backbone nitrogens one
// residue on along each chain, and types from 800 on to their atoms.
#ifndef VKB_ENGINE_OBJECTS_BUILD_UNFIXALL_H
#define VKB_ENGINE_OBJECTS_BUILD_UNFIXALL_H

#include "engine/objects/model/objtree.h"

// Frees all variables of the object's atoms (each mask shifted up one bit
// with bit 0 set, atoms selected in slot 0) and fixes up the backbone
// torsion types.
void unfixAll(S_OB* object);
// Frees all variables as unfixAll does, without the type fix-up; flag bit
// 41 (KF_virtual) then rebuilds the tree and coordinates of the current
// object. The energy set-up of another object is dropped first.
void unfixAllVa(S_OB* object, unsigned long long flags);
// Measures the current object's variables from its coordinates, shifts
// every mask down one bit and rebuilds tree and coordinates.
void restoreAllVa();

#endif
