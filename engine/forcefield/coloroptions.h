// The colour words of commands: the rgb= option, and the colour argument
// (a name, a number or array of numbers on the rainbow, or rgb=) turned
// into palette indices.
#ifndef VKB_ENGINE_FORCEFIELD_COLOROPTIONS_H
#define VKB_ENGINE_FORCEFIELD_COLOROPTIONS_H

struct S_VAIIAY;

// The option rgb= of the current command (three reals 0..1, three
// integers 0..255 or a "#" text of three or six hexadecimal digits) into
// rgb. 1 when a valid option was taken; 0 without one or after [1160]-[1162].
int geopRgbKr1(double rgb[3]);
// The rgb= option as the nearest palette index, or -1.
int geopRgbKr();
// The palette entry (1..126) nearest to an RGB value: the city-block
// distance plus the difference of brightness (5/16, 8/16, 3/16); the lowest
// of equally near entries; 1 when none is nearer than the largest double.
int vkfnkr3(const double rgb[3]);
int vkfnkr3f(const float rgb[3]);
// The slot to paint an atom with when its colour fades toward white by
// occupancy and B-factor (atomDim mode 3): the slot itself when the factor
// is 1 or more, else the nearest slot to the faded colour.
struct S_AT_;
int krCorrectColorByB(int slot, const S_AT_* atom);
// The command's colour words as a scratch array of palette indices (-1:
// none given) in *result; numbers are refused when refuseNumbers is set.
// 1, or 0 for a name that is no colour, an empty integer array or a
// failed allocation.
int vkKrOptions(S_VAIIAY** result, int refuseNumbers);

#endif
