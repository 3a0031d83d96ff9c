// KivImage: a picture kept as the encoded bytes of a PNG or JPEG file with
// its type, size, name, comment, preview and display attributes, and its
// binary form; the image type tables; the PNG header reader.
#ifndef VKB_BASE_IO_KIVIMAGE_H
#define VKB_BASE_IO_KIVIMAGE_H

#include "base/values/kivstringvector.h"
#include "base/values/numvector.h"

class OBinStream;
class IBinStream;
enum KivFileFormat : int;  // kivfileformat.h

// The C library's stream type, named through glibc's tag so that this header
// need not include <cstdio> (the same declaration as the C library's).
typedef struct _IO_FILE FILE;

// Kind of the encoded bytes; stored as a 32-bit integer.
enum KivImageType : int {
  ImageTypeUnknown = 0,  // unknown or no image
  ImageTypePng = 1,
  ImageTypeJpeg = 2,
  ImageTypeNone = 3  // name2type's answer for a text that is no standard extension
};

// Layout of a decoded pixel buffer.
enum KivPixelFormat : int {
  PixelFormatRGB = 1,   // red, green, blue bytes
  PixelFormatRGBA = 2   // red, green, blue, alpha bytes
};

// The attributes live in fixed slots of the four vectors; a vector may be
// null (absent), which the binary form keeps apart from an empty one.
// Copies share the vectors; each is copied on its first write.
class KivImage {
public:
  // Slots of intFields.
  enum { WidthSlot = 0, HeightSlot = 1, PreviewWidthSlot = 2, PreviewHeightSlot = 3 };
  // Slots of stringFields.
  enum { NameSlot = 0, CommentSlot = 1, BytesSlot = 2, PreviewSlot = 3 };
  // Slots of doubleFields: 1 and 2 the display offset, 3 to 5 the display
  // attributes of background images; slot 0 is kept but unused.
  enum { OffsetXSlot = 1, OffsetYSlot = 2 };
  // Slot of byteFields: non-zero while shown as the window background.
  enum { BackgroundSlot = 0 };

  KivImageType type;
  NumVector<double> doubleFields;
  NumVector<int> intFields;
  NumVector<unsigned char> byteFields;
  KivStringVector stringFields;

  KivImage() : type(ImageTypeUnknown) {}

  // Versioned record (version 1, back-patched size), little-endian.
  bool writeBinary(OBinStream* os) const;
  // On failure the image keeps what was read so far; callers discard it.
  bool readBinary(IBinStream* is);

  // Resets, expands the slots and stores type, size and encoded bytes; name,
  // comment, offset and background attributes stay.
  void setImage(KivImageType type, int width, int height, const KivString& bytes);
  // Takes the type from the leading bytes and the size from the header;
  // false, the image unchanged, for a null string, another kind of file or
  // an unreadable header.
  bool setImage(const KivString& bytes);
  void setPreviewPng(int width, int height, const KivString& png);
  void resetImage();     // type 0 and no preview
  void expandFields();   // exactly 1, 6, 4 and 4 slots
  void nullify();        // type 0, all four vectors null
  void setOffset(double x, double y);

  // name,extension,WIDTHxHEIGHT
  KivString describe() const;
  const char* qtImageFormat() const;  // "PNG", "JPEG" or null

  // Entries of the type tables; a type outside 0 to 2 gives the null string.
  static KivString typeName(KivImageType t);
  static KivString stdExtension(KivImageType t);
  static KivString altExtension(KivImageType t);
  // The type whose standard extension equals the text exactly, else 3.
  static KivImageType name2type(const KivString& name);
  // PNG and JPEG file kinds (EXIF JPEG folded) to 1 and 2, others to 0.
  static KivImageType imageType(KivFileFormat kind);
  static int nofComponents(KivPixelFormat format);  // 3, 4 or 0
  // Mixes source pixels into destination pixels: each red, green and blue
  // component d becomes floor(d * (1 - b) + s * b + 0.5) (alpha left as it
  // is). False, nothing changed, for other pixel counts or b outside 0..1.
  static bool blend(NumVector<unsigned char>& dest, KivPixelFormat destFormat, const NumVector<unsigned char>& src,
                    KivPixelFormat srcFormat, double b);

  static const char* const typeNames[];  // standard extensions, null-closed
  static const char* const mimes[3];     // by type; entry 0 is null
};

// The header text of the image commands, e.g. "8-bit color,non-interlaced".
// Flag bits: 1 alpha, 2 colour, 4 palette, 16 interlaced, 32 not interlaced.
KivString imageTypeAsString(int bitDepth, unsigned flags, const KivString& separator);

// Reads the PNG (type 1) or JPEG (type 2) header of the bytes for the size
// and stores type, size and bytes in the image; false, the image unchanged,
// for any other type or an unreadable header.
bool imageRead(KivImageType type, KivImage& image, const KivString& bytes);

// The signature and header chunk of a PNG file, from the file's present
// position when file is not null, else from the bytes. Outputs (each may be
// null) are zeroed first and stay 0 on failure; flags as imageTypeAsString.
bool readHeaderPng(FILE* file, const KivString& bytes, int* width, int* height, int* bitDepth,
                   unsigned* flags);

#endif
