// Reverse complement of a nucleotide sequence variable, in place.
#ifndef VKB_ENGINE_SEQUENCE_ALIGN_SEQCOMPLEMENT_H
#define VKB_ENGINE_SEQUENCE_ALIGN_SEQCOMPLEMENT_H

struct S_VASE;

// The IUPAC complement of one residue letter, upper case; N for anything
// that is no nucleotide code.
char complementLetter(char c);
// Reverses the residue text, complements each letter and renames the
// variable "<name>_C" (a name of 125 characters or more gets its first
// character replaced by 'C'). Length and sites stay. 1, or 0 after an
// error of the name table.
int complementInplace(S_VASE* sequence);

#endif
