// Chemical files and shell values into the forms the chemistry works on:
// vectors of chemicals from string arrays and chemical parrays, shell
// tables read from RD, RXN, Tripos mol2 and delimited SMILES texts, and
// the engine's data tables read once into the shell under a fixed name.
#ifndef VKB_CHEM_SHELL_CHEMTABLES_H
#define VKB_CHEM_SHELL_CHEMTABLES_H

#include "base/values/gvector.h"

class Chemical;
class Reaction;
struct S_VATB;
struct S_VASTAY;
struct S_VAPTAY;

// ---- chemical vectors (chem/shell/chemarrays.cpp)
// One chemical per string, read as SMILES or SMARTS; a string that does
// not read gives the empty chemical, silently.
GVector<Chemical> sarray2chemarray(const S_VASTAY* strings);
// The first min(size, limit) items (all for a negative limit), sharing the
// parray's records, or deep copies with copy; null items stay empty.
GVector<Chemical> parray2chemarray(const S_VAPTAY* chemicals, bool copy, int limit);

// ---- the engine's data tables (chem/shell/systables.cpp)
// The table prefix plus the base name of file (prefix null: none), found
// in the shell, else read from s_userDir/file when that exists (never for
// page input) or from dir followed by file: an SD file with chemical, a
// project, or tab-separated text with a header line. password deciphers
// an enciphered file during the read. Option bits: 0x40000 l_info off,
// 0x100 read afresh, bit 52 the table kept as a system variable. The
// table, or null after the reader's message.
// The options of the readers of the engine's data files: l_info off, the
// table kept as system data.
constexpr unsigned long long SYSTABLE_READ = 0x10000000040000ULL;
// Option bit: a file found nowhere gives null without a message (the
// caller has a fallback of its own).
constexpr unsigned long long SYSTABLE_QUIET_MISSING = 1ULL << 53;
S_VATB* rdGetTable(const char* dir, const char* file, bool chemical, const char* password,
                   unsigned long long options, const char* prefix);

// ---- table readers of file texts (chem/shell/rxntables.cpp, smilestable.cpp)
// The records of an RD text (length bytes) as the table name: a structure
// column "mol" or "rxn" by the first record, one integer, real or string
// column per data field name (first spelling, any case), string cells
// never null. Null when the text holds no record.
S_VATB* reactiontable_from_rdfile(const char* text, long long length, const char* name);
// The reactions of one or more RXN records as an engine-allocated array of
// *count reaction handles (each freed with free_reaction, the array with
// the engine allocator); null when none was read.
Reaction** reaction_from_molfile_multi(const char* text, long long length, int* count);
// The reactions of an RXN text in one column "rxn" of the table name made
// a legal shell name; null when no reaction was read.
S_VATB* reactiontable_from_molfile(const char* text, long long length, const char* name);
// The lines of a SMILES file split by the regular expression separator
// (not inside double quotes): the first column whose first value reads as
// SMILES or SMARTS holds chemicals, the others are integer, real or string
// columns by their first value, quotes kept out of the cells. flags bit
// 0x4000: the first line names the columns. Null without any field.
S_VATB* smiles_from_file(const char* text, long long length, const char* name, const char* separator,
                         unsigned long long flags);

// ---- mol2 tables (chem/shell/mol2table.cpp)
// The molecules of a Tripos mol2 file as the table name (null or empty:
// the file's base name), one row each: "mol" and a column per data field.
// 1, or 0 after the message.
int rdTableMol2(const char* file, const char* name);

#endif
