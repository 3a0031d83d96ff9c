// Points and directions through a WMatrix, as the scene readers place
// their models (the COLLADA node walk, the 3DXML assembly): row vectors,
// p' = (x, y, z, w)·M with the translation in m12..m14.
#ifndef VKB_GRAPHICS_SCENES_SCENETRANSFORM_H
#define VKB_GRAPHICS_SCENES_SCENETRANSFORM_H

class WMatrix;
class KivString;
struct WPoint;

// x, y, z become the first three components of (x, y, z, w)·M, computed
// in double precision: w = 1 for a position, 0 for a direction.
void transformPoint(const WMatrix& m, float& x, float& y, float& z, float w);
void transformPoint(const WMatrix& m, WPoint* p, float w);

// One COLLADA transformation element's text applied to *m (type: 1 matrix,
// row by row, replacing M; 2 scale, 3 translate and 4 rotate (axis and
// degrees, about the components exactly 1) each multiplying from the
// left, M <- T·M). Numbers are separated by blanks, commas and line ends;
// one that does not convert reads as 0. Other types change nothing.
void transformMatrix(const KivString& text, int type, WMatrix* m);

#endif
