// The view and the molecules over time: rocking (rockView, six motions of
// GRAPHICS.rocking) and stack play (playStack, the conformation stacks of
// marked objects shown as a smooth film). Both are called from outside as
// often as the caller likes (the host's 10 ms timer, the display command's
// wait loop, the terminal's idle loop) and step at most every 0.02 s on a
// clock of their own, so that the speed does not depend on the caller.
#ifndef VKB_GRAPHICS_RENDER_ANIMATE_H
#define VKB_GRAPHICS_RENDER_ANIMATE_H

// The shortest step and the pause after which the clock starts afresh.
const double GF_ANIMATION_STEP = 0.02;
const double GF_ANIMATION_PAUSE = 2.0;

// One rocking step: 1 when a step was taken or the clock (re)started, 0
// when it is too early, or after " unknown GRAPHICS.rocking=%d" for a mode
// above 5. The cycle limit rockCycles switches rocking off with its last
// step.
int rockView();

// The steps from one conformation to the next in stack play: frames 0 to 30.
enum { GF_STACK_FRAMES = 30 };
// The object flag of objects whose stacks the background player animates.
const unsigned int GF_STACK_PLAY = 0x1000000;

// One step of stack play for every internal-coordinate object marked
// GF_STACK_PLAY: the play stack is made on its first step, each step moves
// the atoms one thirtieth of the way to the next conformation (cycling),
// the display is updated and the atoms go back to the loaded
// conformation. 1 when a step was taken or the clock restarted, 0 when
// stack play is off or it is too early.
int playStack();
// Ends stack play and frees the play stacks. Always 1.
int stopPlayStack();
// The conformation an object's play stack shows and its frame; false when
// it has none.
bool playStackState(const struct S_OB_* object, int* conformation, int* frame);

// The clock of both animations, ptime unless a test installs another
// (null restores ptime).
void setAnimationClock(double (*clock)());
// The time on that clock (seconds).
double animationNow();

#endif
