// ZipReader over KivZipFindex and unzipFileAt, and the bounded member
// extraction: a member is sized by the central directory, only up to
// maxFileSizeMb, and fails when it inflates to more or less than declared.
#include "graphics/scenes/zipreader.h"

#include <fcntl.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstring>
#include <vector>

#include <zlib.h>

#include "base/io/kivzipfindex.h"
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/pagebudget.h"  // pageMayAllocate
#include "engine/util/compressed.h"  // unzipFileAt, fileSizeLimitMb

KivString readFileFromZip(int fd, const KivZipFindex& index, int entry, const char* name) {
  if (entry < 0 || entry >= index.names.size() || entry >= index.uncompressedSizes.size() ||
      entry >= index.offsets.size())
    return KivString();
  const long size = index.uncompressedSizes[entry];
  const long long limit = fileSizeLimitMb();
  if (size < 0 || size / 1000000 > limit || size >= INT_MAX) {
    wrer("[3644] file '%s' [%d Mb] is larger than the VEK maxFileSizeMb limit [%d Mb]\n"
         " Error> Hint: increase maxFileSizeMb if you are not afraid to hang or kill your computer",
         index.names[entry].c_str(), static_cast<int>(size / 1000000), static_cast<int>(limit));
    return KivString();
  }
  // The member's bytes and the text made of them: a page's archive takes
  // no more than the page's values may.
  if (!pageMayAllocate(2 * static_cast<size_t>(size) + 1)) return KivString();
  // One spare byte: a member that inflates to more than it declares does
  // not fit; one that inflates to less fails the checksum.
  std::vector<char> bytes(static_cast<size_t>(size) + 1, 0);
  if (!unzipFileAt(fd, index.offsets[entry], size, bytes.data(), name)) return KivString();
  if (entry < index.crcs.size() &&
      ::crc32(0L, reinterpret_cast<const Bytef*>(bytes.data()), static_cast<uInt>(size)) != index.crcs[entry])
    return wrer(" member %s of %s does not inflate to its declared size", index.names[entry].c_str(), name), KivString();
  return KivString(static_cast<int>(size), bytes.data());
}

struct ZipReader::Data {
  KivZipFindex* index = new KivZipFindex;
  KivString archivePath;
  ~Data() { delete index; }
};

ZipReader::ZipReader() : d_(new Data) {}

ZipReader::ZipReader(const KivString& path) : d_(new Data) { open(path); }

ZipReader::~ZipReader() { delete d_; }

namespace {

int memberNumber(const KivZipFindex& index, const KivString& name) {
  for (int i = 0; i < index.names.size(); i++) {
    const KivString& stored = index.names[i];
    if (stored.isNull() != name.isNull()) continue;
    if (stored.length() == name.length() && std::memcmp(stored.c_str(), name.c_str(), name.length()) == 0) return i;
  }
  return -1;
}

}  // namespace

bool ZipReader::open(const KivString& path) {
  // An index only grows: a second open starts from a new one, so that the
  // members of two archives never mix.
  delete d_->index;
  d_->index = new KivZipFindex;
  if (path.isEmpty()) return false;
  FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return false;
  const bool ok = d_->index->makeIndex(f, nullptr);
  std::fclose(f);
  if (ok) d_->archivePath = path;
  return ok;
}

bool ZipReader::containsFile(const KivString& name) const { return memberNumber(*d_->index, name) >= 0; }

bool ZipReader::readFileContent(const KivString& name, KivString& content) const {
  const int member = memberNumber(*d_->index, name);
  if (member < 0 || d_->archivePath.isEmpty()) return false;
  const int fd = ::open(d_->archivePath.c_str(), O_RDONLY);
  if (fd <= 0) {
    if (fd == 0) ::close(fd);
    return false;
  }
  content = readFileFromZip(fd, member, d_->archivePath);
  ::close(fd);
  return !content.isNull();
}

KivString ZipReader::readFileFromZip(int fd, int member, const KivString& name) const {
  return ::readFileFromZip(fd, *d_->index, member, name.c_str());
}

KivStringVector ZipReader::listFileNames() const { return d_->index->names; }

const KivString& ZipReader::archivePath() const { return d_->archivePath; }
