// The display services trajectory playback calls (graphics/ defines them:
// center.cpp, lights.cpp, dscolor.cpp); programs without the display link
// the weak least forms of dstraj_services.cpp, which do nothing.
#ifndef VKB_ENGINE_MAPS_DSTRAJ_SERVICES_H
#define VKB_ENGINE_MAPS_DSTRAJ_SERVICES_H

struct S_VAIIAY;

// Resets the graphic-size box and adds the shown atoms of slot (0: every
// object) in model coordinates.
void clgfsz(int slot);
// The view rotation about the graphics centre; with setProjection a fresh
// projection scaled to the graphics size.
void mkgfct(int setProjection, int clipDepth);
// Multiplies the model-view by v -> R (v - c) + t (R the upper 3 x 3 of
// the column-major m, c its elements 3, 7, 11, t its elements 12 to 14).
void vkModifyModelViewB(double* m);
// Recolours the ribbons from the residues' secondary-structure codes.
void krRibbon(int nuslat, const S_VAIIAY* colours, unsigned long long options);
#endif
