// Ambient occlusion of graphics objects: the object is drawn from the
// directions of the shell's first unit-sphere set with every triangle in a
// colour that encodes its number, the pixels read back are counted per
// triangle, and each vertex's colour is darkened by the share of its
// surroundings it does not see.
#ifndef VKB_GRAPHICS_RENDER_OCCLUSION_H
#define VKB_GRAPHICS_RENDER_OCCLUSION_H

#include <cstddef>

struct S_VAGROB;

// The colour command's entry: the depth is the command's next real
// (default 0.8). 1, or 0 after an error.
int vkAmbientOcclusion(S_VAGROB* grob);
// Darkens the vertex colours of grob by depth (0 to 1); flag 0x40000
// silences the information lines. 1, or 0 after an error (nothing
// changed then).
int ambientOcclusion(S_VAGROB* grob, int flags, double depth);

namespace occlusion {

enum { AO_QUIET = 0x40000 };

// Bits per channel b and channels used k of the index colours.
struct Layout {
  int b, k;
};
// b = 6, k = 4 with at least 6 alpha bits; else b = the red bits, k = 3.
Layout channelLayout(int alphaBits, int redBits);
// The colour of number i: its b-bit groups, lowest first, in the top bits
// of R, G, B and A.
void indexColour(long long i, int b, unsigned char rgba[4]);
// The number a read-back pixel holds: each channel shifted down by 8 - b
// and masked to b bits; the alpha byte is ignored when k is 3. 0 is the
// background.
long long pixelNumber(const unsigned char rgba[4], int b, int k);
// Adds the pixels of one direction to the T triangles' counts. numbers is
// the read-back of the full numbers (its alpha bytes are cleared when k is
// 3), high that of the high parts in two-pass mode, else null; there a
// pixel whose number is 0 is background whatever its high part. Indices
// outside 0 to T - 1 are warned about once for each run of equal ones; an
// interrupt request of the shell stops the count there (0, else 1).
int countPixels(unsigned char* numbers, const unsigned char* high, size_t pixels, Layout L, long long T,
                double* counts);
// ambientOcclusion with the layout given instead of read from GL (b of 0:
// read from GL), so that the two-pass mode can be had with few triangles.
int ambientOcclusionAs(S_VAGROB* grob, int flags, double depth, Layout forced);

}  // namespace occlusion

#endif
