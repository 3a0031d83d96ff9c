// Least forms of the image output subsystem: the texture loader
// (gdk-pixbuf decodes the encoded bytes, the pixels go to the bound 2D
// texture as RGBA rows, bottom row first).
#include "graphics/image_services.h"

#include <GL/gl.h>
#include <gdk-pixbuf/gdk-pixbuf.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "base/kivimage.h"
#include "base/kivstring.h"

bool gl_loadImageAsTexture2D(const KivImage& image, bool grid) {
  if (image.stringFields.size() <= KivImage::BytesSlot) return false;
  const KivString& bytes = image.stringFields[KivImage::BytesSlot];
  if (bytes.isEmpty()) return false;
  GdkPixbufLoader* loader = gdk_pixbuf_loader_new();
  bool read = gdk_pixbuf_loader_write(loader, reinterpret_cast<const guchar*>(bytes.c_str()),
                                      static_cast<gsize>(bytes.length()), nullptr);
  // The loader has to be closed before it is released, even after a failed write; with the close
  // on the left of && it runs in both cases.
  read = gdk_pixbuf_loader_close(loader, nullptr) && read;
  // The loader owns this pixbuf, so it must not be released until the pixels have been copied.
  GdkPixbuf* pixbuf = read ? gdk_pixbuf_loader_get_pixbuf(loader) : nullptr;
  bool ok = false;
  if (pixbuf && gdk_pixbuf_get_bits_per_sample(pixbuf) == 8) {
    int w = gdk_pixbuf_get_width(pixbuf), h = gdk_pixbuf_get_height(pixbuf);
    int channels = gdk_pixbuf_get_n_channels(pixbuf), stride = gdk_pixbuf_get_rowstride(pixbuf);
    const guchar* p = gdk_pixbuf_get_pixels(pixbuf);
    std::vector<unsigned char> rgba(static_cast<size_t>(w) * h * 4);
    for (int y = 0; y < h; y++)
      for (int x = 0; x < w; x++) {
        // Flips the rows: with h = 3, y = 0 reads source row 2. The stride is used because source
        // rows may be padded beyond w * channels.
        const guchar* s = p + static_cast<size_t>(h - 1 - y) * stride + static_cast<size_t>(x) * channels;
        unsigned char* d = &rgba[(static_cast<size_t>(y) * w + x) * 4];
        d[0] = s[0], d[1] = s[1], d[2] = s[2];
        d[3] = channels == 4 ? s[3] : 255;
      }
    GLint filter = grid ? GL_NEAREST : GL_LINEAR;
    // Only level 0 is uploaded, and GL's default minifying filter needs mipmaps, so without this
    // the texture would be incomplete.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
    // The rows are packed: 3 pixels take 12 bytes, which an alignment of 8 set elsewhere would
    // step over as 16.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    ok = glGetError() == GL_NO_ERROR;
  }
  g_object_unref(loader);
  return ok;
}
