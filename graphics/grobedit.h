// The keys that edit graphics objects selected for editing: e and q step
// their line or solid colour (or, when nothing is edited, the background
// colour) through the palette, Ctrl+x steps their display style.
#ifndef VKB_GRAPHICS_GROBEDIT_H
#define VKB_GRAPHICS_GROBEDIT_H

// key 'e', 'q' or 'x' with the Ctrl and Alt flags; true when handled.
bool grobEditStuff(int key, int ctrl, int alt);
// The display style after style: with triangles lines, solid, smooth
// solid, smooth solid with lines, solid with lines, dots, lines again;
// without triangles lines and dots.
unsigned nextGrobStyle(unsigned style, bool triangles);

#endif
