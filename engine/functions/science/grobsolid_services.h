// The tori, ellipsoids and cylinders of Grob, written into a graphics
// object by the rendering core's solids (graphics/render/grobsolid.cpp);
// without the display they are not supported.
#ifndef VKB_ENGINE_FUNCTIONS_SCIENCE_GROBSOLID_SERVICES_H
#define VKB_ENGINE_FUNCTIONS_SCIENCE_GROBSOLID_SERVICES_H

struct S_VAGROB;

// kind 0 torus (major and tube radius), 1 ellipsoid (the two semi-axes),
// 2 cylinder (radius and length), centred at the origin along z. 1, or 0
// after a reported failure.
int grobSolid(S_VAGROB* grob, int kind, double a, double b, int quality);

#endif
