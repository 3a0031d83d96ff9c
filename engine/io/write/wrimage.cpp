// The write image back-end: the capture of makeImage (bottom row first)
// turned top row first in place and handed to the PNG or SGI RGB writer,
// into a file, an album image or both. Page input reaches the file only
// through efopen, which asks the page gate and the overwrite question.
#include "engine/io/write/wrimage.h"

#include <cstdio>
#include <cstdlib>  // for free
#include <cstring>  // for memcpy

#include "base/io/kivdir.h"
#include "base/io/kivimage.h"
#include "base/values/kivstringvector.h"
#include "engine/io/write/display_services.h"      // for stereoIsOn
#include "engine/io/write/vkgif.h"
#include "engine/io/write/vkpng.h"
#include "engine/projectfile/makeimage.h"
#include "engine/shell/interp/cmwords.h"
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/nametable.h"  // for settingOn
#include "engine/shell/interp/vocabulary.h"
#include "engine/shell/vars/vkvars.h"
#include "engine/util/filehelp.h"  // for efopen
#include "tables/shell/imagealbum.h"
#include "tables/shell/pitem.h"

KivString imageForClipboard;

namespace wrimage {

// Options of the current command that shape the picture.
struct S_IMOPT {
  KivString comment;  // a copy: the capture redraws while the words wait
  int colour, stereo, compress;
};

S_IMOPT readOptions() {
  S_IMOPT o;
  if (const char* text = geopst(cm_comment)) o.comment = KivString(text);
  // Both words are taken off the command, whichever decides.
  const int bw = gecmop(cm_bw), color = gecmop(cm_color);
  o.colour = !bw && (color || settingOn("IMAGE.color"));
  o.stereo = gecmop(cm_stereo) || stereoIsOn();
  o.compress = gecmop(cm_compress) || settingOn("IMAGE.compress");
  return o;
}

// A new image item named after the path's file name, unique in the album;
// null after [4040].
KivImage* newAlbumImage(S_VAPTAY* album, const char* path) {
  KivImage* item = static_cast<KivImage*>(pitem_make_default(PT_IMAGE));
  if (!item) {
    wrer("[4040] image creation error.\n");
    return nullptr;
  }
  KivString rest;
  KivString extension = KivDir::fileExtension(KivDir::fileNameWExt(KivString(path)), &rest);
  KivString dotted = extension.isNull() ? KivString("") : KivString(".") + extension;
  item->expandFields();
  item->stringFields.r(KivImage::NameSlot) = imageUniqueName(album, rest, dotted);
  return item;
}

// Swaps the rows end for end; the row after the last is the scratch row.
void flipRows(unsigned char* pixels, int height, size_t rowLength) {
  unsigned char* spare = pixels + static_cast<size_t>(height) * rowLength;
  for (int top = 0, bottom = height - 1; top < bottom; top++, bottom--) {
    unsigned char* a = pixels + static_cast<size_t>(top) * rowLength;
    unsigned char* b = pixels + static_cast<size_t>(bottom) * rowLength;
    memcpy(spare, a, rowLength);
    memcpy(a, b, rowLength);
    memcpy(b, spare, rowLength);
  }
}

// Writes an album image's bytes to the file (written is the size the
// writer gave) and closes it. The size, or 0 after an error when the bytes
// did not all reach the file: a short disk is not a written picture.
long finishFile(FILE* file, const char* path, const KivImage* item, long written) {
  int ok = written != 0 && (!item || image_write_to_file(item, file));
  if (fclose(file) != 0) ok = 0;
  if (written != 0 && !ok) wrer("[3180] could not write file  %s", path);
  return ok ? written : 0;
}

void infoLine(long size, int width, int height, size_t rowLength, const char* path, const KivImage* item,
              const S_VAPTAY* album, int compress) {
  const double kbytes = size / 1024.0;
  if (album)
    wrou(" Info> %.1f Kbytes image (%dx%d) saved as '%s' in %s[%d]\n", kbytes, width, height,
         item->stringFields[KivImage::NameSlot].c_str(), album->name, album->size);
  else if (compress)
    wrou(" Info> %.1f Kbytes image (%dx%d, %.1f%% of unpacked size) written to %s\n", kbytes, width, height,
         100.0 * size / (static_cast<double>(height) * rowLength), path);
  else
    wrou(" Info> %.1f Kbytes image (%dx%d) written to %s\n", kbytes, width, height, path);
}

}  // namespace wrimage

using namespace wrimage;

int wrImageGifRgb(const char* path, int* width, int* height, int format, S_VAPTAY* album,
                  unsigned long long flags) {
  KivImage* item = nullptr;
  if (album) {
    if (!(item = newAlbumImage(album, path))) return 0;
    format = cm_png;
  }
  FILE* file = nullptr;
  if (flags & KF_write) {
    if (!path || !(file = efopen(path, "wb"))) {
      if (item) pitem_free(PT_IMAGE, item);
      return 0;
    }
  }
  const S_IMOPT o = readOptions();
  if (o.stereo && settingOn("l_warn")) wrou_stereowarn();
  unsigned char* pixels = nullptr;
  if (!makeImage(width, height, &pixels, o.colour, o.stereo)) {
    if (item) pitem_free(PT_IMAGE, item);
    if (file) fclose(file);
    free(pixels);
    return 0;
  }
  unsigned char ramp[256];
  for (int i = 0; i < 256; i++) ramp[i] = static_cast<unsigned char>(i);
  const size_t rowLength = static_cast<size_t>(*width) * (o.colour ? 3 : 1);
  flipRows(pixels, *height, rowLength);
  long size = 0;
  if (format == cm_png)
    size = WritePNG(file, item, pixels, o.colour, *width, *height, ramp, ramp, ramp, o.colour ? 1 : 256,
                    o.compress, o.comment.isNull() ? nullptr : o.comment.c_str());
  else if (file)
    size = WriteRGB(file, pixels, o.colour, *width, *height, ramp, ramp, ramp, !o.colour, o.compress);
  free(pixels);
  if (file) size = finishFile(file, path, item, size);
  if (item) {
    if (size != 0 && !image_copy_to_album(album, item)) size = 0;
    if (size != 0 && settingOn("l_info")) infoLine(size, *width, *height, rowLength, path, item, album, o.compress);
    pitem_free(PT_IMAGE, item);
  } else if (size != 0 && settingOn("l_info")) {
    infoLine(size, *width, *height, rowLength, path, nullptr, nullptr, o.compress);
  }
  return size != 0;
}

void wrou_stereowarn() {
  wrou(" Warning> this image will NOT BE SCALED\n\tTo get a stereo image scaled according to IMAGE.stereoBase  use:\n"
       "\twrite       postscript stereo  # or\n\twrite image postscript stereo  # commands or use Ctrl-S\n");
}
