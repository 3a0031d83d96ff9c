// PNG writing with libpng and window capture with XGetImage, which includes
// the contents of child windows of the same depth (the embedded plug).
#include "tools/host/snapshot.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <png.h>

#include <cstdio>

namespace {

// Errors of XGetImage on a window that went away must not end the host.
int trapped = 0;
// Xlib's default handler ends the process on a protocol error; this one only records it. Xlib
// ignores the return value.
int trapHandler(Display*, XErrorEvent*) {
  trapped = 1;
  return 0;
}

// Position of the mask's lowest set bit: 0xff0000 gives 16. The zero test is needed because the
// loop would never find a set bit.
int shiftOf(unsigned long mask) {
  int s = 0;
  if (!mask) return 0;
  while (!(mask & 1)) {
    mask >>= 1;
    ++s;
  }
  return s;
}

// Scales a colour field of another width to 0..255. With mask 0xf800 the maximum is 31, so 31
// becomes 255 and 16 becomes 131.
unsigned char channel(unsigned long pixel, unsigned long mask) {
  if (!mask) return 0;
  unsigned long v = (pixel & mask) >> shiftOf(mask);
  unsigned long max = mask >> shiftOf(mask);
  return static_cast<unsigned char>(max == 255 ? v : v * 255 / max);
}

}  // namespace

bool writePngRgb(const std::string& path, int width, int height,
                 const std::vector<unsigned char>& rgb, std::string* error) {
  if (width <= 0 || height <= 0 ||
      rgb.size() != static_cast<size_t>(width) * static_cast<size_t>(height) * 3) {
    *error = "no pixels to write";
    return false;
  }
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) {
    *error = "cannot open " + path;
    return false;
  }
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  // Covers both failures, as info is also null when png is; png_destroy_write_struct accepts a
  // null png.
  if (!info) {
    png_destroy_write_struct(&png, nullptr);
    std::fclose(f);
    *error = "libpng refused to start";
    return false;
  }
  // An error in the libpng calls below jumps back here with a non-zero value. png, info and f are
  // set before this point and stay unchanged during the writing, so the cleanup can still use
  // them.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    std::fclose(f);
    *error = "libpng failed writing " + path;
    return false;
  }
  png_init_io(png, f);
  png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
               PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  for (int y = 0; y < height; ++y)
    png_write_row(png, const_cast<png_bytep>(&rgb[static_cast<size_t>(y) * width * 3]));
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  // Buffered bytes may reach the disk only now, so a full disk can first show up here.
  if (std::fclose(f) != 0) {
    *error = "cannot close " + path;
    return false;
  }
  return true;
}

bool grabWindowRgb(void* display, unsigned long window, int* width, int* height,
                   std::vector<unsigned char>* rgb) {
  Display* dpy = static_cast<Display*>(display);
  // Delivers errors of earlier requests to the previous handler, so they are not counted against
  // this window.
  XSync(dpy, False);
  trapped = 0;
  int (*old)(Display*, XErrorEvent*) = XSetErrorHandler(trapHandler);
  XWindowAttributes wa;
  XImage* img = nullptr;
  // XGetImage fails with BadMatch on a window that is not viewable. The window can still vanish
  // between the two calls, which the trap covers.
  if (XGetWindowAttributes(dpy, window, &wa) && wa.map_state == IsViewable && wa.width > 0 &&
      wa.height > 0)
    img = XGetImage(dpy, window, 0, 0, static_cast<unsigned>(wa.width),
                    static_cast<unsigned>(wa.height), AllPlanes, ZPixmap);
  // Collects outstanding errors while the trap is still installed.
  XSync(dpy, False);
  XSetErrorHandler(old);
  if (!img || trapped) {
    if (img) XDestroyImage(img);
    return false;
  }
  *width = wa.width;
  *height = wa.height;
  rgb->resize(static_cast<size_t>(wa.width) * wa.height * 3);
  size_t i = 0;
  for (int y = 0; y < wa.height; ++y)
    for (int x = 0; x < wa.width; ++x) {
      unsigned long p = XGetPixel(img, x, y);
      (*rgb)[i++] = channel(p, img->red_mask);
      (*rgb)[i++] = channel(p, img->green_mask);
      (*rgb)[i++] = channel(p, img->blue_mask);
    }
  XDestroyImage(img);
  return true;
}
