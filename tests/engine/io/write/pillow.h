// Pictures read back by Pillow (Debian's python3-pil) for the image
// writers' tests: the mode, the size and the pixels of a PNG or SGI file as
// Pillow decodes them, so that what the writers produce is checked by a
// decoder other than our own.
#ifndef VKB_TESTS_ENGINE_IO_WRITE_PILLOW_H
#define VKB_TESTS_ENGINE_IO_WRITE_PILLOW_H

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/engine/io/write/perfile.h"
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

// The same reader over several files in one start: "== i" before the
// answer for argument i, and a file Pillow cannot read leaves its answer
// empty (the error goes to the standard error under its name).
const char kBatchReader[] = R"(import sys
from PIL import Image
for i, name in enumerate(sys.argv[1:]):
    print('== %d' % i)
    try:
        im = Image.open(name)
        im.load()
        if im.mode == 'P':
            im = im.convert('RGBA' if 'transparency' in im.info else 'RGB')
        out = '%s %dx%d\n%s\n' % (im.mode, im.width, im.height, im.tobytes().hex())
    except Exception as e:
        sys.stderr.write('%s: %r\n' % (name, e))
        continue
    sys.stdout.write(out)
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

// What Pillow reads from each of files, in one start: answer i is what
// read() gives for files[i].
inline std::vector<std::string> readAll(const std::string& folder, const std::vector<std::string>& files) {
  testshell::writeFile(folder + "/pillowreadall.py", kBatchReader);
  std::string command = "/usr/bin/python3 pillowreadall.py";
  for (const std::string& f : files) command += " '" + f + "'";
  std::string errors;
  const std::string got = testshell::runIn(folder, command, &errors);
  std::vector<std::string> answers(files.size());
  if (errors.find("No module named 'PIL'") != std::string::npos) {
    ADD_FAILURE() << "Pillow is missing: scripts/setup installs it with python3-pil";
    return answers;
  }
  answers = perfile::split(got, files.size(), "==").out;
  for (size_t i = 0; i < files.size(); i++)
    if (answers[i].empty()) ADD_FAILURE() << "Pillow read nothing from " << files[i] << ": " << errors;
  return answers;
}

// The reader's answer for a picture of the mode, size and pixels given.
inline std::string expected(const char* mode, int width, int height, const unsigned char* p, size_t n) {
  return std::string(mode) + " " + std::to_string(width) + "x" + std::to_string(height) + "\n" + hex(p, n) +
         "\n";
}

}  // namespace pillow

#endif
