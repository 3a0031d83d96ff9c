// The text writers of the show command that are not built yet. Each
// reports "[2796] not supported in this configuration" and returns 0.
#ifndef VKB_ENGINE_IO_WRITERS_SERVICES_H
#define VKB_ENGINE_IO_WRITERS_SERVICES_H

struct S_VAIIAY;
struct S_VADBAY;
struct S_VASTAY;
struct S_VAMT;
struct S_VATB;
struct S_VASE;
struct S_VAAL;
struct S_VAPF;

// The "#>" text forms of values: number is the keyword flag of number
// (0x200000) or 0; options a keyword flag set.
int shIarray(S_VAIIAY* array, unsigned long long number);
int shRarray(S_VADBAY* array, unsigned long long number);
int shSarray(S_VASTAY* array, unsigned long long options);
int shMatrix(S_VAMT* matrix, unsigned long long number);
// The macro of that index in the macro store.
int shMacro(int index, unsigned long long number);
// The rows of table marked with rowBit (0 to 31); separator 0 for the
// "#>T" form.
int shTable(S_VATB* table, int rowBit, char separator, unsigned long long options);

// Sequences, alignments and profiles; mode goes to the alignment writer.
int shSequence(S_VASE* sequence);
int shAlignment(S_VAAL* alignment, int mode);
int shProfile(S_VAPF* profile);

// PDB text of the objects in slot (0: the current object); *atoms, when
// given, receives the ATOM and HETATM records written.
int shPdb(int slot, unsigned long long flags, int* atoms);
// The disulphide listing of the command's atom selections.
int shSSbond();
// MOL/SD records of the objects in slot, named name (empty: the object's
// name), with the data items of items (may be null); MOL2 records.
int shMol(int slot, const char* name, S_VASTAY* items, unsigned long long flags);
int shMol2(int slot);

#endif
