// The tables behind the atom labels: the letter codes of the atom-label
// display options (AtomLabelFeatures), the SYBYL atom type rows that
// sybylType indexes (SybylDataTable), and the greatest common divisor that
// reduces fractional charges.
#ifndef VKB_CHEM_MODEL_LABELS_H
#define VKB_CHEM_MODEL_LABELS_H

#include <cstdint>

#include "base/values/kivstring.h"

// Bits of the label flag word that atomLabelStr reads; the letter rows of
// AtomLabelFeatures name some of them.
enum : unsigned {
  LBL_RGROUP = 1u << 0,
  LBL_HYB = 1u << 1,
  LBL_RING_SIZES = 1u << 2,
  LBL_SYBYL = 1u << 4,
  LBL_CHARGE = 1u << 6,
  LBL_FULL_NAME = 1u << 18,
  LBL_HETERO_H = 1u << 20,
  LBL_TERMINAL_H = 1u << 21,
  LBL_STEREO = 1u << 22,
  LBL_CIP_RANK = 1u << 28,
  LBL_NUMBER = 1u << 29,
  LBL_SEARCH = 1u << 30,
};

// Bits of the flags that bondLabelStr reads.
enum : int { BLBL_NUMBER = 1 << 5, BLBL_RING = 1 << 8, BLBL_CLOSURE = 1 << 10 };

// A row of the atom-label display options: the option's mask in the label
// flag word and its letter (0 for the row without one). The table ends with
// a row whose description is null.
struct S_ATOM_LABEL_FEATURE {
  const char* description;
  uint32_t mask;
  uint8_t byte;
  char letter;

  // The masks of the rows named by the letters of text; others are ignored.
  static unsigned fromString(const char* letters);
  // The letters, in table order, of the rows whose mask meets mask.
  static KivString toString(unsigned mask);
};

extern const S_ATOM_LABEL_FEATURE AtomLabelFeatures[];

// A SYBYL atom type: its name, two reals and an integer read by the
// descriptor and pharmacophore code.
struct S_SYBYL_TYPE {
  char name[12];
  float r1, r2;
  int32_t n;
};

enum : int { kSybylTypes = 64 };
extern const S_SYBYL_TYPE SybylDataTable[kSybylTypes];

#endif
