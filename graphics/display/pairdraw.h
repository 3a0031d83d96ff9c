// Drawing of pair-distance sets: lines (solid and dotted), the arcs of
// planar angles, rows of balls, value and text labels, and the pick
// geometry in feedback mode. The per-set members are declared with the
// set (engine/objects/model/pairdist.h); here are the drawers over every set of
// the user parrays and the shared ones.
#ifndef VKB_GRAPHICS_DISPLAY_PAIRDRAW_H
#define VKB_GRAPHICS_DISPLAY_PAIRDRAW_H

#include "engine/objects/model/pairdist.h"  // VekPairDist, the PD_ display bits

// Display list 79: gl_render of every set; 1.
int pairdist_gl_render_wire();
// Display list 80: the labels of every set not drawn as balls; 1.
int pairdist_gl_render_labels();
// Display list 81: the labels of the pairs drawn as balls; 1.
int pairdist_gl_render_ball_labels();
// Every frame: the ball rows of every set, with the renderer's view block
// (null: each ball at once) and its transform flag; 1.
int pairdist_gl_render_solid(const double* target, int transform);

// The pick geometry of one set in feedback mode (what: 0x1 lines, 0x2
// labels): per pair a line and a label point, a pass-through 0 after every
// pair but the last and 1 at the end, so group i belongs to pair i.
inline void pairdist_gl_render_feedback(VekPairDist* set, int what) { set->gl_renderFeedback(what); }

// A row of balls from a (radius ra) to b (radius rb) outside the atom
// balls, ball scale k and period P; each ball through mkBall with the view
// block target, or at once without one.
void renderBondBalls(const double* a, double ra, const double* b, double rb, double k, double P,
                     const double* target, int transform);
// The arc from centre + a to centre + b (arm vectors of length r) as
// 2^depth line segments, inside glBegin(GL_LINES).
void drawArc(const double* centre, const double* a, const double* b, double r, int depth);

#endif
