// Least forms of the image output subsystem: the texture loader
// (gdk-pixbuf decodes the encoded bytes, the pixels go to the bound 2D
// texture as RGBA rows, bottom row first) and the scene as PNG bytes
// (the window read back by getScrImage, encoded by gdk-pixbuf).
#include "graphics/image_services.h"

#include <GL/gl.h>
#include <gdk-pixbuf/gdk-pixbuf.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "base/kivimage.h"
#include "base/kivstring.h"
#include "graphics/scene.h"  // getScrImage

bool gl_loadImageAsTexture2D(const KivImage& image, bool grid) {
  if (image.stringFields.size() <= KivImage::BytesSlot) return false;
  const KivString& bytes = image.stringFields[KivImage::BytesSlot];
  if (bytes.isEmpty()) return false;
  GdkPixbufLoader* loader = gdk_pixbuf_loader_new();
  bool read = gdk_pixbuf_loader_write(loader, reinterpret_cast<const guchar*>(bytes.c_str()),
                                      static_cast<gsize>(bytes.length()), nullptr);
  read = gdk_pixbuf_loader_close(loader, nullptr) && read;
  GdkPixbuf* pixbuf = read ? gdk_pixbuf_loader_get_pixbuf(loader) : nullptr;
  bool ok = false;
  if (pixbuf && gdk_pixbuf_get_bits_per_sample(pixbuf) == 8) {
    int w = gdk_pixbuf_get_width(pixbuf), h = gdk_pixbuf_get_height(pixbuf);
    int channels = gdk_pixbuf_get_n_channels(pixbuf), stride = gdk_pixbuf_get_rowstride(pixbuf);
    const guchar* p = gdk_pixbuf_get_pixels(pixbuf);
    std::vector<unsigned char> rgba(static_cast<size_t>(w) * h * 4);
    for (int y = 0; y < h; y++)
      for (int x = 0; x < w; x++) {
        const guchar* s = p + static_cast<size_t>(h - 1 - y) * stride + static_cast<size_t>(x) * channels;
        unsigned char* d = &rgba[(static_cast<size_t>(y) * w + x) * 4];
        d[0] = s[0], d[1] = s[1], d[2] = s[2];
        d[3] = channels == 4 ? s[3] : 255;
      }
    GLint filter = grid ? GL_NEAREST : GL_LINEAR;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    ok = glGetError() == GL_NO_ERROR;
  }
  g_object_unref(loader);
  return ok;
}

// Replaced when the off-screen renderer lands.
__attribute__((weak)) KivString renderGlAsPng(int w, int h, bool, bool) {
  KivString none("");
  if (w <= 0 || h <= 0) return none;
  int width = w, height = h;
  unsigned char* rgb = nullptr;
  if (!getScrImage(&width, &height, &rgb, 1, 0) || !rgb) return none;
  // getScrImage delivers rows bottom first; a picture file starts at the top.
  const size_t row = static_cast<size_t>(width) * 3;
  std::vector<unsigned char> top(row * static_cast<size_t>(height));
  for (int y = 0; y < height; y++)
    memcpy(&top[static_cast<size_t>(y) * row], rgb + static_cast<size_t>(height - 1 - y) * row, row);
  free(rgb);
  GdkPixbuf* pixbuf = gdk_pixbuf_new_from_data(top.data(), GDK_COLORSPACE_RGB, FALSE, 8, width,
                                               height, static_cast<int>(row), nullptr, nullptr);
  gchar* buffer = nullptr;
  gsize size = 0;
  KivString png = none;
  if (pixbuf && gdk_pixbuf_save_to_buffer(pixbuf, &buffer, &size, "png", nullptr, nullptr))
    png = KivString(buffer, static_cast<int>(size));
  g_free(buffer);
  if (pixbuf) g_object_unref(pixbuf);
  return png;
}
