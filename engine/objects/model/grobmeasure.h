// Surface measures of graphics objects (area, enclosed volume with its
// envelope test, inside test by solid angle) and the centre, bounding box
// and enclosing sphere of a point set or of a selection's atoms.
#ifndef VKB_ENGINE_OBJECTS_MODEL_GROBMEASURE_H
#define VKB_ENGINE_OBJECTS_MODEL_GROBMEASURE_H

struct S_VAGROB;
struct S_VAMT;

// The area of the triangles (also left in r_out); with bit 61 of flags the
// envelope ratio of grobVolume too. 1, or 0 after a message.
int grobArea(const S_VAGROB* grob, double* area, double* ratio, unsigned long long flags);
// The volume enclosed by the triangles (signed by their winding) and the
// envelope ratio |sum of oriented normals| / area, 0 for a closed surface.
// 1, or 0 after a message.
int grobVolume(const S_VAGROB* grob, double* volume, double* ratio);
// The absolute sum of the signed solid angles of the triangles seen from
// point (4 pi inside a closed surface, 0 outside) in *value. 1, or 0 after
// a message (also for a point on a vertex).
int grobInside(const S_VAGROB* grob, const double* point, double* value);
// Centre, squared radius of the enclosing sphere about it and bounding box
// of the matrix's rows (x, y, z), or without a matrix of the atoms marked
// in slot; every output may be null. 1, or 0 when there is no point.
int box_and_sphere(const S_VAMT* matrix, int slot, double* cx, double* cy, double* cz, double* r2,
                   double* xmin, double* xmax, double* ymin, double* ymax, double* zmin, double* zmax);

#endif
