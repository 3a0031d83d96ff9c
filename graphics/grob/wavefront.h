// Wavefront files of graphics objects: the OBJ reader, MTL material
// libraries (read, written, the read material command) and the OBJ writer
// with its export command, and the shared textures directory.
#ifndef VKB_GRAPHICS_GROB_WAVEFRONT_H
#define VKB_GRAPHICS_GROB_WAVEFRONT_H

#include <cstdio>  // for FILE

struct S_VAGROB;
class GrobMtlLib;
class KivString;
template <class T> class KivStringHash;

// Fills the new, empty grob from the OBJ file path (arrays in the shell's
// scratch buffer when inScratch is nonzero). false: the caller deletes it.
// fetched: the file came from an address, so its "mtllib" and "map_Kd"
// names may not reach another directory.
bool readGrobWavefront(int inScratch, S_VAGROB* grob, const char* path, bool fetched = false);
// Empties library and fills it from the MTL file path; true when the whole
// file was read. fetched as for readGrobWavefront.
bool readWavefrontMTL(GrobMtlLib& library, const char* path, bool fetched = false);
// Material name to index, the first material of a name winning, in
// ceil(sqrt(n)) buckets (at least one).
KivStringHash<int> buildNameHash(const GrobMtlLib& library);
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
bool vkWriteWavefront(S_VAGROB* grob, const char* defaultName);
// The directory "textures" under the program's home directory, ending
// in "/".
KivString vkTexturesDir();

#endif
