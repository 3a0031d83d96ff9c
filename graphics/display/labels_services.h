// Least forms of what the labels and their commands need of subsystems not
// built yet: the torsion energy terms and the X font listing. Each group
// goes when its owner lands.
#ifndef VKB_GRAPHICS_DISPLAY_LABELS_SERVICES_H
#define VKB_GRAPHICS_DISPLAY_LABELS_SERVICES_H

struct S_AT_;
struct S_CMWD;

// ---- force field (torsion types of the atom's internal-coordinate record)
// Whether the atom's torsion turns about its own bond (its kind is not a
// phase angle).
bool torsionOnBond(const S_AT_* atom);
// The barrier of the atom's torsion type, 0 when it has none.
double torsionBarrier(const S_AT_* atom);
// The torsion energy of the tabulated potential at the current angle.
double torsionEnergy(const S_AT_* atom);

// ---- raster fonts: the X fonts the server offers (list font system)
int lsFonts();

#endif
