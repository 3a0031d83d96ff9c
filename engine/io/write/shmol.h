// The MDL molfile (V2000) and SD writer shMol and the Tripos MOL2 writer
// shMol2 of molecular objects on the shell's output channel, with their
// helpers for element symbols, atom names and the scores of a comment.
#ifndef VKB_ENGINE_IO_WRITE_SHMOL_H
#define VKB_ENGINE_IO_WRITE_SHMOL_H

#include <cstddef>  // for size_t

struct S_AT_;
struct S_VASTAY;

// One molfile and SD record per object of the selection slot (0: the
// current object, else every object whose mask has the slot's bit). name
// replaces the object's name when not empty; items (may be null) are data
// items "name value"; flags are keyword flags: KF_virtual writes virtual
// atoms, KF_exact the stored atom names, KF_charge the "M  CHG" lines.
// An object of more than 999 atoms or bonds, which the counts' fields
// cannot hold, is refused with an error and nothing of its record is
// written. 1; 0 when a record was refused.
int shMol(int slot, const char* name, const S_VASTAY* items, unsigned long long flags);
// One MOL2 molecule per object of the selection slot; reads the keywords
// virtual, exact and formal of the current command. 1.
int shMol2(int slot);

// The value after key in text (after any blanks or tabs, up to the next
// blank, tab or line end) into out of size bytes, cut to fit: true when
// the key occurs and a value follows it.
bool findValue(const char* text, const char* key, char* out, size_t size);
// The element symbol of the atom's name: its first two letters when an
// upper-case letter is followed by a lower-case one, else its first letter
// in upper case. A static buffer that the next call overwrites.
const char* atna2mol(const S_AT_* atom);
// The atom's name in upper case; a static buffer.
const char* atna2mol2(const S_AT_* atom);

#endif
