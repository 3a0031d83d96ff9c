// The skin's debugging drawings into display list 5: full contact circles
// (gf_3dring), arcs about a given axis (gf_3darc) or about the normal of
// their end points (gf_3darc1), and the drawing calls they and the patch
// triangulation's view make. The calls are weak no-ops here; the display
// library (graphics/render/skindebuglist.cpp) gives the OpenGL forms.
#ifndef VKB_ENGINE_FORCEFIELD_SURFACE_SKINDEBUG_H
#define VKB_ENGINE_FORCEFIELD_SURFACE_SKINDEBUG_H

// Drawing calls of list 5: open (the old list deleted, compiling begins),
// close (compiling ends), colour by palette entry, a figure begun as
// points (0) or a line strip (1), its vertices, its end.
void skdlOpen();
void skdlClose();
void skdlColor(int k);
void skdlBegin(int strip);
void skdlVertex(double x, double y, double z);
void skdlEnd();

// Each looks at the first character of text: 'i' opens list 5, 'c' closes
// it and redraws, anything else draws one figure into the open list.
// The circle where the sphere of radius r about c meets the plane through
// c + v normal to v, in palette colour k; nothing for a plane that misses.
void gf_3dring(const char* text, const double* c, int k, double r, const double* v);
// The arc from c + s to c + e about the axis o through c + o, m x 0.1
// radians a step.
void gf_3darc(const char* text, const double* c, int k, int m, const double* o,
              const double* s, const double* e);
// The arc from c + s to c + e about the normal of (s - o) and (e - o),
// 0.1 radians a step.
void gf_3darc1(const char* text, const double* c, int k, const double* o, const double* s,
               const double* e);

#endif
