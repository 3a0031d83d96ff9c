// What the table readers need of the chemistry in the shell until that
// subsystem lands: its reaction, RD and SMILES file readers into tables.
#ifndef VKB_ENGINE_IO_READ_CHEMSHELL_SERVICES_H
#define VKB_ENGINE_IO_READ_CHEMSHELL_SERVICES_H

struct S_VATB;

// A table of the records of an RD file text (length bytes) named name: the
// structure column "mol" or "rxn" by the first record's structure, one
// integer, real or string column per data field name (first spelling,
// any case). Null when the text holds no record.
S_VATB* reactiontable_from_rdfile(const char* text, long long length, const char* name);
// A table of the reactions of an RXN text in one column "rxn", named by
// name made a legal shell name; null when no reaction was read.
S_VATB* reactiontable_from_molfile(const char* text, long long length, const char* name);
// A table of the lines of a SMILES file, split by the regular expression
// separator (separators between double quotes do not split): the first
// column whose first value reads as SMILES or SMARTS holds chemicals, the
// others are integer, real or string columns by their first value. flags
// bit 0x4000: the first line names the columns. Null without any field.
S_VATB* smiles_from_file(const char* text, long long length, const char* name, const char* separator,
                         unsigned long long flags);

#endif
