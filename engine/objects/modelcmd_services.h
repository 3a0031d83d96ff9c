// What the interpreter and the object model need of the modelling commands
// and of model building until those subsystems are built: the
// conformation-stack head, the pipe reader, the delete mode of mkDtBond,
// the automatic linking of sequences (which links nothing yet), and the
// other model-building calls as stand-ins that report "[2796] not
// supported in this configuration" and fail; the printable selection names
// are complete.
#ifndef VKB_ENGINE_OBJECTS_MODELCMD_SERVICES_H
#define VKB_ENGINE_OBJECTS_MODELCMD_SERVICES_H

// Conformation stack head (40 bytes).
struct S_AK {
  int current;           // current conformation index
  int count;
  int reserved;
  int nAtoms;
  int blocks;            // conformation size in blocks of 248 bytes
  long long flags;       // bit 30 Cartesian, bit 63 per-atom bit sets
  void* data;            // the conformation blocks
};


// Runs command through the system shell and reads its whole standard output
// into a new heap buffer at *buffer (the previous one is freed), ended by a
// zero byte; *length receives the bytes read plus one. 1, or 0 after an
// error was reported. Refused for page input (pageMayRun).
int rdPipe(const char* command, char** buffer, long long* length, int flags);

// ---- model building (subsystem 14) -----------------------------------------

struct S_OB_;
struct S_RE_;
struct S_AT_;
struct S_ML_;

// Rebuilds the current object's variable-tree table and counts the free
// variables. Stand-in: [2796], 0.
int vkge();
// Recomputes the current object's Cartesian coordinates from its variables
//. Stand-in: [2796].
void vkcoat();
// Builds a residue's atoms from its library entry under pair[0], pair[1];
// the first atom built, or null. Stand-in: [2796], null.
S_AT_* rdResidue(const char* name, S_AT_** pair, S_RE_* residue);
// Builds a residue of virtual atoms in front of residue under pair.
// Stand-in: [2796], null.
S_AT_* rdVtResidue(S_AT_** pair, S_RE_* residue);
// Builds the bond lists and codes of the object's atoms (bondlists.cpp):
// flags bit 2 adds disulfide bonds, records (S_MOL2_BO, or null) gives
// the bonds of a MOL2 file. 1, or 0 after an error.
int mkboli(S_OB_* object, int flags, void* records);
// Rebuilds the object's topology and makes it current.
// Stand-in: [2796], 0.
int vkzzob(S_OB_* object, unsigned long long flags);
// Builds the object's residue-ordered atom list. Stand-in:
// [2796], 0.
int mkhali(S_OB_* object);
// Makes or (options bit 0x100 without 0x4000000) deletes the bond between
// two atoms of one object with the low 4 bits of type as its code;
// counter (int*, or null) counts a change (bondedit.cpp, flags in
// bondtype.h). 1 when done or skipped quietly, 0 when refused.
int mkDtBond(S_AT_* a, S_AT_* b, int type, void* counter, unsigned long long options);
// Frees the object's bond lists for a rebuild: nothing is cached yet; 1.
int freeBond(S_OB_* object);
// Deletes bridge bonds given as a null-terminated list of atom pairs.
// Stand-in: [2796], 0.
int dtssboli(S_AT_** pairs);

// Printable selection names in rotating static buffers: rest
// and atst share one rotation of two ("a_%s.%s/%s", "a_%s.%s/%s/%s").
const char* rest(const S_RE_* residue);
const char* atst(const S_AT_* atom);
const char* atst_op(const S_AT_* atom, unsigned long long options);
const char* mlst(const S_ML_* molecule);
const char* obst(const S_OB_* object);
// autoLink mode bit: no information messages.
enum { AUTOLINK_QUIET = 0x40000 };
// Links sequences and alignments to the molecules whose residues match
// them (objects: null for all). The least form links nothing: molecules
// keep the links they have. Returns 1.
int autoLink(void* objects, int mode);

#endif
