// The colour lookup: a colour text (a name, or "#" or "rgb" with hexadecimal
// digits) or an RGB triple as a slot of the palette's named colours, and the
// slot of an atom's colour faded by occupancy and B-factor.
#ifndef VKB_ENGINE_IO_WRITE_COLORLOOKUP_H
#define VKB_ENGINE_IO_WRITE_COLORLOOKUP_H

// The palette slot of a colour text: a name (the first of slots 0..126
// whose whole name begins the text, followed by its end or a blank), or
// "#" or "rgb" (either case) followed by 3 or 6 hexadecimal digits, which
// give the nearest of slots 1..126. -2 for no colour or a malformed
// hexadecimal form; -3 for a text whose characters 1, 2 and 4 are "b",
// "g" and "C".
int vkfnkr(const char* name);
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

#endif
