// User fields: set field (numbered fields of objects, molecules, residues
// and atoms; named fields in their extra records; the three column fields
// of an alignment) and delete field.
#ifndef VKB_ENGINE_SHELL_INTERP_FIELDCMDS_H
#define VKB_ENGINE_SHELL_INTERP_FIELDCMDS_H

struct S_VAAL;

// The set field command. 1, or 0 after a reported error.
int vkSetField();
// The named form of set field (option name=): the value of the next word
// for every selected node. 1, or 0 after a reported error.
int vkSetNamedField(const char* name);
// The delete field command. 1, or 0 after a reported error.
int vkDeleteField();

// Whether name is one the engine reads itself (x y z b o q c a u, vw 14 el
// hb cn tz biomolecule biomt) and so cannot be a named field.
bool isReservedFieldName(const char* name);
// Frees an alignment's column fields (its names and values).
void freeAlignmentFields(S_VAAL* alignment);

#endif
