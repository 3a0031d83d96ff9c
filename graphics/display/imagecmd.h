// The image commands: read image (PNG or JPEG files into an album), rename image, and the writers of
// the image forms of the write command: the scene as a PNG file or kept
// in memory, the images of an album or of a chemical array as files, the
// alignment picture (not drawn here).
#ifndef VKB_GRAPHICS_DISPLAY_IMAGECMD_H
#define VKB_GRAPHICS_DISPLAY_IMAGECMD_H

#include "base/values/kivstringvector.h"  // the file names of a read

class Chemical;
struct S_VAPTAY;

int vkReadImage();
int vkRenameImage();
// The rename forms of an album of item kind `kind` on the command's words
// (the album, a 1-based index, the new name): the item to rename, made
// when its slot is empty, and the name in *name; null after the message
// with the syntax text.
// The file names of a read command: its string array, else its one
// string.
KivStringVector commandFileNames();
void* albumItemToRename(int kind, const char* syntax, const char** name);
// write png [transparent] <s_file> [r_scale | window={w,h}] [store]
// [library=s] [display]: the scene rendered at the asked size, bounded by
// the GL viewport limit with its proportions kept.
int vkWriteGlImagePNG();
// write image memory [window={w,h}]: the scene's PNG bytes kept in
// imageForClipboard.
int vkWriteImageMemory();
// write image <album> {S_names | s_path}, write image <chemicals> s_file.
int vkWriteImage(S_VAPTAY* array);
// write image of an alignment: the request of a desktop GUI, which this
// system does not have; nothing is drawn. 1.
int vkWriteAlignmentImage(const char* alignment);
// A chemical drawn as a picture into file (null: printed); this system
// draws none and answers false.
bool wrChemicalImage(const void* chemical, const char* file, int width, int height, const char* displayOptions,
                     int background, const Chemical* highlight);

#endif
