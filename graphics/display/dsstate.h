// Display state of the molecular objects: the setters (ds...) and clearers
// (unds...) of the representation bits in the eight display words of atoms,
// residues and sites, the summaries of residues, molecules and objects, the
// plane recomputation of word 0, and the small queries on what is shown.
// Setters write word 0 and word gfPlane; clearers clear every shown word.
// Colour lists are scratch integer arrays of palette indices (-1: default);
// the single entry -1 means that no colours were given.
#ifndef VKB_GRAPHICS_DISPLAY_DSSTATE_H
#define VKB_GRAPHICS_DISPLAY_DSSTATE_H

#include <cstdint>

#include "engine/objects/model/objtree.h"

struct S_VAIIAY;

// Option bits of the display, undisplay and colour commands (64-bit word).
enum : unsigned long long {
  DSO_SKIN_TMP = 0x8ULL,          // the skin slot is a temporary one
  DSO_REFRESH = 0x1000ULL,        // rebuild/recolour even if unchanged
  DSO_MUTE = 0x40000ULL,          // do not compile lists
  DSO_RESIDUE = 1ULL << 27,       // colours per residue
  DSO_SELECTION = 1ULL << 29,     // a selection was given
  DSO_NO_HYDROGENS = 1ULL << 35,  // hydrogens were removed from the slot
  DSO_MOLECULE = 1ULL << 46,      // colours per molecule; other skins stay
  DSO_OBJECT = 1ULL << 47,        // colours per object
  DSO_SSTRUCTURE = 1ULL << 54,
  DSO_STORE = 1ULL << 58,
  DSO_ATOM = 1ULL << 63           // colours per atom; also balls, sticks, ribbon
};

// ---- word and colour-list helpers shared by the display families

// ORs bits into word 0 and word gfPlane.
void dsMarkWords(uint32_t* words, uint32_t bits);
// Clears bits in word 0 and every shown plane word.
void dsClearShown(uint32_t* words, uint32_t bits);
// The list gives colours (is not null or the single -1).
bool dsRecolour(const S_VAIIAY* colours);
// Entry index modulo the count; -1 without a list.
int dsColourAt(const S_VAIIAY* colours, int index);
unsigned char dsColourByte(int value);
// The slot's level, atom level when never set.
int slotLevelOf(int slot);
// Atom codes 0 to 49.
bool isHydrogenAtom(const S_AT* atom);
// Residue-type class (0 amino acid, 1 hetero, 2 nucleotide), 13 without type.
int residueKind(const S_RE* residue);

// ---- the two drivers

// Sets the representations of msty (atom bits) and msrety (residue bits)
// on the slot's nodes, then the summaries and, unless mute or without
// graphics, the lists.
void gfDisplay(int nuslat, int msty, int msrety, const S_VAIIAY* colours, unsigned long long options);
// Clears them (-1, -1: everything); varSlot is the variable-selection slot
// of variable labels.
void undisplay(int nuslat, int varSlot, int msty, int msrety);

// ---- setters: slot, colour list (null: none given), options

void dsWire(int nuslat, const S_VAIIAY* colours, unsigned long long options);
void dsStick(int nuslat, const S_VAIIAY* colours, unsigned long long options);
void dsSball(int nuslat, const S_VAIIAY* colours, unsigned long long options);
void dsCPK(int nuslat, const S_VAIIAY* colours, unsigned long long options);  // count to i_out
void dsSurface(int nuslat, const S_VAIIAY* colours, unsigned long long options);
// Builds the skin (mkmlsf) when atoms are new to it, the molecule option
// changed, a refresh is asked or the plane has no skin list. 1, or 0 after
// "too many a_selections".
int dsSkin(int nuslat, const S_VAIIAY* colours, unsigned long long options);
void dsRibbon(int nuslat, const S_VAIIAY* colours, unsigned long long options);  // count to i_out
void dsSite(int nuslat, const S_VAIIAY* colours);
// The interaction displays take the command's next number as threshold.
void dsTether(int nuslat, const S_VAIIAY* colours, unsigned long long options);
void dsHbond(int nuslat, const S_VAIIAY* colours, unsigned long long options);
void dsClash(int nuslat, const S_VAIIAY* colours, unsigned long long options);
void dsDrestraint(int nuslat, const S_VAIIAY* colours, unsigned long long options);
void dsGradient(int nuslat, const S_VAIIAY* colours, unsigned long long options);

// ---- clearers

void undsWire(int nuslat);
void undsStick(int nuslat);
void undsSball(int nuslat);
void undsCPK(int nuslat);
void undsSurface(int nuslat);
// With flag 0x100 the skin is deleted when no patch is left.
void undsSkin(int nuslat, int flags);
void undsRibbon(int nuslat);
void undsSite(int nuslat);
void undsTether(int nuslat);
void undsHbond(int nuslat);
void undsClash(int nuslat);
void undsDrestraint(int nuslat);
void undsGradient(int nuslat);

// ---- summaries and planes

// Residue, molecule and object summaries of the nodes whose selection mask
// shares a bit with mask, for object (null: every object).
void gf_ascend(unsigned mask, S_OB* object);
// Word 0 of the object's atoms, residues and sites from the shown planes.
void udsegmob(S_OB* object);
// Drops the dot-ball entries of a node of level 1 (object) to 4 (atom).
void rm_dball(const void* node, int level);
// Removes the slot's atoms from the graphical selection as_graph.
void undsMark(int nuslat);

// ---- queries

// True when some node is in slot a but not in slot b.
bool inconsistentNuslat12(int a, int b);
// The residue's atom named "c", else its first atom (null: none).
S_AT* findBackboneC(const S_RE* residue);
// True when nothing at all is displayed.
bool isEmptyScreen();
// The object is in as_graph and its summary word 0 is not 0.
bool isDsSelObj(const S_OB* object);
bool isDsMol(const S_ML* molecule);
bool isDsObj(const S_OB* object);
// OR and AND of word 0 over the selected graphics objects (0 and -1: none).
void selGrobInfo(int* orWord, int* andWord);
// A-T, A-U, C-G, G-T, G-U in either order (upper-case letters only).
bool validPair(char a, char b);

// Hydrogens bonded to the atoms of fromSlot: with flag 0x200 they take
// their heavy atom's display words as GRAPHICS.hydrogenDisplay chooses;
// otherwise the chosen ones are marked in toSlot. Returns 1.
int selectHydrogens(int fromSlot, int toSlot, int flags);

#endif
