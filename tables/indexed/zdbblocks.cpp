// ZdbBlocks: forward reads of a ZDB file in blocks of 1 MiB or of the
// item asked for when it is larger.
#include "tables/indexed/zdbblocks.h"

#include "base/io/kivdir.h"

ZdbBlocks::ZdbBlocks(FILE* f) : f_(f), start_(0), size_(0), fileSize_(KivDir::fileSize(f)) {}

bool ZdbBlocks::fill(off_t p, long n, bool* readFailed) {
  const long want = n > kBlock ? n : kBlock;
  if (static_cast<long>(buffer_.size()) < want) buffer_.resize(static_cast<size_t>(want));
  start_ = p;
  size_ = 0;
  if (fseeko(f_, p, SEEK_SET)) return false;
  const size_t read = std::fread(buffer_.data(), 1, static_cast<size_t>(want), f_);
  if (read < static_cast<size_t>(want) && std::ferror(f_)) {
    *readFailed = true;
    return false;
  }
  size_ = static_cast<long>(read);
  return true;
}
