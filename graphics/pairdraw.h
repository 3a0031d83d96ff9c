// What the pair commands and picking use of the drawing of pair-distance
// sets: the display bits of a pair and the feedback geometry, value text
// and value-label offset of its drawing.
#ifndef VKB_GRAPHICS_PAIRDRAW_H
#define VKB_GRAPHICS_PAIRDRAW_H

#include "base/kivstring.h"

class AtomPair;
class VekPairDist;

// Display bits of a pair (word 0 of its plane masks).
enum : unsigned int {
  PD_WIRE = 0x1,
  PD_BALL = 0x8,
  PD_LABEL = 0x40,
  PD_NUMBER = 0x200,
  PD_DOT = 0x800
};

// The pick geometry of a set (what: 0x1 lines, 0x2 labels): per pair a
// line and the label anchor as a point, pass-through 0 between pairs and
// 1 at the end of the set.
void pairdist_render_feedback(VekPairDist* set, int what);
// The value text of a pair of the kind, a null string when none.
KivString pairdist_bond_label(const AtomPair& pair, int kind);
// The screen offset of a pair's value label.
void pairdist_label_offset_xy(const AtomPair& pair, float* x, float* y);

#endif
