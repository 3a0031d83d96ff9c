// The tori, ellipsoids and cylinders of the function Grob: the solids of
// the rendering core written into a graphics object, centred at the
// origin along z.
#include "engine/functions/science/grobsolid_services.h"

#include "engine/shell/vars/vkvars.h"
#include "graphics/render/solids.h"

int grobSolid(S_VAGROB* grob, int kind, double a, double b, int quality) {
  static const float kWhite[4] = {1.f, 1.f, 1.f, 1.f};
  const S_DBVECT_ origin{0., 0., 0.}, axis{0., 0., 1.};
  if (kind == 0) drawTorus3d(kWhite, quality, grob, a, b, origin, axis);
  else if (kind == 1) drawEllipsoid3d(kWhite, quality, grob, 0, a, b, origin, axis);
  else drawCylinder3d(kWhite, quality, grob, 0, a, b, origin, axis);
  if (grob->norm) grob->flags |= GROB_ORDERED_TRIPLES;
  return 1;
}
