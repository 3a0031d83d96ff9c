// ZdbBlocks: a ZDB file read forward in large blocks, so that the row
// index and the filter scan walk the row frames in memory instead of
// seeking or reading a few bytes per row.
#ifndef VKB_TABLES_INDEXED_ZDBBLOCKS_H
#define VKB_TABLES_INDEXED_ZDBBLOCKS_H

#include <sys/types.h>  // for off_t

#include <cstdio>  // for FILE
#include <vector>

class ZdbBlocks {
public:
  static const long kBlock = 1L << 20;

  explicit ZdbBlocks(FILE* f);
  ZdbBlocks(const ZdbBlocks&) = delete;
  ZdbBlocks& operator=(const ZdbBlocks&) = delete;

  // The bytes of the file from position p: *bytes points at them and *got
  // says how many, n or fewer where the file ends. False when the file
  // cannot be positioned (*readFailed false) or read (*readFailed true).
  bool at(off_t p, long n, const char** bytes, long* got, bool* readFailed) {
    *readFailed = false;
    // Compared without p + n, which a position from a hostile file may overflow.
    if ((p < start_ || n > start_ + size_ - p) && !fill(p, n, readFailed)) return false;
    const long have = static_cast<long>(start_ + size_ - p);
    *bytes = buffer_.data() + (p - start_);
    *got = have < n ? have : n;
    return true;
  }
  // The size of the file when the reader was made; -1 when unknown.
  off_t fileSize() const { return fileSize_; }

private:
  bool fill(off_t p, long n, bool* readFailed);

  FILE* f_;
  std::vector<char> buffer_;
  off_t start_;
  long size_;
  off_t fileSize_;
};

#endif
