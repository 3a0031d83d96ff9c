// Objects built from SMILES and SLN line notations (buildSmilesSln): one
// molecule of one residue with an internal-coordinate tree, hydrogens as
// atoms, ring closures as extra bonds, a starting geometry from standard
// angles and bond lengths with flat small rings, MMFF94 types and charges
// and a short restrained settling minimisation; and the build command's
// smiles and sln rows.
#ifndef VKB_ENGINE_OBJECTS_BUILD_SMILESBUILD_H
#define VKB_ENGINE_OBJECTS_BUILD_SMILESBUILD_H

// Builds a new object from the first fragment of text, read as SMILES (sln
// 0) or as SLN read with the SMILES grammar (sln 1), named name (null: a
// fresh "def" name). With the current command's option tree only the
// element and bond matrices of the text are printed. The new object
// becomes current. 1, or 0 after the error was reported; an object begun
// is deleted again ([890]).
int buildSmilesSln(const char* text, const char* name, int sln);

// The build command's smiles (sln 0) and sln (sln 1) rows: the command's
// string word and its option name=.
int vkBuildSmiles(int sln);

// A new object of one molecule "m" holding one residue of that name and
// type, appended to the shell's chain under a confirmed name; null after
// the message.
struct S_OB_;
S_OB_* newOneResidueObject(const char* name, const char* residue);

#endif
