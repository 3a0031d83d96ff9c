// Finding the preview block of a binary project file in a partly received
// stream, and building the background image from its bytes.
#include "plugin/preview.h"

#include <cstring>

#include "base/io/kivfileformat.h"
#include "base/io/kivimage.h"
#include "base/io/ubinstream.h"
#include "base/values/kivstring.h"

namespace {

const int kHeaderSize = 48;              // the project file's own header
const int kMinimumData = 55;             // at most this much: undecided
const int kPreviewMark = 0x028F067E;     // int32 little-endian after the header
const unsigned char kPackedShortBase = 0x80;
const unsigned char kPackedNull = 0xF9;

// The first byte of a packed length decides how many bytes the length
// takes: 4 below 0x80, 1 up to the null mark; others are malformed (0).
int packedLengthWidth(unsigned char first) {
  if (first < kPackedShortBase) return 4;
  if (first <= kPackedNull) return 1;
  return 0;
}

}  // namespace

int findProjectPreview(const KivString& data, KivString* imageOut) {
  if (data.length() <= kMinimumData) return PreviewUndecided;
  if (KivFileKinds::guessTypeByFirstBytes(data) == FileFormatGzip) return PreviewNone;

  IBinStream in(data.c_str() + kHeaderSize, data.length() - kHeaderSize);
  int mark = 0;
  if (!in.read4(mark) || mark != kPreviewMark) return PreviewNone;

  // Tell "ended inside the length" (undecided) from "malformed" (none)
  // before the string reader, which answers false for both.
  if (in.bytesLeft() == 0) return PreviewUndecided;
  int width = packedLengthWidth(static_cast<unsigned char>(*in.next));
  if (width == 0) return PreviewNone;
  if (in.bytesLeft() < width) return PreviewUndecided;

  IBinStream probe = in;
  int n = 0;
  bool isNull = false;
  if (!probe.readPackedLength(n, &isNull)) return PreviewNone;
  if (!isNull && n > probe.bytesLeft()) return PreviewUndecided;

  KivString image;
  if (!image.readBinary(&in)) return PreviewNone;
  *imageOut = image;
  return PreviewFound;
}

bool makePreviewImage(const KivString& bytes, KivImage* image) {
  KivImage built;
  if (!built.setImage(bytes)) {
    *image = KivImage();
    return false;
  }
  if (built.byteFields.size() < 1) built.byteFields.resizeDataSafe(1, 0);
  built.byteFields.setAt(0, 8);
  *image = built;
  return true;
}

ProjectContent projectContentKind(const char* bytes, long long n) {
  auto holds = [bytes, n](const char* mark) {
    return bytes && n > 0 &&
           memmem(bytes, static_cast<size_t>(n), mark, std::strlen(mark)) != nullptr;
  };
  auto starts = [bytes, n](const char* mark) {
    size_t k = std::strlen(mark);
    return bytes && n >= static_cast<long long>(k) && !std::memcmp(bytes, mark, k);
  };
  // A ligand or water entry holds only HETATM records, and a bare entry
  // may start with its first record: neither is a project file.
  if (holds("\nATOM") || holds("\nHETATM") || starts("ATOM") || starts("HETATM")) return ContentPdbText;
  if (holds("\nM  END")) return ContentMolfileText;
  return ContentBinaryProject;
}
