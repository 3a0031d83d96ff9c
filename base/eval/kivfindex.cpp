// KivFindex: reading entries by number, and the line index of delimited
// text: the file is scanned in 64 KiB blocks with one quoted flag, so a
// quoted field that holds line ends stays in its record, and an unclosed
// quote runs the record to the end of the file.
#include "base/eval/kivfindex.h"

#include <sys/stat.h>

#include <climits>  // for INT_MAX, LONG_MAX

namespace kivfindex_h {

// The size of an open file; -1 when it cannot be told.
long fileSize(FILE* f) {
  if (std::fseek(f, 0, SEEK_END) != 0) return -1;
  long n = std::ftell(f);
  if (std::fseek(f, 0, SEEK_SET) != 0) return -1;
  return n;
}

int blocks(long bytes) { return static_cast<int>(bytes / KivFindex::kBlockSize); }

// The scan state carried from block to block.
struct CsvScan {
  char separator;
  bool quoted = false;
  char previous;
  long position = 0;  // file position of the next byte to scan
  int maxLines;
  bool limitReached = false;
  long end = 0;
};

// Scans one block; appends line starts to offsets.
void scanBlock(CsvScan& s, const char* p, int n, NumVector<long>& offsets) {
  for (int i = 0; i < n && !s.limitReached; ++i) {
    char c = p[i];
    if (s.quoted) {
      if (c == '"') s.quoted = false;
    } else if (c == '"') {
      // A quote opens a quoted section only at a field's start (or right
      // after a closing quote: a doubled quote inside the section).
      char b = s.previous;
      if (b == '"' || b == s.separator || b == '\n') s.quoted = true;
    } else if (c == '\n') {
      long next = s.position + i + 1;
      if (s.maxLines >= 0 && offsets.size() >= s.maxLines) {
        s.end = next;
        s.limitReached = true;
      } else {
        offsets.append(next);
      }
    }
    s.previous = c;
  }
  s.position += n;
}

}  // namespace kivfindex_h

bool KivFindex::begin(int i) {
  current = -1;
  if (i < 0 || !file || i >= offsets.size()) return false;
  current = i;
  return std::fseek(file, offsets[i], SEEK_SET) == 0;
}

namespace kivfindex_h {

// The bytes from the present position to the end of the file; LONG_MAX
// when they cannot be told (a pipe), so that the read itself decides.
long bytesLeft(FILE* f) {
  struct stat st;
  const off_t at = ftello(f);
  if (at < 0 || fstat(fileno(f), &st) != 0 || !S_ISREG(st.st_mode)) return LONG_MAX;
  return st.st_size > at ? static_cast<long>(st.st_size - at) : 0;
}

}  // namespace kivfindex_h

bool KivFindex::readRecord() {
  if (current < 0 || !file || current >= offsets.size()) return false;
  const int i = current;
  const long next = i + 1 < offsets.size() ? offsets[i + 1] : fileEnd;
  const long distance = next - offsets[i];
  // Lengths loaded from an index file may leave gaps between entries.
  const bool measured = !lengths.isNull();
  if (measured && i >= lengths.size()) return false;
  const long length = measured ? lengths[i] : distance;
  if (length < 0 || length >= INT_MAX) return false;
  // A length from outside bytes (a row index, an index file) may claim more
  // than the file holds: a large one is checked before the text is sized.
  if (length > kBlockSize && length > kivfindex_h::bytesLeft(file)) return false;
  // The entry goes into record's own buffer, reused from entry to entry;
  // a record someone still shares is left to them, not copied.
  if (record.useCount() > 1) record = KivString();
  if (!record.resize(static_cast<int>(length))) return false;
  if (length > 0 && std::fread(record.chars(), 1, static_cast<size_t>(length), file) != static_cast<size_t>(length))
    return false;
  current = i + 1 < offsets.size() ? i + 1 : -1;
  if (measured && length != distance) return std::fseek(file, next, SEEK_SET) == 0;
  return true;
}

bool KivFindex::buildCsvIndex(FILE* f, char separator, Progress progress, int maxLines) {
  file = f;
  current = -1;
  record = KivString("");
  NumVector<long> found;
  long end = 0;
  if (!makeCsvIndex(f, separator, &found, &end, progress, maxLines)) return false;
  offsets = found;
  fileEnd = end;
  return true;
}

bool KivFindex::makeCsvIndex(FILE* f, char separator, NumVector<long>* offsetsOut, long* endOut,
                             Progress progress, int maxLines) {
  if (!f) return false;
  long size = kivfindex_h::fileSize(f);
  if (size < 0) return false;
  if (progress) progress("Indexing delimited text file", kivfindex_h::blocks(size));
  NumVector<long> offsets(0);
  kivfindex_h::CsvScan s;
  s.separator = separator;
  s.previous = separator;  // the file's start counts as a field's start
  s.maxLines = maxLines;
  if (maxLines != 0) {
    offsets.append(0);
    GVector<char> buffer(kBlockSize);
    char* block = buffer.refData();
    while (!s.limitReached) {
      size_t n = std::fread(block, 1, kBlockSize, f);
      if (n == 0) break;
      kivfindex_h::scanBlock(s, block, static_cast<int>(n), offsets);
      if (progress && progress(".", kivfindex_h::blocks(s.position)) != 0) {
        if (s.limitReached && endOut) *endOut = s.end;
        return false;
      }
      if (n < static_cast<size_t>(kBlockSize)) break;
    }
    if (!s.limitReached) {
      // A file that ends with a line end has no record after it.
      if (offsets.size() > 0 && offsets[offsets.size() - 1] == s.position)
        offsets.remove(offsets.size() - 1);
      s.end = s.position;
    }
  }
  if (offsetsOut) *offsetsOut = offsets;
  if (endOut) *endOut = s.end;
  if (progress) progress("\n", -1);
  return true;
}
