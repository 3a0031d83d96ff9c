// The OpenGL form of the dot-surface display lists: installs the drawing
// calls that the dot-surface builder makes for each atom's list, and keeps
// the dot-ball list free of atoms that are gone.
#ifndef VKB_GRAPHICS_DOTLIST_H
#define VKB_GRAPHICS_DOTLIST_H

// Points the builder's dotListSink at the GL calls unless another sink is
// installed. They draw only while a window is started, so builds without
// one still register the atoms.
void installDotLists();

// Empties the dot-ball entries whose atoms are no longer in an object's atom
// chain or show dots in no display word, and trims nDotBalls. The deletion
// of atoms leaves their entries behind; callers that read the atoms of the
// entries call this first. Walks the atoms only after atoms changed.
void dotBallsLive();

#endif
