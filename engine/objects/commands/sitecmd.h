// The set site and copy site forms: sites on sequences and molecules made
// from residue selections, FT strings and plain texts, and sites copied
// between sequences and molecules.
#ifndef VKB_ENGINE_OBJECTS_COMMANDS_SITECMD_H
#define VKB_ENGINE_OBJECTS_COMMANDS_SITECMD_H

struct S_ML_;
struct S_VASE;
struct S_VAAL;
struct S_SWFT;

// set site ...: 1, or 0 after the error.
int vkSetSite();
// set site / copy site from a site string, a sequence or the database
// names (swiss) to molecules or a sequence: 1, or 0 after the error.
int vkCopySite();
// Projects the sites of sourceList (on source) onto target through
// identity, containment or the alignment and copies them into *targetList,
// sorted by class byte and start. parsed: the source is a site just parsed
// (no note on its origin); append 0 empties the target list first;
// sstructure 0 leaves out records whose class byte is 0; *counter (when
// given) grows by the records copied; molecule and reserved are not read.
// 0 when the comparison matrix is missing, the alignment lacks a sequence
// or an allocation failed.
int copySiteCore(S_ML_* molecule, S_VASE* source, S_VASE* target, S_VAAL* alignment, S_SWFT** targetList,
                 S_SWFT* sourceList, int parsed, int append, int sstructure, int* counter, int reserved);

// Whether sites on the molecule run over residues: its first residue, or
// else its second, is an amino acid or a nucleotide.
bool sitePolymer(const S_ML_* molecule);

#endif
