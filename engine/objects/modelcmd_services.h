// What the interpreter and the object model need of the modelling commands
// and of model building until those subsystems are built: the
// conformation-stack head, the pipe reader, the delete mode of mkDtBond,
// automatic linking (autolink.cpp), and the other bond-list calls as
// stand-ins that report "[2796] not supported in this configuration" and
// fail. The model-building families that are built
// come in through their own headers below.
#ifndef VKB_ENGINE_OBJECTS_MODELCMD_SERVICES_H
#define VKB_ENGINE_OBJECTS_MODELCMD_SERVICES_H

#include "engine/objects/ictree.h"    // vkge, vkcoat
#include "engine/objects/objnames.h"  // atst, rest, mlst, obst
#include "engine/objects/reslib.h"    // rdResidue, rdVtResidue
#include "engine/objects/topology.h"  // vkzzob, mkhali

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

// Builds the bond lists of the object's residues from the library.
// Stand-in: [2796], 0.
int mkboli(S_OB_* object, int mode, void* none);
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

// autoLink mode bit: no information messages.
enum { AUTOLINK_QUIET = 0x40000 };
// Links chain molecules without a sequence to the first sequence whose
// letters they match, and a linked molecule without an alignment to the
// last alignment holding its sequence (objects: one object, null for all;
// engine/objects/autolink.cpp). Existing links stay. Nothing happens with
// more than 10,000 sequences. Returns 1.
int autoLink(void* objects, int mode);

#endif
