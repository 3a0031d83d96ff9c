// The torsion and histidine-tautomer forms of the set command.
#ifndef VKB_ENGINE_OBJECTS_COMMANDS_SETTORSION_H
#define VKB_ENGINE_OBJECTS_COMMANDS_SETTORSION_H

// set torsion vs_ (a phase angle becomes the dihedral) or as_ (turns the
// free dihedral of an atom by pi).
int vkSetTorsion();
// set tautomer rs_ "hid"|"hie"|"hip" on universal histidines; without a
// name, set tautomer ms_|rs_ {i|hydrogen} (vkSetTautomer).
int vkSetTautomerForm();

#endif
