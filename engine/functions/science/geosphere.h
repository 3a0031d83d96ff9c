// The geodesic sphere of graphics objects: an icosahedron whose faces are
// split into equal triangles and blown up onto the sphere.
#ifndef VKB_ENGINE_FUNCTIONS_SCIENCE_GEOSPHERE_H
#define VKB_ENGINE_FUNCTIONS_SCIENCE_GEOSPHERE_H

struct S_VAGROB;

// The edge parts of the sphere at quality q: (2q) / 3 - 1 above 2, else 1.
int geoSphereParts(int quality);
// Replaces the geometry of grob by a geodesic sphere of radius around the
// origin: 10 s^2 + 2 points, 20 s^2 triangles, unit normals towards the
// centre (flag 0x800000), arrays in the scratch buffer, no lines or
// colours. Vertex 0 is the pole (0, 0, -1) direction. The point count, or
// 0 after an allocation failure or a sphere too large for 32-bit counts.
int grSphereIndex(int quality, S_VAGROB* grob, double radius);

#endif
