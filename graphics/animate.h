// The view and the molecules over time: rocking (rockView, six motions of
// GRAPHICS.rocking) and stack play (playStack, the conformation stacks of
// marked objects shown as a smooth film). Both are called from outside as
// often as the caller likes (the host's 10 ms timer, the display command's
// wait loop, the terminal's idle loop) and step at most every 0.02 s on a
// clock of their own, so that the speed does not depend on the caller.
#ifndef VKB_GRAPHICS_ANIMATE_H
#define VKB_GRAPHICS_ANIMATE_H

// The shortest step and the pause after which the clock starts afresh.
const double GF_ANIMATION_STEP = 0.02;
const double GF_ANIMATION_PAUSE = 2.0;

// One rocking step: 1 when a step was taken or the clock (re)started, 0
// when it is too early, or after " unknown GRAPHICS.rocking=%d" for a mode
// above 5. The cycle limit rockCycles switches rocking off with its last
// step.
int rockView();

// The clock of both animations, ptime unless a test installs another
// (null restores ptime).
void setAnimationClock(double (*clock)());

#endif
