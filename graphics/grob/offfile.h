// OFF files of graphics objects: the reader (header letters C, N, 4, ST
// and n; faces of any size as triangle fans; face colours as materials)
// and the writer of points, normals, colours, triangles and segments.
#ifndef VKB_GRAPHICS_GROB_OFFFILE_H
#define VKB_GRAPHICS_GROB_OFFFILE_H

#include <cstdio>  // for FILE

struct S_VAGROB;

// Fills the new, empty grob from the OFF file path (arrays in the shell's
// scratch buffer when scratch is true). false after a reported failure:
// the caller deletes the variable.
bool readGrobOFF(bool scratch, S_VAGROB* grob, const char* path);
// Writes grob as OFF text to the open file: 1, or 0 for a null grob.
int wrGrobOFF(const S_VAGROB* grob, FILE* file);
// Writes grob to the file the write command names next (default: name,
// else the grob's name; ".off" added when it has no extension). Always 1.
int vkWriteGrobOFF(const S_VAGROB* grob, const char* name);

#endif
