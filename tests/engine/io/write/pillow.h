// Pictures read back by Pillow (Debian's python3-pil) for the image
// writers' tests: the mode, the size and the pixels of a PNG or SGI file as
// Pillow decodes them, so that what the writers produce is checked by a
// decoder other than our own.
#ifndef VKB_TESTS_ENGINE_IO_WRITE_PILLOW_H
#define VKB_TESTS_ENGINE_IO_WRITE_PILLOW_H

#include <gtest/gtest.h>

#include <string>

#include "tests/engine/testshell.h"

namespace pillow {

// Prints "MODE WxH" and a line of the pixel bytes in hex, top row first;
// palette pictures as their RGB (RGBA with transparency) colours.
const char kReader[] = R"(import sys
from PIL import Image
im = Image.open(sys.argv[1])
im.load()
if im.mode == 'P':
    im = im.convert('RGBA' if 'transparency' in im.info else 'RGB')
print('%s %dx%d' % (im.mode, im.width, im.height))
print(im.tobytes().hex())
)";

// Bytes as lower-case hex, the form the reader prints.
inline std::string hex(const unsigned char* p, size_t n) {
  static const char digits[] = "0123456789abcdef";
  std::string s;
  for (size_t i = 0; i < n; i++) {
    s += digits[p[i] >> 4];
    s += digits[p[i] & 15];
  }
  return s;
}

// What Pillow reads from file (a path inside folder or absolute): "MODE
// WxH\nHEX\n"; a missing Pillow fails the test naming its package.
inline std::string read(const std::string& folder, const std::string& file) {
  testshell::writeFile(folder + "/pillowread.py", kReader);
  std::string errors;
  std::string got = testshell::runIn(folder, "/usr/bin/python3 pillowread.py '" + file + "'", &errors);
  if (errors.find("No module named 'PIL'") != std::string::npos)
    ADD_FAILURE() << "Pillow is missing: scripts/setup installs it with python3-pil";
  else if (got.empty())
    ADD_FAILURE() << "Pillow read nothing from " << file << ": " << errors;
  return got;
}

// The reader's answer for a picture of the mode, size and pixels given.
inline std::string expected(const char* mode, int width, int height, const unsigned char* p, size_t n) {
  return std::string(mode) + " " + std::to_string(width) + "x" + std::to_string(height) + "\n" + hex(p, n) +
         "\n";
}

}  // namespace pillow

#endif
