// The representation bits of the display words that atoms, residues,
// molecules, objects and sites carry (dsw[0] shown, dsw[1..7] the display
// planes). Atom bits and residue bits never overlap, so their OR is the
// mask of the display lists to rebuild.
#ifndef VKB_ENGINE_OBJECTS_MODEL_DSBITS_H
#define VKB_ENGINE_OBJECTS_MODEL_DSBITS_H

#include <cstdint>

enum : uint32_t {
  // atom bits (msty)
  DS_WIRE = 0x1,
  DS_STICK = 0x2,
  DS_CPK = 0x4,
  DS_BALL = 0x8,
  DS_DOTS = 0x10,
  DS_SKIN = 0x20,
  DS_LABEL = 0x40,            // atom label; also the bit of the labels list
  DS_TORSION_LABEL = 0x80,
  DS_ANGLE_LABEL = 0x100,
  DS_BOND_LABEL = 0x200,
  DS_VAR_LABELS = 0x380,
  DS_HBOND = 0x400,
  DS_TETHER = 0x800,
  DS_DRESTRAINT = 0x1000,
  DS_GRADIENT = 0x2000,
  DS_CLASH = 0x4000,
  DS_SKIN_BUILT = 0x8000,     // a skin patch exists; only deleting the skin clears it
  // residue bits (msrety)
  DS_RES_LABEL = 0x10000,
  DS_RIBBON = 0x20000,
  DS_BASES = 0x40000,
  DS_SITE = 0x80000,
  DS_RES_OWN = 0xffff8000u,   // what a residue word keeps of its own besides its atoms' bits
  DS_ALL = 0xf7fff            // every list kind (0x8000 excluded)
};

// Display planes: word 0 and planes 1 to 7.
enum { DS_WORDS = 8, DS_PLANES = 7 };

#endif
