// Vertex normals of a graphics object from its triangles, each triangle's
// normal weighted by its angle at the vertex.
#ifndef VKB_ENGINE_SHELL_INTERP_GROBNORMAL_H
#define VKB_ENGINE_SHELL_INTERP_GROBNORMAL_H

struct S_VAGROB;

// Fills the object's vertex normals (made when it has none). 1, or 0 after
// the allocation message.
int mkGrobNormal(S_VAGROB* grob);

#endif
