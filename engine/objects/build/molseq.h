// The sequence of a molecule (mkmlse): the letters of its amino-acid or
// nucleotide residues as a new sequence variable linked to the molecule.
#ifndef VKB_ENGINE_OBJECTS_BUILD_MOLSEQ_H
#define VKB_ENGINE_OBJECTS_BUILD_MOLSEQ_H

struct S_ML_;

// Makes the sequence of the molecule's residues of its main class (amino
// acids, or nucleotides when they are more than half) and links it; the
// name is the given one, else object_molecule (with resolution: two
// digits of ten times a read object's resolution, else "No"), made legal
// and unique. A linked sequence with the same letters (and the given name)
// stays linked instead ([457]). The sequence's index plus one, or 0 when
// none was made.
int mkmlse(S_ML_* molecule, int withResolution, const char* name);

#endif
