// KivZipFindex: finds the end-of-central-directory record of a ZIP archive,
// walks the central directory and records each member, with the sizes and
// offset a ZIP64 extra field gives. The archive comes from untrusted pages:
// every length and offset is checked against the file.
#include "base/io/kivzipfindex.h"

#include <cstdint>
#include <cstdio>
#include <cstring>

#include "base/io/kivdir.h"

namespace {

constexpr unsigned int kEndSignature = 0x06054b50;    // "PK\5\6"
constexpr unsigned int kEntrySignature = 0x02014b50;  // "PK\1\2"
constexpr long kEndFixed = 18;     // end record bytes after the signature
constexpr long kEntryFixed = 42;   // directory entry bytes after the signature
constexpr long kLocalFixed = 30;   // local header bytes, signature included
constexpr long kMaxComment = 65535;
constexpr long kProgressUnit = 65536;

unsigned int le16(const unsigned char* p) { return p[0] | (p[1] << 8); }

unsigned int le32(const unsigned char* p) {
  return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<unsigned int>(p[3]) << 24);
}

}  // namespace

// The two record readers. They read from the present file position and
// never take more bytes than lie between it and fileSize.
struct KivZipFindex::Impl {
  struct EndOfCentralDir {
    unsigned short diskNumber = 0;
    unsigned short centralDirDisk = 0;
    unsigned short entriesOnDisk = 0;
    unsigned short entriesTotal = 0;
    unsigned int centralDirSize = 0;
    unsigned int centralDirOffset = 0;
    unsigned short commentLength = 0;
    KivString comment;
  };

  struct CentralDirEntry {
    unsigned short versionMadeBy = 0;
    unsigned short versionNeeded = 0;
    unsigned short flags = 0;
    unsigned short compressionMethod = 0;
    unsigned short modTime = 0;
    unsigned short modDate = 0;
    unsigned int crc32 = 0;
    unsigned int compressedSize = 0;
    unsigned int uncompressedSize = 0;
    unsigned short fileNameLength = 0;
    unsigned short extraFieldLength = 0;
    unsigned short commentLength = 0;
    unsigned short diskNumberStart = 0;
    unsigned short internalAttributes = 0;
    unsigned int externalAttributes = 0;
    unsigned int localHeaderOffset = 0;
    KivString fileName;
    KivString extraField;
    KivString comment;
  };

  long fileSize = 0;  // set by makeIndex before any read

  // The 18 fixed bytes, then the comment; consumed: 18 + commentLength.
  bool readECD(FILE* f, EndOfCentralDir& r, long* consumed);
  // The 42 fixed bytes, then name, extra field and comment.
  bool readCDE(FILE* f, CentralDirEntry& r, long* consumed);

private:
  long bytesLeft(FILE* f) const {
    long at = std::ftell(f);
    return at < 0 || at > fileSize ? 0 : fileSize - at;
  }
  bool readFixed(FILE* f, unsigned char* buf, long n) {
    return bytesLeft(f) >= n && std::fread(buf, 1, n, f) == static_cast<size_t>(n);
  }
  // n bytes into out (empty, not null, for n 0), checked against the file first.
  bool readField(FILE* f, long n, KivString& out) {
    if (n > bytesLeft(f)) return false;
    out = KivString("");
    return n == 0 || out.readBytesGreedy(f, static_cast<int>(n));
  }
};

bool KivZipFindex::Impl::readECD(FILE* f, EndOfCentralDir& r, long* consumed) {
  unsigned char b[kEndFixed];
  if (!readFixed(f, b, kEndFixed)) return false;
  r.diskNumber = le16(b);
  r.centralDirDisk = le16(b + 2);
  r.entriesOnDisk = le16(b + 4);
  r.entriesTotal = le16(b + 6);
  r.centralDirSize = le32(b + 8);
  r.centralDirOffset = le32(b + 12);
  r.commentLength = le16(b + 16);
  if (!readField(f, r.commentLength, r.comment)) return false;
  if (consumed) *consumed = kEndFixed + r.commentLength;
  return true;
}

bool KivZipFindex::Impl::readCDE(FILE* f, CentralDirEntry& r, long* consumed) {
  unsigned char b[kEntryFixed];
  if (!readFixed(f, b, kEntryFixed)) return false;
  r.versionMadeBy = le16(b);
  r.versionNeeded = le16(b + 2);
  r.flags = le16(b + 4);
  r.compressionMethod = le16(b + 6);
  r.modTime = le16(b + 8);
  r.modDate = le16(b + 10);
  r.crc32 = le32(b + 12);
  r.compressedSize = le32(b + 16);
  r.uncompressedSize = le32(b + 20);
  r.fileNameLength = le16(b + 24);
  r.extraFieldLength = le16(b + 26);
  r.commentLength = le16(b + 28);
  r.diskNumberStart = le16(b + 30);
  r.internalAttributes = le16(b + 32);
  r.externalAttributes = le32(b + 34);
  r.localHeaderOffset = le32(b + 38);
  if (!readField(f, r.fileNameLength, r.fileName) ||
      !readField(f, r.extraFieldLength, r.extraField) ||
      !readField(f, r.commentLength, r.comment))
    return false;
  if (consumed) *consumed = kEntryFixed + r.fileNameLength + r.extraFieldLength + r.commentLength;
  return true;
}

namespace {

bool readSignatureAt(FILE* f, long pos, unsigned int* sig) {
  unsigned char b[4];
  if (std::fseek(f, pos, SEEK_SET) != 0 || std::fread(b, 1, 4, f) != 4) return false;
  *sig = le32(b);
  return true;
}

// Position of the end signature nearest the end of the file, -1 when there
// is none and -2 when the file's tail cannot be read. The
// record is 22 bytes and its comment at most 65535, so only that tail of the
// file can hold it; a longer backward search would only find stray bytes.
long findEndRecord(FILE* f, long fileSize) {
  if (fileSize < 4) return -1;
  long low = fileSize - 4 - kEndFixed - kMaxComment;
  if (low < 0) low = 0;
  long n = fileSize - low;
  KivString tail;
  if (std::fseek(f, low, SEEK_SET) != 0 || !tail.readBytesGreedy(f, static_cast<int>(n)))
    return -2;
  const unsigned char* p = reinterpret_cast<const unsigned char*>(tail.data());
  for (long i = n - 4; i >= 0; --i)
    if (le32(p + i) == kEndSignature) return low + i;
  return -1;
}

constexpr unsigned int kZip64Marker = 0xFFFFFFFFu;  // the value is in the ZIP64 extra field
constexpr unsigned int kZip64ExtraId = 0x0001;

uint64_t le64(const unsigned char* p) { return le32(p) | static_cast<uint64_t>(le32(p + 4)) << 32; }

// The sizes and offset of a member as a ZIP64 archive states them: a
// 32-bit field holding the marker has its value in the extended
// information extra field, eight bytes for each marked field in the order
// uncompressed size, compressed size, local header offset. A marked field
// the extra field does not cover keeps the marker.
void zip64Values(const KivZipFindex::Impl::CentralDirEntry& e, uint64_t* uncompressed, uint64_t* compressed,
                 uint64_t* offset) {
  *uncompressed = e.uncompressedSize;
  *compressed = e.compressedSize;
  *offset = e.localHeaderOffset;
  const unsigned char* p = reinterpret_cast<const unsigned char*>(e.extraField.data());
  long n = e.extraField.isNull() ? 0 : e.extraField.length();
  for (long at = 0; at + 4 <= n;) {
    const unsigned int id = le16(p + at), size = le16(p + at + 2);
    const long data = at + 4, end = data + size;
    if (end > n) return;
    if (id == kZip64ExtraId) {
      long q = data;
      for (uint64_t* v : {uncompressed, compressed, offset}) {
        if (*v != kZip64Marker) continue;
        if (q + 8 > end) return;
        *v = le64(p + q);
        q += 8;
      }
      return;
    }
    at = end;
  }
}

// Appends the entry to every list and moves fileEnd to the end of the member
// data furthest into the file. A member whose local header and data cannot
// lie in the file is corrupt and fails the index; one that claims a large
// uncompressed size is left to the member reader, which refuses it by its
// size limit.
bool appendMember(KivZipFindex& index, const KivZipFindex::Impl::CentralDirEntry& e,
                  long fileSize) {
  uint64_t uncompressed, compressed, offset;
  zip64Values(e, &uncompressed, &compressed, &offset);
  if (compressed > static_cast<uint64_t>(fileSize) || offset > static_cast<uint64_t>(fileSize) ||
      uncompressed > static_cast<uint64_t>(INT64_MAX))
    return false;
  long dataEnd = static_cast<long>(offset) + kLocalFixed + e.fileNameLength + static_cast<long>(compressed);
  if (dataEnd > fileSize) return false;
  index.names.append(e.fileName);
  index.compressedSizes.append(static_cast<long>(compressed));
  index.uncompressedSizes.append(static_cast<long>(uncompressed));
  index.crcs.append(e.crc32);
  index.offsets.append(static_cast<long>(offset));
  long end = dataEnd + e.extraFieldLength;
  if (end > index.fileEnd) index.fileEnd = end;
  return true;
}

}  // namespace

KivZipFindex::KivZipFindex() : fileEnd(0), impl(new Impl) {}

KivZipFindex::~KivZipFindex() { delete impl; }

bool KivZipFindex::makeIndex(FILE* f, int (*progress)(const char*, int)) {
  if (!impl || !f) return false;
  int64_t size = KivDir::fileSize(f);
  if (size < 0) return false;
  impl->fileSize = static_cast<long>(size);
  bool reporting = progress && size >= kProgressUnit;
  if (reporting) progress("Indexing archive", static_cast<int>(size / kProgressUnit));
  bool ok = walkDirectory(f, reporting ? progress : nullptr);
  if (reporting) progress("\n", -1);
  return ok;
}

bool KivZipFindex::walkDirectory(FILE* f, int (*progress)(const char*, int)) {
  long size = impl->fileSize;
  long endAt = findEndRecord(f, size);
  if (endAt == -2) return false;
  if (endAt < 0) return true;  // no end record: an archive without members
  Impl::EndOfCentralDir end;
  if (std::fseek(f, endAt + 4, SEEK_SET) != 0 || !impl->readECD(f, end, nullptr)) return false;
  if (end.diskNumber != end.centralDirDisk) return false;
  if (end.entriesTotal == 0) return true;
  // The directory lies wholly in front of its end record; one that claims
  // more is corrupt and is refused rather than scanned past the file's end.
  long dirStart = end.centralDirOffset;
  long dirEnd = dirStart + static_cast<long>(end.centralDirSize);
  if (dirEnd > endAt) return false;
  // The walk only moves forward, so no directory can make it cycle; it tests
  // position after position so that bytes between entries are skipped.
  long pos = dirStart;
  while (pos < dirEnd) {
    unsigned int sig = 0;
    if (!readSignatureAt(f, pos, &sig)) return false;
    if (sig != kEntrySignature) {
      ++pos;
      continue;
    }
    Impl::CentralDirEntry e;
    long consumed = 0;
    if (!impl->readCDE(f, e, &consumed)) return false;
    if (!appendMember(*this, e, size)) return false;
    if (progress && progress(".", static_cast<int>(fileEnd / kProgressUnit)) != 0) return false;
    pos += 4 + consumed;
  }
  return true;
}

namespace {

// The member index of the archive at path, without progress; false when
// the file cannot be opened or its directory read.
bool indexArchive(const KivString& path, KivZipFindex& index) {
  if (path.isEmpty()) return false;
  FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return false;
  bool ok = index.makeIndex(f, nullptr);
  std::fclose(f);
  return ok;
}

}  // namespace

KivString KivZipFindex::getFirstFileName(const KivString& path) {
  KivZipFindex index;
  if (!indexArchive(path, index) || index.names.isEmpty()) return KivString();
  return index.names[0];
}

KivString getPKZipFileInfo(const KivString& path) {
  KivZipFindex index;
  if (!indexArchive(path, index)) return KivString();
  KivString text(".\n");
  long long total = 0;
  int n = index.names.size();
  for (int i = 0; i < n; i++) {
    text.appendf(0, "%s size: %ld, compressed: %ld.\n", index.names[i].c_str(), index.uncompressedSizes[i],
                 index.compressedSizes[i]);
    total += index.uncompressedSizes[i];
  }
  text.appendf(0, "%d files, total uncompressed size: %lld", n, total);
  return text;
}
