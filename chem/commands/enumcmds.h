// The enumerate verb: libraries of a scaffold over substituent arrays,
// the tautomers and the stereoisomers of the chemicals of an array, each
// into a result table.
#ifndef VKB_CHEM_COMMANDS_ENUMCMDS_H
#define VKB_CHEM_COMMANDS_ENUMCMDS_H

// enumerate {tautomer|chiral|library} ...: the handler of the noun, else
// the syntax text as an error.
int vkEnumerate();
// enumerate library scaffold R1 [values..] R2 [values..] ... [name=s]
// [output=s] [filter=s] [number=i] [index=i] [simple] [select]. 1, or 0
// after an error.
int vkEnumLibrary();
// enumerate tautomer chem_array [index=I] [name=s] [keep] [filter] [label].
int vkEnumTautomer();
// enumerate chiral chem_array [index=I] [center=i] [name=s] [label].
int vkEnumChiral();

#endif
