// The colour words of commands: the rgb= option, and the colour argument
// (a name, a number or array of numbers on the rainbow, or rgb=) turned
// into palette indices.
#ifndef VKB_ENGINE_SHELL_INTERP_COLOROPTIONS_H
#define VKB_ENGINE_SHELL_INTERP_COLOROPTIONS_H

struct S_VAIIAY;

// The option rgb= of the current command (three reals 0..1, three
// integers 0..255 or a "#" text of three or six hexadecimal digits) into
// rgb. 1 when a valid option was taken; 0 without one or after [1160]-[1162].
int geopRgbKr1(double rgb[3]);
// The command's colour words as a scratch array of palette indices (-1:
// none given) in *result; numbers are refused when refuseNumbers is set.
// 1, or 0 for a name that is no colour, an empty integer array or a
// failed allocation.
int vkKrOptions(S_VAIIAY** result, int refuseNumbers);

#endif
