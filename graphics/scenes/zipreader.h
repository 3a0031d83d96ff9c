// ZipReader: whole members of one ZIP archive by exact name (KMZ packages,
// zipped COLLADA documents, 3DXML archives), over the archive's member index
// and the engine's single-member inflater; and readFileFromZip, the bounded
// extraction of one indexed member that it and the KMZ choice share.
#ifndef VKB_GRAPHICS_SCENES_ZIPREADER_H
#define VKB_GRAPHICS_SCENES_ZIPREADER_H

#include "base/values/kivstring.h"
#include "base/values/kivstringvector.h"

class KivZipFindex;

// The decompressed bytes of member entry of the archive open read-only as
// fd; the null string for an entry outside the index (no message), a
// declared size beyond maxFileSizeMb, or bytes that do not inflate to the
// declared size and checksum of the central directory (reported). name is
// the archive in messages.
KivString readFileFromZip(int fd, const KivZipFindex& index, int entry, const char* name);

// Read access to the members of one archive. Open once, then ask for
// members by their stored names (compared byte for byte, case-sensitively,
// nothing normalised; the first member of a name wins). The archive is
// re-opened for every read. Not copyable.
class ZipReader {
public:
  ZipReader();
  // Opens path at once; the result of the open is not kept (a failed open
  // leaves a reader that holds no member).
  explicit ZipReader(const KivString& path);
  ~ZipReader();
  ZipReader(const ZipReader&) = delete;
  ZipReader& operator=(const ZipReader&) = delete;

  // Indexes the archive at path (a new index, also when one was held).
  // False when the file cannot be opened or its directory is unreadable;
  // a file without an end record is an archive without members (true).
  // Prints nothing.
  bool open(const KivString& path);
  bool containsFile(const KivString& name) const;
  // The first member of that name into content: true when a content was
  // read (a member of length 0 gives an empty, non-null text). A missing
  // member leaves content unchanged; an inflation failure (reported by
  // the inflater or the size check, naming the archive) nulls it.
  bool readFileContent(const KivString& name, KivString& content) const;
  // Member number member of the archive open as fd; the null string for a
  // number outside the index (no message) or a failed inflation.
  KivString readFileFromZip(int fd, int member, const KivString& name) const;
  // The member names in central-directory order.
  KivStringVector listFileNames() const;
  // The path of the last successful open; null before.
  const KivString& archivePath() const;

private:
  struct Data;
  Data* d_;
};

#endif
