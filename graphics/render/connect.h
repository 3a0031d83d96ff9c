// Connect mode: the connect toggle of a picked atom or graphics object,
// the Connect Object action and the way out of connect mode.
#ifndef VKB_GRAPHICS_RENDER_CONNECT_H
#define VKB_GRAPHICS_RENDER_CONNECT_H

struct S_AT_;
struct S_VAGROB;

#include "graphics/render/grobedit.h"  // vxGrobEdit: objects selected for editing

// The Alt connect key was pressed; the mouse is connected to a variable.
extern int vxAltConnect, vxVaConnect;

// The connect toggle of a picked atom (else the picked graphics object):
// exclusive, or with toggle only the picked one flips. All lists are
// recompiled; 1, or 0 when nothing is picked.
int connectToggle(S_AT_* atom, S_VAGROB* grob, int toggle);
// Connect Object: with nothing picked leaves connect mode; otherwise
// connects the picked object alone (flipping it). 1.
int vkConnectObject(S_AT_* atom, S_VAGROB* grob);
// Leaves connect mode: everything disconnected, editing marks and the
// graphics box cleared, rocking and stack play stopped, the mouse mode
// back to Rotation. 1.
int maskRestore();

#endif
