// Graphics objects selected for editing, and the keys that edit them: e
// and q step their line or solid colour (or, when nothing is edited, the
// background colour) through the palette, Ctrl+x steps their display
// style.
#ifndef VKB_GRAPHICS_RENDER_GROBEDIT_H
#define VKB_GRAPHICS_RENDER_GROBEDIT_H

#include "engine/shell/interp/rename_services.h"  // selectGrob, declared for the engine

// Set while some graphics object is selected for editing.
extern int vxGrobEdit;
// selectGrob (engine/shell/interp/rename_services.h): the editing mark is
// GROB_EDITED of the display words. Mode 0 marks only grob, 1 adds it, 2
// removes it (no object: removes every mark), 3 toggles it, 5 takes the
// mode from GRAPHICS.selectionMode; other modes change no mark. Then
// vxGrobEdit follows the marks and the graphics box is rebuilt around the
// marked objects. With no graphics objects at all only vxGrobEdit is
// cleared. Under l_bug a given object's new state is traced. 1.
int selectGrob(S_VAGROB* grob, int mode);

// key 'e', 'q' or 'x' with the Ctrl and Alt flags; true when handled.
bool grobEditStuff(int key, int ctrl, int alt);
// The display style after style: with triangles lines, solid, smooth
// solid, smooth solid with lines, solid with lines, dots, lines again;
// without triangles lines and dots.
unsigned nextGrobStyle(unsigned style, bool triangles);

#endif
