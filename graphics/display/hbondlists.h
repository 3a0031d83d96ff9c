// Hydrogen bonds of the shown atoms as display lists: every compilation
// finds them afresh with the force field's hydrogen-bond strength, colours
// them by strength and draws them as dashed lines (list 10092) or rows of
// balls (list 10093), with their lengths and angles as labels when
// GRAPHICS.hbondStyle asks for them.
#ifndef VKB_GRAPHICS_DISPLAY_HBONDLISTS_H
#define VKB_GRAPHICS_DISPLAY_HBONDLISTS_H

// Bits of the option word of drawHbonds.
enum : unsigned long long {
  HBL_COMPILE = 0x200,             // compile into the pass's list and close it
  HBL_TRANSFORM = 0x1000,          // transform flag of each ball
  HBL_BALLS = 0x20000000000ULL     // ball pass (list 10093); else the line pass (10092)
};

// Room of one label text: 19 characters and the end.
enum { HBOND_LABEL_SIZE = 20 };

// Compiles one pass over the hydrogen bonds of the shown atoms; target is
// the ball target of the ball rows (null: each ball drawn at once). 1.
int drawHbonds(void* target, long long options);

// The label of a bond of length d (A) and donor angle (radians) for
// GRAPHICS.hbondStyle choice style (1 length, 2 length and angle) into out
// (HBOND_LABEL_SIZE bytes); an asterisk marks short, straight bonds. Its
// length, 0 (and an empty text) for style 0.
int hbondLabelText(char* out, int style, double d, double angle);

#endif
