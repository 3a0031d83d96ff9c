// Display-list compilation: compileLists turns the representation words and
// colours of every object into the numbered display lists that the frame
// calls (78 wires, 10091 tethers, 10094 restraints, 10097 sticks, 82 balls,
// 10095 clashes, 10096 gradient, 10106/77 ribbons and pencils, 10107 rings).
#ifndef VKB_GRAPHICS_DISPLAY_DSLISTS_H
#define VKB_GRAPHICS_DISPLAY_DSLISTS_H

struct S_AT_;
struct S_RE_;

// Representation list numbers.
enum {
  LIST_PENCILS = 77,
  LIST_WIRE = 78,
  LIST_PAIRDIST_WIRE = 79,
  LIST_PAIRDIST_LABELS = 80,
  LIST_PAIRDIST_BALL_LABELS = 81,
  LIST_BALLS = 82,
  LIST_TETHERS = 10091,
  LIST_HBONDS = 10092,
  LIST_HBONDS2 = 10093,
  LIST_RESTRAINTS = 10094,
  LIST_CLASHES = 10095,
  LIST_GRADIENT = 10096,
  LIST_STICKS = 10097,
  LIST_RIBBONS = 10106,
  LIST_RINGS = 10107,
  LIST_INTEL_LINES = 10108,
  LIST_SITES = 10109,
  LIST_LABELS = 81278,
  LIST_SHIFTED_LABELS = 81280
};

// Rebuilds the lists of the representation kinds in mask (0xF7FFF all);
// options bits 0x20 and 0x100000000 go on to mkRibbon. Nothing happens
// while the graphics are inactive or GRAPHICS.l_redraw is off. 1.
int compileLists(int mask, long long options);

// The wire colour of an atom: "lightyellow" for the graphical selection
// under GRAPHICS.selectionStyle color/both, else its wire colour index.
int dsWireColor(const S_AT_* atom);
// Base stick radius of an atom's residue (override, hetero zoom, ligand).
double dsBaseStickRadius(const S_RE_* residue);


#endif
