// The point, normal and triangle arrays a scene reader gathered, copied
// into its graphics object.
#ifndef VKB_GRAPHICS_SCENES_SCENEARRAYS_H
#define VKB_GRAPHICS_SCENES_SCENEARRAYS_H

#include "base/values/gvector.h"

struct S_VAGROB;

// Points (3 floats each), their normals (padded with zeros, cut to the
// points; without normals none unless normalsAlways) and triangles (3
// indices each) into grob, in the scratch area (scratch) or on the heap.
// False when a count does not fit or memory runs out.
bool putSceneArrays(S_VAGROB* grob, bool scratch, const GVector<float>& points, const GVector<float>& normals,
                    const GVector<int>& triangles, bool normalsAlways);
// The same, the points and then the normals released as soon as each is
// copied (the triangles stay: they tell what was read), so that the copy
// never holds both sets whole at once.
bool moveSceneArrays(S_VAGROB* grob, bool scratch, GVector<float>& points, GVector<float>& normals,
                     const GVector<int>& triangles, bool normalsAlways);

#endif
