// What the table readers need of the chemistry in the shell until that
// subsystem lands: its reaction and RD file readers, and the release of
// the chemical items of parrays.
#ifndef VKB_ENGINE_IO_CHEMSHELL_SERVICES_H
#define VKB_ENGINE_IO_CHEMSHELL_SERVICES_H

struct S_VATB;

// A table of the reactions and records of an RD file text (length bytes)
// named name, or null. Not built: "[2796] not supported in this
// configuration" and null.
S_VATB* reactiontable_from_rdfile(const char* text, long long length, const char* name);
// The same for a reaction file. Not built: 2796 and null.
S_VATB* reactiontable_from_molfile(const char* text, long long length, const char* name);

// Installs, unless an owner of chemical items (parray kind 1) is there,
// the least one: a chemical item is a ChemicalData reference, released by
// dropping it and copied by sharing it; a default item answers 2796.
void installChemicalItems();

#endif
