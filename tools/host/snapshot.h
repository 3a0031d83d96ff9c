// Snapshots of X windows: the pixels of a window (with its embedded plugs)
// read from the X server and written as an RGB PNG file.
#ifndef VKB_HOST_SNAPSHOT_H
#define VKB_HOST_SNAPSHOT_H

#include <string>
#include <vector>

// Writes width x height RGB pixels (3 bytes each, rows top down) as an 8-bit
// RGB PNG. Answers false with a message on failure.
bool writePngRgb(const std::string& path, int width, int height,
                 const std::vector<unsigned char>& rgb, std::string* error);

// Reads the window's pixels from the X server as RGB (display is a Display*,
// window an X window id). Answers false when the window cannot be read (not
// viewable, gone).
bool grabWindowRgb(void* display, unsigned long window, int* width, int* height,
                   std::vector<unsigned char>* rgb);

#endif
