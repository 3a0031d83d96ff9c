// UFile: one C file stream opened in binary mode, with the whole-file read
// (sized by the file's status, refused beyond 2 GB) and the line reader.
#include "base/io/ustream.h"

#include <cstdio>  // for fopen, fclose, ftell

#include "base/io/kivdir.h"
#include "base/values/gvector.h"

namespace {

// Largest file readAll takes: one byte below the longest KivString.
constexpr int64_t kMaxWholeFile = 2147483646;

}  // namespace

UFile::~UFile() { close(); }

bool UFile::open(const KivString& path, const KivString& mode) {
  close();
  KivString m = mode.endsWith("b") ? mode : mode + "b";
  file_ = std::fopen(path.c_str(), m.c_str());
  return file_ != nullptr;
}

bool UFile::close() {
  if (!file_) return false;
  bool failed = std::fclose(file_) != 0;
  file_ = nullptr;
  return failed;
}

// Reads the file's size from the current position; the string grows as the
// bytes arrive, so a size that lies never allocates beyond them.
KivString UFile::readAll() const {
  if (!file_) return KivString();
  int64_t size = KivDir::fileSize(file_);
  if (size < 0 || size > kMaxWholeFile) return KivString();
  KivString s("");
  if (size > 0 && !s.readBytesGreedy(file_, static_cast<int>(size))) return KivString();
  return s;
}

KivString UFile::readAll(const KivString& path) {
  UFile f;
  if (!f.open(path, "rb")) return KivString();
  return f.readAll();
}

// A last line without a line feed is kept as well. The reservation is held
// to the bytes that remain, one line per byte at most.
GVector<KivString> UFile::readLines(int n) const {
  GVector<KivString> lines;
  if (!file_) return lines;
  if (n >= 0) {
    int64_t left = KivDir::fileSize(file_) - std::ftell(file_);
    if (left >= 0 && n > left + 1) n = static_cast<int>(left + 1);
    lines.reserve(n);
  }
  if (n == 0) return lines;
  KivString line;
  bool ok = true;
  while (KivString::readString(file_, &line, &ok)) lines.append(line);
  if (ok && !line.isNull()) lines.append(line);
  return lines;
}
