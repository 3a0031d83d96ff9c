// The ligand under edit. It is held as selection text in the string
// setting LIGAND.selection ("a_obj." for a whole object, "a_obj.m1,m2" for
// listed molecules), never as a pointer, so it outlives deletion and
// re-creation of its object as long as the names match. Here: the tests
// that the renderer, picking and the selection language ask per object
// and molecule, the marks on the object tree, the rewrites that keep the
// text in step when molecules and objects are renamed, split or deleted,
// and the detached copy of the ligand.
#ifndef VKB_CHEM_SHELL_LIGAND_H
#define VKB_CHEM_SHELL_LIGAND_H

#include <cstdint>

struct S_OB_;
struct S_ML_;
class KivString;
class KivStringVector;
class VekMolob;

// Selection slot 30 of a molecule: set and cleared with the ligand flag by
// selectLigands, the mask the ligand molecules are copied and converted by.
const uint32_t LIGAND_MARK = 0x40000000u;

// The object's name follows "a_" in the text and is closed by ".".
bool isLigandObj(const S_OB_* object);
// The first object of the shell for which isLigandObj holds, or null.
S_OB_* fnLigandObj();
// The text names a whole object: its first "." is its last character.
bool isLigandSelObj();
// An object connected for mouse moves (object slot 2) is the ligand object.
bool isLigandConnected();
// The molecule's object is the one named and the molecule is listed, or
// the whole object is named. Asked per molecule on every frame: it reads
// the setting in place and allocates nothing.
bool isLigandMol(const S_ML_* molecule);

// Sets the ligand flag (0x4000) and LIGAND_MARK on the object's molecules
// that isLigandMol accepts and clears both on the others.
void selectLigands(S_OB_* object);
// Clears the ligand flag and LIGAND_MARK on every molecule of the object.
void clearLigands(S_OB_* object);
// The setting rebuilt from the ligand flags: "a_obj." followed by the
// flagged molecules' names joined by ","; the empty text when none is
// flagged.
void setLigandsFromSelection(S_OB_* object);
// After the object took a new name: a text with a "." is re-aimed at it,
// keeping what follows the "."; a text without one is left alone.
void setLigandObj(S_OB_* object);
// The setting becomes "a_obj.mol" of the molecule.
void setLigandMol(S_ML_* molecule);

// The text without the molecule's name in its list ("a_obj." when the last
// one goes, "a_." for a text without "."); text itself for no molecule.
// No setting changes.
KivString removeMolFromSelection(const KivString& text, const S_ML_* molecule);
// The molecule that "a_obj.mol" names (exact names), or null.
S_ML_* fnMoleculeByName(const KivString& text);
// Splits a ligand text at its first "." into the object name (from the
// third character) and the molecule names after it, split at ",". Without
// a "." -1 and both outputs untouched; when the "." ends the text the list
// is left untouched. Otherwise the number of listed names.
int splitMolSelection(const KivString& text, KivString* objectName, KivStringVector* names);

// A detached copy, under the object's name and owned by the handle, of the
// molecules of object marked in mask (1: all of it; LIGAND_MARK: the
// ligand molecules after selectLigands); an internal-coordinate copy is
// stripped to Cartesian, keeping its stored stack. Null when the copy
// fails.
VekMolob getLigand(S_OB_* object, uint32_t mask);

#endif
