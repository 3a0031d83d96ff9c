// Fuzz harness of the image header readers: the first byte picks the
// reader (PNG header from bytes or from a file, JPEG header from bytes or
// from a file, the image type guess with its header, the image's binary
// record with a round trip), the rest is its input. Seeds are headers
// built field by field here and records of our own image writer.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "base/io/kivimage.h"
#include "base/io/kivjpegparser.h"
#include "base/io/ubinstream.h"
#include "base/values/kivstring.h"
#include "fuzz/fuzzseeds.h"

namespace {

enum Reader { PNG_BYTES, PNG_FILE, JPEG_BYTES, JPEG_FILE, GUESS, RECORD, READERS };

std::string be32(unsigned v) {
  std::string s;
  for (int shift = 24; shift >= 0; shift -= 8) s += static_cast<char>((v >> shift) & 0xFF);
  return s;
}

// Signature and IHDR chunk with its CRC, then a few bytes of a next chunk.
std::string pngHeader(unsigned w, unsigned h, int depth, int colorType, int interlace) {
  std::string chunk = "IHDR" + be32(w) + be32(h);
  chunk += static_cast<char>(depth);
  chunk += static_cast<char>(colorType);
  chunk += std::string(2, '\0');
  chunk += static_cast<char>(interlace);
  KivString typeAndData(chunk.data(), static_cast<int>(chunk.size()));
  return std::string("\x89PNG\r\n\x1A\n", 8) + be32(13) + chunk + be32(typeAndData.CRC32()) +
         be32(0) + "IEND";
}

std::string marker(int code, const std::string& body) {
  size_t n = body.size() + 2;
  return std::string(1, '\xFF') + static_cast<char>(code) + static_cast<char>(n >> 8) +
         static_cast<char>(n & 0xFF) + body;
}

// Start of image, an application and a comment segment, a table, the
// frame and the start of scan.
std::string jpegHeader(int frameCode, unsigned w, unsigned h, int components) {
  std::string frame(1, 8);
  frame += static_cast<char>(h >> 8);
  frame += static_cast<char>(h & 0xFF);
  frame += static_cast<char>(w >> 8);
  frame += static_cast<char>(w & 0xFF);
  frame += static_cast<char>(components);
  for (int i = 0; i < components; i++) frame += std::string("\x01\x11\x00", 3);
  std::string app = marker(0xE0, std::string("JFIF\0\x01\x01\0\0\x01\0\x01\0\0", 14));
  return std::string("\xFF\xD8", 2) + app + marker(0xFE, "a comment") +
         marker(0xDB, std::string(65, '\x01')) + std::string(3, '\xFF') + marker(frameCode, frame) +
         marker(0xDA, std::string(6, '\0')) + "scan" + std::string("\xFF\xD9", 2);
}

std::string record(const KivImage& image) {
  OBinStream s;
  if (!image.writeBinary(&s)) abort();
  return std::string(s.data(), s.length());
}

// The bytes as an open file, read from its start.
FILE* fileOf(const KivString& bytes) {
  FILE* f = std::tmpfile();
  if (!f) abort();
  size_t n = static_cast<size_t>(bytes.length());
  if (n > 0 && std::fwrite(bytes.data(), 1, n, f) != n) abort();
  std::rewind(f);
  return f;
}

// The image's record must read back and write to the same bytes.
bool roundTrip(const KivString& bytes) {
  KivImage image;
  IBinStream in(bytes);
  if (!image.readBinary(&in)) return false;
  std::string first = record(image);
  KivImage back;
  IBinStream again(first.data(), static_cast<int64_t>(first.size()));
  if (!back.readBinary(&again) || again.bytesLeft() != 0 || record(back) != first) abort();
  return true;
}

// Runs the reader the input's first byte picks; true when it accepts.
bool readInput(const std::string& data) {
  if (data.empty() || data.size() > 0x7fffffff) return false;
  int reader = static_cast<unsigned char>(data[0]) % READERS;
  KivString bytes(data.data() + 1, static_cast<int>(data.size() - 1));
  int width, height, depth;
  unsigned flags;
  KivString error, process;
  switch (reader) {
    case PNG_BYTES: return readHeaderPng(nullptr, bytes, &width, &height, &depth, &flags);
    case JPEG_BYTES:
      return readHeaderJpeg(nullptr, bytes, &width, &height, &depth, &flags, &error, &process);
    case PNG_FILE:
    case JPEG_FILE: {
      FILE* f = fileOf(bytes);
      bool ok = reader == PNG_FILE
                    ? readHeaderPng(f, KivString(), &width, &height, &depth, &flags)
                    : readHeaderJpeg(f, KivString(), &width, &height, &depth, &flags, &error,
                                     &process);
      std::fclose(f);
      return ok;
    }
    case GUESS: {
      KivImage image;
      if (!image.setImage(bytes)) return false;
      if (image.type < ImageTypePng || image.type > ImageTypeJpeg) abort();
      return true;
    }
    default: return roundTrip(bytes);
  }
}

// A seed the reader accepts.
void add(vkbfuzz::Seeds& out, const char* name, Reader r, const std::string& bytes) {
  std::string seed = std::string(1, static_cast<char>(r)) + bytes;
  if (!readInput(seed)) {
    std::fprintf(stderr, "seed %s is not accepted\n", name);
    abort();
  }
  out.add(name, seed);
}

}  // namespace

VKB_FUZZ_SEEDS(out) {
  add(out, "png_rgb", PNG_BYTES, pngHeader(640, 480, 8, 2, 0));
  add(out, "png_palette", PNG_FILE, pngHeader(1, 1, 4, 3, 1));
  add(out, "jpeg_baseline", JPEG_BYTES, jpegHeader(0xC0, 64, 32, 3));
  add(out, "jpeg_progressive", JPEG_FILE, jpegHeader(0xC2, 1, 65535, 1));
  add(out, "guess_png", GUESS, pngHeader(7, 9, 16, 6, 0));
  add(out, "guess_jpeg", GUESS, jpegHeader(0xC1, 300, 200, 4));
  KivImage image;
  std::string png = pngHeader(4, 3, 8, 2, 0);
  image.setImage(ImageTypePng, 4, 3, KivString(png.data(), static_cast<int>(png.size())));
  image.setPreviewPng(2, 1, KivString("preview"));
  image.setOffset(1.5, -2.0);
  add(out, "record", RECORD, record(image));
  add(out, "record_null", RECORD, record(KivImage()));
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  readInput(std::string(reinterpret_cast<const char*>(data), size));
  return 0;
}
