// Small routines the built-in functions keep for the display and the
// commands: the point-in-polygon test of lasso selection, the listing of
// parrays and the Morse bells.
#ifndef VKB_ENGINE_FUNCTIONS_SCIENCE_SMALLDISPLAY_H
#define VKB_ENGINE_FUNCTIONS_SCIENCE_SMALLDISPLAY_H

// Even-odd test of the point against the polygon of n ints (x, y pairs),
// in integer arithmetic: 1 inside, else 0.
int isInsidePoly(int x, int y, int n, const int* coords);

struct S_VAPTAY;
class KivString;
// Prints a parray for the show command (its display flags) and the
// shell's text form (0): a collection as JSON, variants as a list, other
// kinds one element a line. Always 1.
int shParray(const S_VAPTAY* p, unsigned long long flags);
// Rings a text of dots, dashes and blanks as terminal bells while l_beep
// is on: nothing for page input, at most ten seconds of pauses.
void beepMorse(const KivString& text);

#endif
