// What the readers need of the cheminformatics commands until they are
// built: the MOL2 protein reader, for records of small molecules, and the
// standard residue names.
#ifndef VKB_ENGINE_IO_READ_CHEMINF_SERVICES_H
#define VKB_ENGINE_IO_READ_CHEMINF_SERVICES_H

// Loads the MOL2 file (null: the command's next string, default "def")
// and hands its text to rdMol2 (name, flags as there) when every molecule
// record is of type SMALL; other records answer not supported. 1 or 0.
int rdMol2Protein(const char* file, const char* name, unsigned long long flags);

// True for the name of one of the twenty standard amino acids, exact and
// in lower case ("ala"). The structure-conversion tables replace it.
int isStdResName(const char* name);

#endif
