// The OpenGL form of the dot-surface display lists: installs the drawing
// calls that the dot-surface builder makes for each atom's list.
#ifndef VKB_GRAPHICS_RENDER_DOTLIST_H
#define VKB_GRAPHICS_RENDER_DOTLIST_H

// Points the builder's dotListSink at the GL calls unless another sink is
// installed. They draw only while a window is started, so builds without
// one still register the atoms.
void installDotLists();

#endif
