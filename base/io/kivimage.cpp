// KivImage: slot handling, description and the versioned binary record of
// the image value; the image type tables; the header text; the PNG header
// reader and imageRead, which take the size from the encoded PNG or JPEG bytes.
#include "base/io/kivimage.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "base/io/kivfileformat.h"
#include "base/io/kivjpegparser.h"
#include "base/io/ubinstream.h"
#include "base/values/gvectorbin.h"
#include "base/values/kivstringrep.h"

namespace {

// Slot counts that expandFields gives the four vectors.
constexpr int kByteSlots = 1;
// These counts must stay above the highest slot index used with the matching vector, since
// expandFields relies on them to make setAt valid.
constexpr int kDoubleSlots = 6;
constexpr int kIntSlots = 4;
constexpr int kStringSlots = 4;

constexpr int kRecordVersion = 1;

// The position in each list is the image type's number, so a new type needs an entry at the same
// place here, in kAltExtensions and in typeNames. The closing null ends the copy in tableVector,
// which passes no count.
const char* const kTypeTitles[] = {"Unknown image", "PNG image", "JPEG image", nullptr};
const char* const kAltExtensions[] = {"", "", "jpg", nullptr};

// A null-closed name table as a string vector, indexed by image type.
KivStringVector tableVector(const char* const* names) {
  KivStringVector v;
  v.copyFromList(names);
  return v;
}

// A type outside the table gives a null string instead of an index past the end.
KivString tableEntry(const KivStringVector& table, KivImageType t) {
  return t >= 0 && t < table.size() ? table[t] : KivString();
}

// Grows v to at least n slots, the new ones set to fill.
template <class V, class T>
void growTo(V& v, int n, const T& fill) {
  // A vector that is already longer keeps its size and values.
  if (v.size() < n) v.resizeDataSafe(n, fill);
}

bool writeByteVector(OBinStream* os, const NumVector<unsigned char>& v) {
  // A null vector gets its own mark, so that it is not confused with a vector of length 0.
  if (v.isNull()) return os->writePackedNull();
  return os->writePackedLength(v.size()) &&
         os->writeBytes(v.size(), reinterpret_cast<const char*>(v.data()));
}

bool readByteVector(IBinStream* is, NumVector<unsigned char>& v) {
  // The header must be read first, because it gives v the size that the transfer below relies on.
  // A count of 0 needs no bytes and succeeds; a short transfer fails.
  if (!readBinaryGVectorHeader(is, v)) return false;
  long n = v.size();
  return n == 0 || is->sgetn(reinterpret_cast<char*>(v.refData()), n) == n;
}

// The reading position at offset from the stream's start, when it lies
// within the stream.
bool moveTo(IBinStream* is, int64_t offset) {
  // An offset equal to the size is allowed: a record that ends with the stream leaves the reader
  // there.
  if (offset < 0 || offset > is->size) return false;
  is->next = is->first + offset;
  return true;
}

}  // namespace

// Serves both as the standard extensions and as the names that name2type looks up, so changing an
// entry changes both.
const char* const KivImage::typeNames[] = {"", "png", "jpeg", nullptr};
// Indexed by type like typeNames, but without a closing null; entry 0 is null, so it must be
// tested before use as a C string.
const char* const KivImage::mimes[3] = {nullptr, "image/png", "image/jpeg"};

// ---- Slots ----------------------------------------------------------------

void KivImage::setImage(KivImageType t, int width, int height, const KivString& bytes) {
  KivString keep(bytes);  // bytes may be this image's own slot
  // Must come before the type is set, since it clears the type. It also drops the preview, which
  // belonged to the former picture; the name and offset stay.
  resetImage();
  expandFields();
  type = t;
  intFields.setAt(WidthSlot, width);
  intFields.setAt(HeightSlot, height);
  stringFields.setAt(BytesSlot, keep);
}

// When this returns false the image keeps its former content, because imageRead stores only after
// it has accepted the header. A GIF, for example, is recognised as a kind but maps to
// ImageTypeUnknown and is refused.
bool KivImage::setImage(const KivString& bytes) {
  if (bytes.isNull()) return false;
  KivImageType t = imageType(KivFileKinds::guessTypeByFirstBytes(bytes));
  return imageRead(t, *this, bytes);
}

void KivImage::setPreviewPng(int width, int height, const KivString& png) {
  // The argument may be a string slot of this image, which the growing and setting below could
  // change.
  KivString keep(png);
  growTo(intFields, kIntSlots, 0);
  intFields.setAt(PreviewWidthSlot, width);
  intFields.setAt(PreviewHeightSlot, height);
  growTo(stringFields, kStringSlots, KivString());
  stringFields.setAt(PreviewSlot, keep);
}

// Clears only the type and the preview; the main size, the encoded bytes and the name stay until
// overwritten. Afterwards the integer and string vectors have at least their full slot counts.
void KivImage::resetImage() {
  type = ImageTypeUnknown;
  setPreviewPng(0, 0, KivString());
}

void KivImage::expandFields() {
  byteFields.resizeDataSafe(kByteSlots, 0);
  doubleFields.resizeDataSafe(kDoubleSlots, 0.0);
  intFields.resizeDataSafe(kIntSlots, 0);
  stringFields.resizeDataSafe(kStringSlots, KivString());
}

// Goes further than resetImage: all four vectors are released, so readers of single slots must
// check the size first, as describe does.
void KivImage::nullify() {
  type = ImageTypeUnknown;
  doubleFields.destroy();
  intFields.destroy();
  byteFields.destroy();
  stringFields.destroy();
}

void KivImage::setOffset(double x, double y) {
  // Growing up to the Y slot is enough for both values only while the X slot has the lower number.
  growTo(doubleFields, OffsetYSlot + 1, 0.0);
  doubleFields.setAt(OffsetXSlot, x);
  doubleFields.setAt(OffsetYSlot, y);
}

KivString KivImage::describe() const {
  // Each slot is checked because the vectors may be missing or short, as after nullify. A PNG
  // named logo of 64 by 32 pixels gives "logo,png,64x32".
  KivString name = stringFields.size() > NameSlot ? stringFields[NameSlot] : KivString();
  int width = intFields.size() > WidthSlot ? intFields[WidthSlot] : 0;
  int height = intFields.size() > HeightSlot ? intFields[HeightSlot] : 0;
  KivString out = name + KivString(",") + stdExtension(type);
  out += KivStringRep(",%1x%2").arg(width).arg(height).s();
  return out;
}

const char* KivImage::qtImageFormat() const {
  switch (type) {
    case ImageTypePng: return "PNG";
    case ImageTypeJpeg: return "JPEG";
    default: return nullptr;
  }
}

// ---- Type tables ------------------------------------------------------------

KivString KivImage::typeName(KivImageType t) {
  static const KivStringVector table = tableVector(kTypeTitles);
  return tableEntry(table, t);
}

KivString KivImage::stdExtension(KivImageType t) {
  static const KivStringVector table = tableVector(typeNames);
  return tableEntry(table, t);
}

KivString KivImage::altExtension(KivImageType t) {
  static const KivStringVector table = tableVector(kAltExtensions);
  return tableEntry(table, t);
}

KivImageType KivImage::name2type(const KivString& name) {
  // Only the standard names are compared: "jpeg" is found, while "jpg", an alternative extension,
  // gives ImageTypeNone.
  for (int t = ImageTypeUnknown; t <= ImageTypeJpeg; ++t)
    if (name == stdExtension(static_cast<KivImageType>(t))) return static_cast<KivImageType>(t);
  return ImageTypeNone;
}

KivImageType KivImage::imageType(KivFileFormat kind) {
  // Folding first lets EXIF JPEG files arrive at the plain JPEG case.
  switch (KivFileKinds::simpleFormat(kind)) {
    case FileFormatPng: return ImageTypePng;
    case FileFormatJpeg: return ImageTypeJpeg;
    default: return ImageTypeUnknown;
  }
}

bool KivImage::blend(NumVector<unsigned char>& dest, KivPixelFormat destFormat, const NumVector<unsigned char>& src,
                     KivPixelFormat srcFormat, double b) {
  const int dc = nofComponents(destFormat), sc = nofComponents(srcFormat);
  // The zero tests come first to protect the remainders from division by zero. Writing the range
  // test as a negation also refuses a NaN weight. Nothing has been changed when this returns
  // false.
  if (!dc || !sc || !(b >= 0 && b <= 1) || dest.size() % dc || src.size() % sc) return false;
  const int pixels = dest.size() / dc;
  if (pixels != src.size() / sc) return false;
  unsigned char* d = dest.refData();  // detaches a shared payload
  // Taken after refData, so the pointer stays right even when src and dest are the same vector.
  const unsigned char* s = src.data();
  for (int i = 0; i < pixels; i++)
    for (int k = 0; k < 3; k++) {
      // Only the three colour components are mixed; an alpha in dest is kept and one in src is
      // ignored. The separate strides let RGB and RGBA be combined.
      unsigned char& x = d[i * dc + k];
      // Adding 0.5 before floor rounds to nearest: 100 and 201 with b = 0.5 give 150.5, then 151.
      // The result cannot exceed 255.
      x = static_cast<unsigned char>(std::floor(x * (1 - b) + s[i * sc + k] * b + 0.5));
    }
  return true;
}

int KivImage::nofComponents(KivPixelFormat format) {
  switch (format) {
    case PixelFormatRGB: return 3;
    case PixelFormatRGBA: return 4;
    default: return 0;
  }
}

// ---- Binary form --------------------------------------------------------------

// version, size (patched), type, then bytes, reals, integers and strings:
// note that the bytes come before the reals, unlike the member order.
bool KivImage::writeBinary(OBinStream* os) const {
  if (!os->write4(kRecordVersion)) return false;
  // The body's length is unknown until it is written, so a zero holds the place and this position
  // is kept for the patch at the end.
  long sizeAt = os->length();
  if (!os->write8(static_cast<unsigned long>(0))) return false;
  long bodyAt = os->length();
  // The leading :: is needed because the member of the same name hides the global vector
  // functions.
  if (!os->write4(static_cast<int>(type)) || !writeByteVector(os, byteFields) ||
      !::writeBinary(os, doubleFields) || !::writeBinary(os, intFields) ||
      !::writeBinary(os, stringFields))
    return false;
  // The size counts from the type field on, without the version and the size field itself.
  return os->modify8(sizeAt, static_cast<unsigned long>(os->length() - bodyAt));
}

bool KivImage::readBinary(IBinStream* is) {
  resetImage();
  int version = 0;
  if (!is->read4(version) || version != kRecordVersion) return false;
  unsigned long size = 0;
  if (!is->read8(size)) return false;
  int64_t bodyAt = is->position();
  unsigned int t = 0;
  // Read as unsigned, so one comparison also refuses negative numbers before the cast to the enum.
  if (!is->read4(t) || t > ImageTypeNone) return false;
  type = static_cast<KivImageType>(t);
  if (!readByteVector(is, byteFields) || !::readBinary(is, doubleFields) ||
      !::readBinary(is, intFields) || !::readBinary(is, stringFields))
    return false;
  // A record may hold shorter vectors than the slots in use now; an unknown image keeps them as
  // read.
  if (type != ImageTypeUnknown) expandFields();
  // The stated size reaches the record's end, past any fields a newer
  // writer appended; a size beyond the stream is refused.
  if (size > static_cast<uint64_t>(is->size - bodyAt)) return false;
  return moveTo(is, bodyAt + static_cast<int64_t>(size));
}

// ---- Header text and header reading -----------------------------------------

KivString imageTypeAsString(int bitDepth, unsigned flags, const KivString& separator) {
  KivString out = KivStringRep("%1-bit ").arg(bitDepth).s();
  // Palette is tested before colour because a PNG palette image sets both bits. Depth 8 with flags
  // 35 (1 + 2 + 32) and separator ", " gives "8-bit color-alpha, non-interlaced".
  if (flags & 4)
    out += "palette";
  else
    out += (flags & 2) ? "color" : "gray";
  if (flags & 1) out += "-alpha";
  if (flags & 16) out += separator + KivString("interlaced");
  if (flags & 32) out += separator + KivString("non-interlaced");
  return out;
}

namespace {

constexpr int kPngSignatureLength = 8;
constexpr int kPngHeaderLength = 33;  // signature, then the 25-byte IHDR chunk
const unsigned char kPngSignature[kPngSignatureLength] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A,
                                                          0x0A};

unsigned int be32(const unsigned char* p) {
  // The top byte is widened to unsigned first, since a value of 0x80 or more shifted by 24 would
  // not fit in an int. Bytes 00 00 01 2C give 300.
  return (static_cast<unsigned int>(p[0]) << 24) | (p[1] << 16) | (p[2] << 8) | p[3];
}

// The bit depths a colour type allows.
bool validDepth(int colorType, int depth) {
  switch (colorType) {
    case 0: return depth == 1 || depth == 2 || depth == 4 || depth == 8 || depth == 16;
    case 3: return depth == 1 || depth == 2 || depth == 4 || depth == 8;
    case 2:
    case 4:
    case 6: return depth == 8 || depth == 16;
    default: return false;
  }
}

// The flag bits of imageTypeAsString from the colour type bits (1 palette,
// 2 colour, 4 alpha) and the interlace method.
unsigned pngFlags(int colorType, int interlace) {
  // Colour type 6 without interlacing gives 1 + 2 + 32 = 35; type 3 gives 2 + 4 + 32 = 38.
  unsigned f = 0;
  if (colorType & 4) f |= 1;
  if (colorType & 2) f |= 2;
  if (colorType & 1) f |= 4;
  f |= interlace ? 16 : 32;
  return f;
}

}  // namespace

bool readHeaderPng(FILE* file, const KivString& bytes, int* width, int* height, int* bitDepth,
                   unsigned* flags) {
  // The results are zeroed first, so that a failed call leaves zeros; each pointer may be null.
  if (width) *width = 0;
  if (height) *height = 0;
  if (bitDepth) *bitDepth = 0;
  if (flags) *flags = 0;
  unsigned char h[kPngHeaderLength];
  size_t n;
  if (file) {
    // Reads from the current position without rewinding, so the stream must stand at the
    // signature.
    n = std::fread(h, 1, sizeof h, file);
  } else {
    n = bytes.length() < kPngHeaderLength ? bytes.length() : kPngHeaderLength;
    std::memcpy(h, bytes.data(), n);
  }
  // The length test must come first, because a short input leaves part of h unset.
  if (n < sizeof h || std::memcmp(h, kPngSignature, kPngSignatureLength) != 0) return false;
  const unsigned char* chunk = h + kPngSignatureLength;
  if (be32(chunk) != 13 || std::memcmp(chunk + 4, "IHDR", 4) != 0) return false;
  unsigned int w = be32(chunk + 8);
  unsigned int ht = be32(chunk + 12);
  int depth = chunk[16], colorType = chunk[17], interlace = chunk[20];
  // The upper limit on both sizes also makes the later casts to int exact.
  bool valid = w > 0 && w <= 0x7FFFFFFFu && ht > 0 && ht <= 0x7FFFFFFFu &&
               validDepth(colorType, depth) && chunk[18] == 0 && chunk[19] == 0 &&
               interlace <= 1;
  // The chunk's CRC covers its type and data.
  if (!valid || KivString(reinterpret_cast<const char*>(chunk + 4), 17).CRC32() != be32(chunk + 21))
    return false;
  if (width) *width = static_cast<int>(w);
  if (height) *height = static_cast<int>(ht);
  if (bitDepth) *bitDepth = depth;
  if (flags) *flags = pngFlags(colorType, interlace);
  return true;
}

bool imageRead(KivImageType type, KivImage& image, const KivString& bytes) {
  int width = 0, height = 0, depth = 0;
  unsigned flags = 0;
  switch (type) {
    case ImageTypePng:
      if (!readHeaderPng(nullptr, bytes, &width, &height, &depth, &flags)) return false;
      break;
    case ImageTypeJpeg:
      if (!readHeaderJpeg(nullptr, bytes, &width, &height, &depth, &flags, nullptr, nullptr))
        return false;
      break;
    default:
      return false;
  }
  // The encoded bytes are stored unchanged; depth and flags are needed only for the header call
  // and are dropped.
  image.setImage(type, width, height, bytes);
  return true;
}
