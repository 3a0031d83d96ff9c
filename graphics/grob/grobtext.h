// The engine's older, Wavefront-like text form of graphics objects: "v"
// points, "vt" colours, "vn" normals, "f" polygons and "l" polylines,
// read in two passes over the shell's input buffer.
#ifndef VKB_GRAPHICS_GROB_GROBTEXT_H
#define VKB_GRAPHICS_GROB_GROBTEXT_H

// Reads the loaded input buffer into the new graphics-object variable
// name; path names the file in messages and becomes its file name. false
// after a reported failure (no variable left).
bool rdWavefront(const char* path, const char* name);

#endif
