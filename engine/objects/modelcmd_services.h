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
// Builds the bond lists of the object's residues from the library.
// Stand-in: [2796], 0.
int mkboli(S_OB_* object, int mode, void* none);
// Rebuilds the object's topology and makes it current.
// Stand-in: [2796], 0.
int vkzzob(S_OB_* object, unsigned long long flags);
// Builds the object's residue-ordered atom list. Stand-in:
// [2796], 0.
int mkhali(S_OB_* object);
// Makes or (options bit 0x100) deletes the bond between two atoms. Only
// the delete mode is built: the bond leaves both atoms' lists together with
// its 4-bit code, later entries moving down; 1 when a bond was deleted,
// else 0 (no message). Making a bond: [2796], 0.
int mkDtBond(S_AT_* a, S_AT_* b, int one, void* none, unsigned long long options);
// Frees the object's bond lists for a rebuild: nothing is cached yet; 1.
int freeBond(S_OB_* object);
// Deletes bridge bonds given as a null-terminated list of atom pairs.
// Stand-in: [2796], 0.
int dtssboli(S_AT_** pairs);

// Sets the 4-bit code of the bond a-b on both atoms: type 4 without flag
// 0x400 adds the aromatic bit to the code it finds, any other type (and 4
// with 0x400) replaces the code; below 0 nothing changes. Least form until
// the bond family lands: the force-field bond types of internal-coordinate
// objects are not updated.
enum { SETBOND_REPLACE = 0x400 };
void setBondType(int type, S_AT_* a, S_AT_* b, int flags);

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
