// Ribbons: one run of consecutive residues swept into flat boxes (helices,
// strands ending in arrows), round tubes, or in the smooth style one tube
// that flattens in helices and strands, along natural cubic splines through
// guide points and side vectors. Protein guides are the carbonyl carbons;
// nucleic guides are the phosphates, with base slabs and the base links and
// base-pair links of the molecule's base-link list (graphics/render/ribbonna.cpp).
#ifndef VKB_GRAPHICS_RENDER_RIBBON_H
#define VKB_GRAPHICS_RENDER_RIBBON_H

#include <cstdint>

struct S_RE_;
struct S_AT_;

// Longest run, in residues, that a ribbon is drawn for.
enum { RIBBON_MAX_RUN = 2559 };

// Tessellation of the sweep for GRAPHICS.quality q: points on a tube's
// cross-section, segments per residue, segments of an arrow head.
struct RibbonResolution {
  int ringPoints;   // max(3, floor(2q - 1.5))
  int segments;     // max(5, 5 floor(q/5 + 0.5))
  int arrow;        // 2 segments / 5
};
RibbonResolution ribbonResolution(int quality);

// Draws the run of count residues from first into the open display list
// (GL state changed only in colour, material and colour-material mode). A
// nucleic run (first residue of kind 2) also draws its base slabs and
// extends the molecule's base-link list. options: none used yet. 1, or 0
// after an error (run too long, a residue without atoms, no memory).
int mkRibbon(S_RE_* first, int count, long long options = 0);

// One flat slab for the base whose base atom is given (C4 of a purine, N3
// of a pyrimidine), into the open display list; nothing for codes other
// than A, C, G, T, U or when the atoms that fix its plane are missing.
void makeBasePill(S_AT_* base);

// What the protein and nucleic halves share.
namespace ribbon {

struct V3 {
  float x, y, z;
};
inline V3 operator+(V3 a, V3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
inline V3 operator-(V3 a, V3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
inline V3 operator*(float s, V3 a) { return {s * a.x, s * a.y, s * a.z}; }
inline float dot(V3 a, V3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
inline V3 cross(V3 a, V3 b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }

// Guide arrays of the run being drawn, index 0..n: spline parameter t,
// guide points p and side vectors d.
struct Guides {
  float t[RIBBON_MAX_RUN + 2];
  V3 p[RIBBON_MAX_RUN + 2];
  V3 d[RIBBON_MAX_RUN + 2];
};

// The colour rules of one call: palette record of a colour byte, the
// contrast variant, the selection and connection highlight, the specular.
struct Shading {
  uint32_t selectionBit;  // as_graph's bit
  bool highlight;         // GRAPHICS.selectionStyle "color" or "both"
  bool whiteShine;        // shineStyle "white"
  int lightyellow;        // palette index, -2 when the palette lacks it
};
Shading currentShading();
// Sends the residue's colour for colour byte c (contrast variant when
// contrast is true and the residue asks for it) as specular material and
// colour.
void setResidueColour(const Shading& shade, const S_RE_* residue, unsigned char c, bool contrast);
// Sends the last colour of setResidueColour again: after a fan or quad of a
// display list, so that the strips after it are kept (see ribbon.cpp).
void reissueColour();

// The nucleic guides of a run: guide points, smoothed side vectors, base
// slabs (unless "ball") and the base links and base pairs of the
// molecule's base-link list. *phosphates tells whether any residue has a
// "p" atom (without one the run draws no ribbon). 1, or 0 after an error.
int nucleicGuides(S_RE_* first, int n, Guides& g, const Shading& shade, bool* phosphates);

}  // namespace ribbon

#endif
