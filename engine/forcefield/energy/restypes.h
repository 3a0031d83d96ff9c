// Residue types: the reader of the residue library's "nare" headers,
// built-in and user libraries, into the shell's chain of types.
#ifndef VKB_ENGINE_FORCEFIELD_ENERGY_RESTYPES_H
#define VKB_ENGINE_FORCEFIELD_ENERGY_RESTYPES_H

// Reads vekres and the user libraries that LIBRARY.res lists after its
// first element (from a command, library="file" names the main library
// alone). report: print the closing line. 1, or 0 after the error.
int rd_rety(int report, unsigned long long flags);
// Installs the joined library text that rd_rety reads (built-in text, then
// the user libraries of LIBRARY.res) as the line buffer, so that the
// types' entry offsets point into it; ffClose puts the previous buffer
// back. 1, or 0 after a reported failure.
int ffOpenResidueLibraries();
// Frees the blocks of types added beyond the start-up block.
void freeResidueTypeBlocks();

#endif
