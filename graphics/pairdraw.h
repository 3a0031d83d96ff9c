// Pair-distance geometry and rendering: the rows of balls between two
// points that pair sets and the hydrogen-bond lists draw.
#ifndef VKB_GRAPHICS_PAIRDRAW_H
#define VKB_GRAPHICS_PAIRDRAW_H

// A row of balls from a to b, outside the atom balls of radii ra and rb,
// sized by GRAPHICS.hbondBallStyle with ball scale k and period P; target
// is the ball target of mkBall (null: each ball drawn at once), transform
// its transform flag.
void renderBondBalls(const double* a, double ra, const double* b, double rb, double k, double period,
                     void* target, int transform);

#endif
