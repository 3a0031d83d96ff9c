// Fitting the view to what is shown: the bounding box of the displayed
// atoms (and of maps and graphics objects) in model or in view-aligned
// coordinates, the centre commands that move and zoom the view to it, the
// clipping plane taken from the view, and the removal of depth clipping.
#ifndef VKB_GRAPHICS_DISPLAY_CENTER_H
#define VKB_GRAPHICS_DISPLAY_CENTER_H

// The modelview saved by the last view-aligned measurement (its upper 3 x 3
// rotates model coordinates into view-aligned ones) and the points it
// counted.
extern double mtStatic[16];
extern int ndsgfat;

// center [static|plane] [selection] [map ...] [grob ...] [R_xyzr] [only]
// [margin=R]: 1, or 0 after "[1156] overflow in graphic size". With
// nothing shown it warns "[443] nothing is displayed" (silent off screen).
int vkCenter();
// center static: the view-aligned fit; 1.
int vkCenterStatic();
// The view-aligned fit without redrawing (menu, mouse, view restoring):
// slot of the atoms (below 1 with the mouse connected: slot 2), flags bit 22
// keeps the zoom, bit 32 measures graphics objects view-aligned. 1.
int centerStatic(int slot, unsigned long long flags, double margin);
// center plane [foreground|background]: GRAPHICS.clippingPlane from the
// view. 0 before the graphics starts, else 1.
int vkCenterPlane();
// Resets the box and adds the shown atoms of slot (-1: none; 0: every
// object) in model coordinates.
void clgfsz(int slot);
// The same in view-aligned coordinates (saving mtStatic); a negative slot
// or graphics not started falls back to clgfsz.
void clgfszStatic(int slot);
// Adds a point to the graphic-size box.
void gfExtendBox(double x, double y, double z);
// Whether the box holds no point.
bool gfBoxEmpty();
// display plane [selection]: word 0 of the selection's atoms (all objects
// without a selection, else only the current object) and of their
// residues becomes the OR of the shown planes' words; the current plane
// counts as used; the lists are rebuilt and the view centred statically.
int vkDsPlane();
int vkDsPlaneNusl(int slot, int allObjects);
// Depth clipping off around the graphics centre: the depth range spans the
// shown items. The result of the redraw.
int unClip();

#endif
