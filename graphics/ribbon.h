// Ribbons: one run of consecutive residues swept into flat boxes (helices,
// strands ending in arrows), round tubes, or in the smooth style one tube
// that flattens in helices and strands, along natural cubic splines through
// guide points and side vectors. Protein guides are the carbonyl carbons;
// nucleic guides are the phosphates, with base slabs and the base links and
// base-pair links of the molecule's base-link list (graphics/ribbonna.cpp).
#ifndef VKB_GRAPHICS_RIBBON_H
#define VKB_GRAPHICS_RIBBON_H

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

#endif
