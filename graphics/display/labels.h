// Atom, residue, variable and site labels: their texts by the label style
// settings, marking and unmarking them in the display words, their colours,
// drawing them into the two label lists, and deleting graphic strings one
// by one, by mark or all at once.
#ifndef VKB_GRAPHICS_DISPLAY_LABELS_H
#define VKB_GRAPHICS_DISPLAY_LABELS_H

struct S_AT_;
struct S_RE_;
struct S_SWFT;
struct S_VAIIAY;

// The label texts. Each returns a buffer of its own that the next call of
// the same builder overwrites; texts from names, comments and labels are
// cut at the buffer's size.
const char* atLabel(const S_AT_* atom);
const char* reLabel(const S_RE_* residue);
// The bond-length, bond-angle and torsion label of an atom, written into
// buffer (size bytes, cut there); returns buffer.
char* blla(char* buffer, int size, const S_AT_* atom);
char* apla(char* buffer, int size, const S_AT_* atom);
char* tola(char* buffer, int size, const S_AT_* atom);
// A sequence-site label; residues, when given, holds the site's first,
// last, third and fourth residues (null entries allowed).
const char* siteLabel(const S_SWFT* site, S_RE_* const* residues);
// Replaces the first c of text by replacement and remembers where; with c
// 0 puts the replacement back at the remembered place. Returns text.
char* charReplace(char* text, char c, char replacement);

// Draws the labels of layer 0 or 1 into the list being compiled (the list
// compiler calls it for lists 81278 and 81280); flags bit 32: every label
// is in layer 0. 1.
int dsLabels(int layer, unsigned long long flags);

// Marks the labels of the selected atoms (slot: an atom-selection slot),
// variables (slot: the bit tested in the variable selection masks) or
// residues as shown, colouring them from colors (count >= 1; entries < 0
// the kind's default; the single entry -1 keeps colours already set). 1.
int dsAtomLabel(int slot, const S_VAIIAY* colors, unsigned long long options);
int dsVariableLabel(int slot, const S_VAIIAY* colors, unsigned long long options);
int dsResidueLabel(int slot, const S_VAIIAY* colors, unsigned long long options);
// Clears the atom or residue label bits of the selected nodes in the shown
// planes. 1.
int undsAtomLabel(int slot);
int undsResidueLabel(int slot);
// Clears variable label bits in the selected objects of kind 0: with
// varSlot -1 all three of their selected atoms, else those whose variable
// carries varSlot's bit. 1.
int undsVariableLabel(int atomSlot, int varSlot);
// Sets label colours (flags: the colour command's flags, its grouping bits
// 63 atom, 27 residue, 46 molecule, 47 object, and 0x1000 all selected
// atoms), then recompiles the label lists. 1.
int krAtomLabel(int slot, const S_VAIIAY* colors, unsigned long long flags);
int krVariableLabel(int slot, const S_VAIIAY* colors, unsigned long long flags);
int krResidueLabel(int slot, const S_VAIIAY* colors, unsigned long long flags);

// Deleting graphic strings: one (index from 0) with a redraw; those marked
// by markStringLabel; all of them (flags bit 0x40000000: no redraw).
int dtStringLabel(int index);
int dtMarkedStringLabel(unsigned long long flags);
int dtAllStringLabels(unsigned long long flags);
// Marks graphic string number (from 1) for dtMarkedStringLabel; 1, or 0
// after "[1188] ..." for a number out of range.
int markStringLabel(int number);

#endif
