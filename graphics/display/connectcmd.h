// The connect command: attaches the mouse to molecules, objects and
// graphics objects, or (connect none) detaches it. It sets the same marks
// that the mouse-side connect of graphics/render/connect.cpp sets: the connect
// bit of objects and molecules, GROB_CONNECTED and vxConnect.
#ifndef VKB_GRAPHICS_DISPLAY_CONNECTCMD_H
#define VKB_GRAPHICS_DISPLAY_CONNECTCMD_H

// connect [<os>|<ms>] [<grob> ..] [append|add] [none]: 1, or 0 after an
// error message. Declared for the command switch in
// engine/shell/interp/interp_pending.h too.
int vkConnect();

#endif
