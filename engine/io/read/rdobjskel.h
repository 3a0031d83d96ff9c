// The read-object skeleton of the structure readers other than PDB: one
// new object holding one molecule holding one residue with every atom in
// one block and every bond list packed in a second block; the bond
// insertion that keeps the lists packed; the split into one molecule per
// connected group, largest first; and the common end of such a read.
#ifndef VKB_ENGINE_IO_READ_RDOBJSKEL_H
#define VKB_ENGINE_IO_READ_RDOBJSKEL_H

struct S_OB_;
struct S_ML_;
struct S_RE_;
struct S_AT_;

struct S_READSKEL {
  S_OB_* ob = nullptr;
  S_ML_* ml = nullptr;
  S_RE_* re = nullptr;
  S_AT_* atoms = nullptr;   // nat records, chained in block order
  S_AT_** bonds = nullptr;  // nat + 2 nbo entries
  int nat = 0, nbo = 0;
  int used = 0;             // entries of the bond block in use
};

// Appends a new object named name (at most 63 characters) to the shell's
// chain: description its short description (47 characters), title (or
// null) its long one; molecule and residue named after the object (31 and
// 4 characters). False after the allocation message; what was made is
// deleted again.
bool mkReadSkeleton(S_READSKEL* s, const char* name, const char* description, const char* title, int nat,
                    int nbo);
// The bond between atoms i and j (0-based, i < j) with its bond-type code:
// j goes to the end of i's list, i to the front of j's. False when the
// block is full or the indexes are out of range.
bool skelAddBond(S_READSKEL* s, int i, int j, int code);
// The bond between atoms a and b (0-based, a != b) without a bond-type
// code: b goes to the front of a's list, then a to the front of b's.
// False when the block is full or the indexes are out of range.
bool skelAddBondFront(S_READSKEL* s, int a, int b);
// Splits the object's one residue into one molecule per connected group,
// the largest first (equal sizes in chain order). Flag 0x40000000 skips the
// propagation of display and selection state. 1, or 0 after an
// allocation failure (molecules made so far stay).
int splitMolecules(S_OB_* object, unsigned long long flags);
// The common end of a read: selection bit, split (unless simple),
// aromatisation (aromatic), residue types, renumbering, the object made
// current and the l_info line naming file (none when file is null).
void endReadObject(S_OB_* object, bool simple, bool aromatic, const char* file);
// A reader's warning, printed only while l_warn is on.
void skelWarn(const char* format, ...) __attribute__((format(printf, 1, 2)));

#endif
