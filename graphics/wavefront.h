// Wavefront files of graphics objects: the OBJ reader, MTL material
// libraries (read, written, the read material command) and the OBJ writer
// with its export command.
#ifndef VKB_GRAPHICS_WAVEFRONT_H
#define VKB_GRAPHICS_WAVEFRONT_H

#include <cstdio>  // for FILE

struct S_VAGROB;
class GrobMtlLib;

// Fills the new, empty grob from the OBJ file path (arrays in the shell's
// scratch buffer when inScratch is nonzero). false: the caller deletes it.
bool readGrobWavefront(int inScratch, S_VAGROB* grob, const char* path);
// Empties library and fills it from the MTL file path; true when the whole
// file was read.
bool readWavefrontMTL(GrobMtlLib& library, const char* path);
// read material: a material library file into a graphics object variable.
bool vkReadMaterial();
// Writes grob's library to file; imagesDir (may be null) receives the
// texture images.
bool wrWavefrontMTL(const S_VAGROB* grob, FILE* file, const char* imagesDir);
// Writes grob to file as OBJ, mtllibName (may be null) on its "mtllib"
// line. false only for a null grob.
bool wrWavefrontOBJ(const S_VAGROB* grob, FILE* file, const char* mtllibName);
// Exports grob as OBJ with its MTL and images; the file name is the next
// string argument, else defaultName, else the grob's name. Always true.
bool vkWriteWavefront(const S_VAGROB* grob, const char* defaultName);

#endif
