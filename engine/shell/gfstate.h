// What the interpreter needs of the graphics-window state until the display
// subsystem is built: the window extension record with its image slots, font
// list, clipping planes and the window data block that start-up fills.
#ifndef VKB_ENGINE_SHELL_GFSTATE_H
#define VKB_ENGINE_SHELL_GFSTATE_H

#include "base/kivstringvector.h"  // for the font list

enum {
  GF_IMAGE_SLOTS = 58,
  GF_VIEW_RANGE = 8,
  GF_CLIP_PLANES = 8,
  GF_CLIP_NAME = 8
};

// One slot of the window's image list; index -1 while the slot is free.
struct GF_IMAGE_SLOT {
  int index;
};

// One clipping-plane record of the display.
struct GF_CLIP_PLANE {
  char name[GF_CLIP_NAME];
  double scale;
  double range;
  double angle;
};

// The graphics-window data block.
struct GF_WINDOW_DATA {
  double viewRange[GF_VIEW_RANGE];  // -1 until a view is set
  int pickedItem;                   // -1: nothing picked
  double stereoShear[16];           // 4 x 4, row by row
  double distanceRestraintLimit;    // lowest float: no limit
  double hbondLimit;
  double clashLimit;
  double displayDefaults[3];
};

// The graphics-window extension of a shell (reached as sh->ext).
struct GF_WINDOW_DATA_EXT {
  GF_WINDOW_DATA_EXT();
  GF_IMAGE_SLOT images[GF_IMAGE_SLOTS];
  KivStringVector fonts;
  GF_CLIP_PLANE clipPlanes[GF_CLIP_PLANES];
  GF_WINDOW_DATA data;
};

#endif
