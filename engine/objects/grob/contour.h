// Map contouring: the request reader shared by make grob's contour forms
// and show volume, the grid-to-Cartesian conversion in floats, the wire
// (marching squares) and solid (five tetrahedra per cube) isosurfaces and
// the volume above the level inside the index box.
#ifndef VKB_ENGINE_OBJECTS_GROB_CONTOUR_H
#define VKB_ENGINE_OBJECTS_GROB_CONTOUR_H

struct S_VAMP;
struct S_AT_;
typedef S_AT_ S_AT;

// Flags of a contour request.
enum {
  CONTOUR_EXACT = 0x400,  // the level is absolute
  CONTOUR_ADD = 0x4000    // the value was added to the previous level
};

// The contour request read from the current command.
struct ContourRequest {
  S_VAMP* map;
  S_AT** atoms;  // null-terminated atom filter, or null
  double margin;
  float level;
  int i0, j0, k0, i1, j1, k1;  // sections, rows, columns; inclusive
  unsigned long long flags;
};

namespace contour {
extern int vxBox;        // the keyword box was given
extern int vxPotential;  // the keyword potential was given
extern int contourSlot1;  // potential mode: the source atoms' selection slot
extern int contourSlot2;
}  // namespace contour

// Reads the map, level, index box and atom filter from the command. 1, or
// 0 after its message.
int vkContourArgs(ContourRequest* r);
// Cartesian point of fractional grid indices (section i, row j, column k).
void grtocof(const void* header, float* point, double i, double j, double k);
// The text after "Sigma: " (7 characters at most, static buffer), or null
// for a null or empty text; *exact tells whether the text holds "Exact".
char* getGrobSigma(const char* text, int* exact);
// The Coulomb potential of the current object's atoms in contour
// selection 1 (charge / distance) at the nodes of section i of the
// potential grid: NC x NR floats, column fastest, valid until the layer
// after next. Null when the grid is empty or memory runs out.
float* mkPotentialLayerCoulomb(const void* header, int i);
// True when the point lies strictly inside the sphere (radius + margin) of
// one of the atoms.
bool contourKeeps(S_AT* const* atoms, double margin, const float* point);

// make grob <map> [wire|solid]: 1, or 0 after a message.
int grContour(int headerFlag);
// The solid branch's walker. 1, or 0 after a message.
int grContourSolid(const ContourRequest& r);
// show volume <map>: the volume in r_out. 1, or 0 after a message.
int grVolume();

#endif
