// Graphics objects from skins and from matrices, and the merging of
// coincident points of a graphics object.
#ifndef VKB_ENGINE_OBJECTS_GROBMAKE_H
#define VKB_ENGINE_OBJECTS_GROBMAKE_H

struct S_VAMT;
struct S_VAGROB;

// make grob skin|surface|clash: kind is the keyword code of the form.
int vkMkGrobSkin(int kind);
// make grob M_matrix ...: a wire, solid or bar surface of the matrix.
int vkMkGrobMt(S_VAMT* matrix);
// Merges coincident points (average: whatever their normals, averaging
// them). 1, or 0 when memory ran out.
int uniqueGrobPoints(int average, S_VAGROB* grob);

#endif
