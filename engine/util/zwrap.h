// Thin layers over zlib: a gzip file writer, in-memory compression of byte
// strings, the H4 form (a 4-byte big-endian length before a zlib stream)
// of compressed conformation stacks, and VekAutoUnzip, which turns a .gz or
// .zip file into a temporary plain file for commands that need one.
#ifndef VKB_ENGINE_UTIL_ZWRAP_H
#define VKB_ENGINE_UTIL_ZWRAP_H

#include "base/values/kivstring.h"

struct gzFile_s;

// Largest uncompressed length that the H4 reader accepts.
enum { H4_MAX_BYTES = 1 << 30 };

class UGzipFile {
public:
  UGzipFile() : file_(nullptr) {}
  ~UGzipFile() { close(); }
  UGzipFile(const UGzipFile&) = delete;
  UGzipFile& operator=(const UGzipFile&) = delete;

  // Closes any open file and opens path with gzopen's mode (e.g. "wb").
  bool open(const KivString& path, const KivString& mode);
  // False without an open file; true for n == 0; else whether all n went.
  bool writeBytes(int n, const void* bytes);
  // False without an open file; else whether gzclose succeeded.
  bool close();

private:
  gzFile_s* file_;
};

// headerRoom bytes left for the caller, then zlib's compress output; a
// NUL follows the data. Null when compress fails.
KivString zlibCompress(int length, const char* bytes, int headerRoom);
KivString zlibCompressH4(const KivString& bytes);
// The uncompressed bytes (at most expected of them), or null on failure.
KivString zlibUncompress(int length, const char* bytes, int expected, bool partial);
// The bytes of an H4 form; null for fewer than 4 bytes, a stored length
// that the input cannot hold or beyond H4_MAX_BYTES, or a bad stream.
KivString zlibUncompressH4(int length, const char* bytes);
// Two round trips through compress and uncompress reproduce their input.
bool zlibTest();

// Decompresses source into destination with the built-in reader.
bool unzipFileToFile(const KivString& source, const KivString& destination);

class VekAutoUnzip {
public:
  VekAutoUnzip() : kind(0) {}
  ~VekAutoUnzip() { deleteTmpFile(); }
  VekAutoUnzip(const VekAutoUnzip&) = delete;
  VekAutoUnzip& operator=(const VekAutoUnzip&) = delete;

  // The name to read: the temporary file after unzipping a gzip or zip
  // file, otherwise name itself.
  KivString unzipIfRequired(const KivString& name);
  // The extension of the decompressed content ("x.PDB.gz" gives "pdb").
  KivString unzippedExtension() const;
  void deleteTmpFile();

  int kind;           // file kind found, 0 when nothing was unzipped
  KivString source;   // the name given
  KivString tmpFile;  // the temporary file, empty when none
};

// Called by the image writer before long work; there is no cursor here.
void WaitCursor();

#endif
