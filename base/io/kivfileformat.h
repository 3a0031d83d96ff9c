// File kinds: the numbered kinds KivFileFormat that the system recognises,
// and the recognisers that tell a kind from leading bytes, an open file (with
// a look inside ZIP archives), a path or an extension, with titles.
#ifndef VKB_BASE_IO_KIVFILEFORMAT_H
#define VKB_BASE_IO_KIVFILEFORMAT_H

class KivString;

// The C library's stream type, named through glibc's tag so that this header
// need not include <cstdio> (the same declaration as the C library's).
typedef struct _IO_FILE FILE;

// The numbers are fixed: other layers compare against them and store them.
enum KivFileFormat : int {
  FileFormatUnknown = 0,
  FileFormatVekBinary = 1,
  FileFormatVekBinaryAlt = 2,  // reported as FileFormatVekBinary
  FileFormatZdb = 3,
  FileFormatObjectBinary = 4,
  FileFormatKivBinary = 5,
  FileFormatSqlite = 6,
  FileFormatPng = 7,
  FileFormatMng = 8,
  FileFormatJng = 9,
  FileFormatJpeg = 10,
  FileFormatJpegExif = 11,
  FileFormatTiffLE = 12,
  FileFormatTiffBE = 13,
  FileFormatGif = 14,
  FileFormatSgiRgb = 15,
  FileFormatPhotoshop = 16,
  FileFormatPostScript = 17,
  FileFormatEps = 18,
  FileFormatEpsBinary = 19,
  FileFormatPdf = 20,
  FileFormatWmf = 21,
  FileFormatGzip = 22,
  FileFormatZip = 23,
  FileFormat7zip = 24,
  FileFormatBzip2 = 25,
  FileFormatRar = 26,
  FileFormatMpeg = 27,
  FileFormatAvi = 28,
  FileFormatQuickTime = 29,
  FileFormatAsf = 30,
  FileFormatFlv = 31,
  FileFormatMatroska = 32,
  FileFormatMp3 = 33,
  FileFormatWav = 34,
  FileFormatSketchUp = 35,
  FileFormatKml = 36,
  FileFormatKmz = 37,
  FileFormat3dxml = 39,
  FileFormatSwissProt = 42,
  FileFormatGenBank = 43,
  FileFormatFasta = 44,
  FileFormatSdf = 45,
  FileFormatSmiles = 46,
  FileFormatMmcif = 47,
  FileFormatCsv = 48,
  FileFormatCsvHeader = 49,
  FileFormatCount = 50  // kinds 0 to 49
};

// The file-kind functions of the path class KivDir, which offers them as
// its own static functions by deriving from this class. No function fails:
// what cannot be read or recognised is FileFormatUnknown.
class KivFileKinds {
public:
  // The kind of a buffer from its first bytes.
  static KivFileFormat guessTypeByFirstBytes(const KivString& bytes);
  // Rewinds, reads up to 100 bytes and classifies them; for a ZIP archive
  // looks at the member names. The file is left after what was read.
  static KivFileFormat guessType(FILE* f);
  // Classifies the file at the path, falling back to its extension.
  static KivFileFormat guessType(const KivString& path);
  // The kind of an extension (with or without its dot, any case).
  static KivFileFormat guessTypeByExt(const KivString& ext);
  // Title and standard extension (no dot); null for kinds without an entry.
  static KivString formatTitle(KivFileFormat kind);
  static KivString formatExtension(KivFileFormat kind);
  // Folds variants onto one kind: EXIF JPEG, big-endian TIFF, binary EPS.
  static KivFileFormat simpleFormat(KivFileFormat kind);
};

#endif
