// What the element labels and site boxes need of the site drawer, which
// is not built yet: its least form in graphics/decorlabels_services.cpp
// goes when the drawer lands.
#ifndef VKB_GRAPHICS_DECORLABELS_SERVICES_H
#define VKB_GRAPHICS_DECORLABELS_SERVICES_H

struct S_ML_;
struct S_SWFT;

// The bounding box (smallest x, y, z, largest x, y, z) of a polymer
// site's points: the reference atoms of its range ends, of its third and
// fourth residues when it has them, and of the records that continue it.
// The number of points; 0 (box untouched) when its range does not lie in
// the molecule.
int siteBox(const S_ML_* molecule, const S_SWFT* site, float box[6]);

#endif
