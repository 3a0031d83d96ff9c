// The dot surface of atom selections: accessible areas per atom and their
// sum, the enclosed volume, Born and acceptor areas, Gaussian marks in the
// current map and the accessible dots as an array.
#ifndef VKB_ENGINE_FORCEFIELD_SURFACE_DOTSURFACE_SERVICES_H
#define VKB_ENGINE_FORCEFIELD_SURFACE_DOTSURFACE_SERVICES_H

// Option bit: neighbours only from the atom's own molecule.
const unsigned long long DTSF_SAME_MOLECULE = 0x400000000000ull;
// Option bit of mkdtsf_smooth: the probe is GRAPHICS.surfaceProbeRadius
// (else vwExpand).
const unsigned long long DTSF_SMOOTH_PROBE = 0x200ull;

// The drawing calls of the display mode, installed by the renderer: open
// starts compiled list id (deleting an old one) with the point size and
// begins points, vertex adds a dot, close ends the points and the list and
// sets the point size back. With none installed the display mode registers
// the atoms and computes their dots without drawing.
struct DotListSink {
  void (*open)(int id, double pointSize);
  void (*vertex)(const double* q);
  void (*close)(double pointSize);
};
extern const DotListSink* dotListSink;

// Dot surface of the atoms marked in selSlot and slot 0, hidden by the
// atoms marked in envSlot and slot 0, over every object marked in both.
// mode is a command-word code: cm_area (each atom's accessible area, or
// fraction under accessMethod "relative surface", into S_AT::area, the
// total into r_out), cm_volume (the enclosed volume into r_out), cm_born
// (areas on spheres deepened by mimelDepth), cm_hbond (areas of the
// acceptors' lone-pair spheres), cm_grid (marks in sh->currentMap),
// cm_matrix (*out: scratch space holding a float count c and c triples
// x, y, z of the accessible dots), cm_display (each atom's dots in list
// 91 + its slot of the dot-surface registry sh->ext->dotBalls; atoms
// already there are taken out of selSlot and keep their lists; probe and
// density from the GRAPHICS settings). Any other code counts areas like
// cm_area without r_out. 1, or 0 after the message.
int mkdtsf(int selSlot, int envSlot, int mode, unsigned long long flags, void** out);

// The smoothed dot display: atoms of every object with bit selSlot (and a
// van der Waals type, not big) get lists 91 + registry slot as in the
// display mode; their neighbours are the atoms with bit envSlot. Dots near
// crevices are pushed outwards until they settle (or dropped) and dots
// within 0.1 A of the last one drawn are left out. Radii Rvw + probe. 1, or
// 0 after the message.
int mkdtsf_smooth(int selSlot, int envSlot, unsigned long long flags);

#endif
