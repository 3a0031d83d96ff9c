// What the interpreter and the object model need of the modelling and
// model-building commands until those subsystems are built: the
// conformation-stack head, the pipe reader, the delete mode of mkDtBond,
// and stand-ins of the rebuilding calls ("[2796] not supported in this
// configuration", failure).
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

struct S_AT_;
struct S_RE_;
struct S_OB_;

// Bond editing; only the delete mode (option bit 0x100) is built: the bond
// a-b leaves both atoms' lists together with its 4-bit code, later entries
// moving down. 1 when a bond was deleted, else 0 (no message). The other
// modes report 2796 and return 0.
int mkDtBond(S_AT_* a, S_AT_* b, int count, void* none, unsigned long long options);
// Rebuilding the current object's variable tree: 2796, 0.
int vkge();
// Rebuilding an object's topology (KF_link): 2796, 0.
int vkzzob(S_OB_* object, unsigned long long flags);
// A residue of virtual atoms in front of residue under pair[0]: 2796, null.
S_AT_* rdVtResidue(S_AT_** pair, S_RE_* residue);
// Rebuilding an object's residue-ordered atom list: 2796, 0.
int mkhali(S_OB_* object);
// Frees the object's bond lists for a rebuild: nothing is cached yet; 1.
int freeBond(S_OB_* object);
// Deletes bridge bonds given as a null-terminated list of atom pairs: 2796, 0.
int dtssboli(S_AT_** pairs);

// The stack repair for the removal of a run of molecules belongs to the
// stacks that follow atom changes; until it lands: nothing to repair, 0.
struct S_ML_;
int cmdtMolStack(S_ML_* first, S_ML_* last, S_AK* stack);

#endif
