// read factor: a reflection text file (INDE lines of h, k, l and named
// values) into a structure-factor table.
#ifndef VKB_ENGINE_MAPS_RDFACTOR_H
#define VKB_ENGINE_MAPS_RDFACTOR_H

// read factor: the file named by the next string argument (default "def",
// extension ".hkl") into the table named after its base name, with integer
// columns h, k, l, a real column per value name (two for a name given two
// numbers: "name" and "name2"), an integer column test when the file names
// it, and the header HKL of the largest absolute indices. The table
// becomes the current table and the current factor table. 1, or 0 after
// the message (what was made so far stays).
int rdFactor();

#endif
