// Graphics as text for other programs, printed through the shell's output
// channel: graphics objects as Wavefront OBJ text (polylines and triangle
// fans joined, or the compact "heavy" form) and the current scene as a
// POV-Ray scene description (camera and lights from the view, CPK and ball
// atoms as spheres, triangles of graphics objects or of the captured scene
// as textured meshes).
#ifndef VKB_ENGINE_PROJECTFILE_WRGROB_H
#define VKB_ENGINE_PROJECTFILE_WRGROB_H

struct S_VAGROB;

// OBJ text of grob, or of every graphics object of the shell when null
// (numbers running on from one to the next). Vertex numbers start after
// appendGrobPoints when the shell's append flag is set. Command words:
// "simple" writes every segment and triangle on its own line; "heavy" the
// compact form of one object. 1; 0 after "[2854] no grobs found" or
// "[2855] vek-absurd in write grob MY".
int wrGrob(S_VAGROB* grob);

// POV-Ray text of the current scene. Command words: a number, the aspect
// ratio (default the drawing view's); "image" meshes the captured scene,
// one mesh per finish of the option surface= (a string array, one finish
// per display plane). 1, or 0 when the view cannot be read or a capture
// fails.
int wrPov();

#endif
