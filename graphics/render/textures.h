// The marker and symbol textures of the GL set-up (one block of 61 names
// per initGL, seven filled from one-bit bitmaps, plus the 1D hat profile),
// the fixed display list 4 (the cross of edited graphics-object points),
// and image values as 2D textures: loading (rescaled to what the GL
// accepts), releasing and reading a level back as PNG.
#ifndef VKB_GRAPHICS_RENDER_TEXTURES_H
#define VKB_GRAPHICS_RENDER_TEXTURES_H

class KivImage;
class KivString;

// Indexes in the block of texture names (sh->ext->textures).
enum {
  GF_TEXTURES = 61,
  GF_TEX_BENZENE = 0,  // 64 x 64 luminance: the aromatic-ring symbol
  GF_TEX_PLUS = 1,     // 32 x 32 luminance: positive pseudo-atoms
  GF_TEX_MINUS = 2,    // 32 x 32 luminance: negative pseudo-atoms
  GF_TEX_HAT = 3,      // 16 texels, 1D: stripe shading
  GF_TEX_CROSS = 7,    // 8 x 8 alpha: atom-level selection marker
  GF_TEX_LETTER_R = 8, // 16 x 16 alpha: residue level
  GF_TEX_LETTER_M = 9, // molecule level
  GF_TEX_LETTER_O = 10 // object level
};

// The hat profile of the 1D texture.
extern const float gfHatProfile[16];

// One-bit bitmaps, most significant bit first, rows from the bottom:
// size x size pixels, (size + 7) / 8 bytes a row.
const unsigned char* gfBitmap(int textureIndex, int* size);

// Generates the 61 names into names and uploads the seven bitmaps and the
// hat texture; the pixel maps for R, G and B must be set (initGL does).
void gfMakeTextures(unsigned int* names);
// Compiles list 4: the 7 x 7 cross with its origin at (3, 3).
void gfMakeCrossList();

// ---- image textures (the instance's GL context current)

// Loads the image into 2D texture name texture and leaves it bound:
// bottom row first, RGBA with alpha (every alpha that is not 0 set to the
// image's opacity), else RGB; wrapping by repetition with repeat, else
// clamped to the edge; linear filters. Without non-power-of-two textures
// the pixels are rescaled to power-of-two sides and aspect (when given,
// else 1) receives (w / h) / (tw / th); larger than the largest side they
// shrink to it. PNG decodes through imageGetRgb, JPEG through gdk-pixbuf.
// False, with a warning when l_warn is on, for an image that does not
// decode or a size the GL refuses (the texture then not bound).
bool gl_loadImageAsTexture2D(const KivImage& image, unsigned int texture, bool repeat, double* aspect,
                             bool alpha);
// Releases the texture's pixel storage; the name stays valid. 1.
int gl_freeTexture2D(unsigned int texture);
// The level of 2D texture name texture (-1: the one bound now) as PNG
// bytes of its RGBA pixels; the null string when the level is empty.
KivString texture2DAsPNG(int texture, int level);

#endif
