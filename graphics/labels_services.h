// Least forms of what the labels and their commands need of subsystems not
// built yet: the torsion energy terms, the X font listing and the set label
// forms of tables, chemicals and pair-distance sets. Each group goes when
// its owner lands.
#ifndef VKB_GRAPHICS_LABELS_SERVICES_H
#define VKB_GRAPHICS_LABELS_SERVICES_H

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

// ---- tables, chemicals and pair distances: their set label forms
// Whether the current command's first argument is a table, a parray of
// chemicals or of pair-distance sets; those forms report [2796].
bool setLabelOtherForm(int* result);

#endif
