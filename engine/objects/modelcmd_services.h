// What the interpreter and the object model need of the modelling commands
// and of model building until those subsystems are built: the
// conformation-stack head, the pipe reader and the remaining bond-list
// calls as stand-ins (automatic linking is in autolink.cpp); the
// model-building families that are built come in through their own headers
// below.
#ifndef VKB_ENGINE_OBJECTS_MODELCMD_SERVICES_H
#define VKB_ENGINE_OBJECTS_MODELCMD_SERVICES_H

#include <cstdint>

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

// Builds the bond lists and codes of the object's atoms (bondlists.cpp):
// flags bit 2 adds disulfide bonds, records (S_MOL2_BO, or null) gives
// the bonds of a MOL2 file. 1, or 0 after an error.
int mkboli(S_OB_* object, int flags, void* records);
// Makes or (options bit 0x100 without 0x4000000) deletes the bond between
// two atoms of one object with the low 4 bits of type as its code;
// counter (int*, or null) counts a change (bondedit.cpp, flags in
// bondtype.h). 1 when done or skipped quietly, 0 when refused.
int mkDtBond(S_AT_* a, S_AT_* b, int type, void* counter, unsigned long long options);
// Frees the bond lists and partner lists of an internal-coordinate
// object for a rebuild (bondlists.cpp); 1.
int freeBond(S_OB_* object);
// Deletes bridge bonds given as a null-terminated list of atom pairs.
// Stand-in: [2796], 0.
int dtssboli(S_AT_** pairs);

// Assigns secondary-structure codes to the protein residues of the
// object's molecules whose selection mask shares a bit with mask, from
// backbone hydrogen bonds (option 0x1000: also the sheet and helix labels).
// 1, or 0 after an error. Least form: not supported.
int mkdssp(S_OB_* object, uint32_t mask, unsigned long long options);

// autoLink mode bits: no information messages; no secondary structure
// copied into the linked sequences.
enum { AUTOLINK_QUIET = 0x40000, AUTOLINK_NO_SSTRUCTURE = 0x800 };
// Links chain molecules without a sequence to the first sequence whose
// letters they match, and a linked molecule without an alignment to the
// last alignment holding its sequence (objects: one object, null for all;
// engine/objects/autolink.cpp). Existing links stay. Nothing happens with
// more than 10,000 sequences. A newly linked sequence without a secondary
// structure takes its residues' (unless AUTOLINK_NO_SSTRUCTURE). Returns 1,
// or 0 when memory ran out (the links made stay).
int autoLink(void* objects, int mode);
// The secondary structure of the object's chain molecules copied into
// their linked sequences that have none: the PDB reader links with
// AUTOLINK_NO_SSTRUCTURE as each object ends and calls this after its
// HELIX/SHEET pass, so that the sequences get the codes of those records.
// 1, or 0 when memory ran out.
int autoLinkSstructure(void* object);

#endif
