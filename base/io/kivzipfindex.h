// KivZipFindex: the member index of a ZIP archive, read from its
// end-of-central-directory record and central directory: names, local-header
// offsets, sizes and CRC-32 values of the members; nothing is decompressed.
#ifndef VKB_BASE_IO_KIVZIPFINDEX_H
#define VKB_BASE_IO_KIVZIPFINDEX_H

#include "base/values/kivstringvector.h"
#include "base/values/numvector.h"

// The C library's stream type, named through glibc's tag so that this header
// need not include <cstdio> (the same declaration as the C library's).
typedef struct _IO_FILE FILE;

class KivZipFindex {
public:
  KivZipFindex();
  ~KivZipFindex();  // the indexed file is not closed
  KivZipFindex(const KivZipFindex&) = delete;
  KivZipFindex& operator=(const KivZipFindex&) = delete;

  // Reads the end record and the central directory of the open file and
  // appends one element per member to every list. False when the file is
  // no readable archive (record or entry cut short or outside the file,
  // several disks) or the progress callback asks to stop; members appended
  // before a failure stay. A file without an end record is an archive
  // without members. The file position afterwards is not defined.
  bool makeIndex(FILE* f, int (*progress)(const char* text, int value));

  // The name of the first member of the archive at path; null when the file
  // cannot be opened, is no readable archive or has no member.
  static KivString getFirstFileName(const KivString& path);

  // One element per member, in central-directory order; null before any
  // member is found. offsets and fileEnd are the record-index part that the
  // member readers seek with.
  NumVector<long> offsets;            // position of each member's local header
  long fileEnd;                       // end of the member data furthest into the file
  KivStringVector names;              // member names as stored, bytes unconverted
  NumVector<long> compressedSizes;
  NumVector<long> uncompressedSizes;
  NumVector<unsigned int> crcs;

  struct Impl;  // the record readers
  Impl* impl;

private:
  bool walkDirectory(FILE* f, int (*progress)(const char* text, int value));
};

// The member list of the archive at path as the info command prints it:
// ".\n", one "<name> size: <n>, compressed: <n>.\n" per member in directory
// order, then "<n> files, total uncompressed size: <n>". The null string
// when the file cannot be opened or is no readable archive.
KivString getPKZipFileInfo(const KivString& path);

#endif
