// The write image back-end: the screen capture of the write and make image
// commands stored as PNG or SGI RGB files and as album images; the stereo
// warning of the image writers; the picture the image-to-memory command
// keeps.
#ifndef VKB_ENGINE_IO_WRITE_WRIMAGE_H
#define VKB_ENGINE_IO_WRITE_WRIMAGE_H

#include "base/values/kivstring.h"

struct S_VAPTAY;

// The PNG bytes of the image-to-memory command's last picture; null until
// it made one, for the whole process.
extern KivString imageForClipboard;

// Captures the scene and stores it. path: the file and the album image's
// name; *width, *height: the size asked (0: the window's), set to the
// size captured; format: cm_png for PNG, any other code for SGI RGB;
// album (or null): the picture is added to it as a PNG image named after
// the path's file name, unique within the album; flags: the write
// command's option flags, KF_write to write the file. Options of the
// current command: comment=, bw, color, stereo, compress (defaults
// IMAGE.color and IMAGE.compress). 1 when an image of non-zero size was
// stored, else 0; a failure leaves no album image.
int wrImageGifRgb(const char* path, int* width, int* height, int format, S_VAPTAY* album,
                  unsigned long long flags);

// The warning that a stereo image is not scaled, through wrou; callers
// print it only with l_warn on.
void wrou_stereowarn();

#endif
