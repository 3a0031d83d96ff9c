// readHeaderJpeg and its marker-level steps: walks the marker segments of
// JPEG data from the start of image, takes the frame's size, precision and
// component count and names the coding process.
#include "base/io/kivjpegparser.h"

#include "base/io/ustream.h"
#include "base/values/kivstring.h"
#include "base/values/kivstringrep.h"

namespace {

const char* const kPrematureEof = "premature EOF in JPEG file";

constexpr int kSoi = 0xD8;  // start of image
constexpr int kEoi = 0xD9;  // end of image
constexpr int kSos = 0xDA;  // start of scan
constexpr int kCom = 0xFE;  // comment
constexpr int kApp12 = 0xEC;

bool fail(KivString* error, const char* text) {
  if (error) *error = text;
  return false;
}

bool read1(UIStream& s, int& v, KivString* error) {
  v = s.get();
  return v >= 0 || fail(error, kPrematureEof);
}

bool read2(UIStream& s, int& v, KivString* error) {
  int hi, lo;
  if (!read1(s, hi, error) || !read1(s, lo, error)) return false;
  v = (hi << 8) | lo;
  return true;
}

// The coding process of a start-of-frame code, or null for any other code.
const char* frameProcess(int code) {
  switch (code) {
    case 0xC0: return "Baseline";
    case 0xC1: return "Extended sequential";
    case 0xC2: return "Progressive";
    case 0xC3: return "Lossless";
    case 0xC5: return "Differential sequential";
    case 0xC6: return "Differential progressive";
    case 0xC7: return "Differential lossless";
    case 0xC9: return "Extended sequential, arithmetic coding";
    case 0xCA: return "Progressive, arithmetic coding";
    case 0xCB: return "Lossless, arithmetic coding";
    case 0xCD: return "Differential sequential, arithmetic coding";
    case 0xCE: return "Differential progressive, arithmetic coding";
    case 0xCF: return "Differential lossless, arithmetic coding";
    default: return nullptr;
  }
}

// Where readHeaderJpeg puts what a start-of-frame segment gives.
struct FrameOutputs {
  int* width;
  int* height;
  int* precision;
  unsigned* flags;
  KivString* process;
};

// A start-of-frame segment: the outputs are stored before the length is
// checked against the component count, so they survive a bogus length.
bool processSof(UIStream& s, int code, const FrameOutputs& out, KivString* error) {
  int length, precision, height, width, components;
  if (!read2(s, length, error) || !read1(s, precision, error) || !read2(s, height, error) ||
      !read2(s, width, error) || !read1(s, components, error))
    return false;
  if (out.width) *out.width = width;
  if (out.height) *out.height = height;
  if (out.precision) *out.precision = precision;
  if (out.flags) *out.flags = components >= 3 ? 2 : 0;
  if (out.process) *out.process = KivStringRep("JPEG process: %1").arg(frameProcess(code)).s();
  if (length != 8 + 3 * components) return fail(error, "Bogus SOF marker length");
  return s.ignoreN(3 * components) || fail(error, kPrematureEof);
}

bool walkMarkers(UIStream& s, const FrameOutputs& out, KivString* error) {
  int first = s.get(), second = s.get();
  if (first != 0xFF || second != kSoi) return fail(error, "not a JPEG file");
  // Every pass consumes at least one byte, so the walk ends with the input.
  for (;;) {
    int code;
    if (!next_marker(s, code, error)) return false;
    if (frameProcess(code)) {
      if (!processSof(s, code, out, error)) return false;
    } else if (code == kEoi || code == kSos) {
      return true;
    } else if (code == kCom || code == kApp12) {
      if (!process_COM(s, error)) return false;
    } else if (!skip_variable(s, error)) {
      return false;
    }
  }
}

}  // namespace

bool next_marker(UIStream& stream, int& marker, KivString* error) {
  int c;
  do {
    if (!read1(stream, c, error)) return false;
  } while (c != 0xFF);
  do {
    if (!read1(stream, c, error)) return false;
  } while (c == 0xFF);
  marker = c;
  return true;
}

// A length beyond the end of the input is refused rather than trusted: a
// skip that falls short would leave the walk inside the segment's body.
bool skip_variable(UIStream& stream, KivString* error) {
  int length;
  if (!read2(stream, length, error)) return false;
  if (length < 2) return fail(error, "erroneous JPEG marker length");
  return stream.ignoreN(length - 2) || fail(error, kPrematureEof);
}

bool process_COM(UIStream& stream, KivString* error) {
  int length;
  if (!read2(stream, length, error)) return false;
  if (length < 2) return fail(error, "Erroneous JPEG marker length");
  for (int i = 2; i < length; ++i) {
    int c;
    if (!read1(stream, c, error)) return false;
  }
  return true;
}

bool readHeaderJpeg(FILE* file, const KivString& bytes, int* width, int* height, int* precision,
                    unsigned* flags, KivString* error, KivString* process) {
  if (width) *width = 0;
  if (height) *height = 0;
  if (precision) *precision = 0;
  if (flags) *flags = 0;
  if (error) *error = KivString();
  if (process) *process = KivString();
  const FrameOutputs out = {width, height, precision, flags, process};
  if (file) {
    UIFileStream stream(file);  // does not own the file: it stays open
    return walkMarkers(stream, out, error);
  }
  UIStrStream stream(bytes);
  return walkMarkers(stream, out, error);
}
