// KivFindex over the start-marker kinds (SWISS-PROT, GenBank, FASTA): the
// file is searched in 64 KiB blocks for a line end followed by the kind's
// marker. The search runs over the virtual text "\n" + file, so an entry at
// the very start of the file is found like every other, and each block
// keeps the bytes of the previous one that a separator could start in, so a
// separator across a block border is found exactly once.
#include <cstring>  // for memchr, memcmp

#include "base/gvector.h"
#include "base/kivfindex.h"

namespace kivfindex_services {

// The entry start marker of a kind; null for the kinds not handled here.
const char* startMarker(KivFileFormat format) {
  switch (format) {
    case FileFormatSwissProt: return "ID   ";
    case FileFormatGenBank: return "LOCUS ";
    case FileFormatFasta: return ">";
    default: return nullptr;
  }
}

int blocks(long bytes) { return static_cast<int>(bytes / KivFindex::kBlockSize); }

// Finds the separator "\n" + marker in the file; offsets of the entries and
// the end position on success. A non-zero answer of the progress function
// after a block stops the scan (false, outputs untouched).
bool scanStarts(FILE* f, const char* marker, KivFindex::Progress progress, int maxEntries,
                NumVector<long>& offsetsOut, long& endOut) {
  if (std::fseek(f, 0, SEEK_END) != 0) return false;
  long size = std::ftell(f);
  if (size < 0 || std::fseek(f, 0, SEEK_SET) != 0) return false;

  const int markerLength = static_cast<int>(std::strlen(marker));
  const int sepLength = markerLength + 1;  // the line end, then the marker
  const int keep = sepLength - 1;          // bytes a separator may start in
  const int prefixLength = 1;              // the virtual line end before the file
  GVector<char> buffer(keep + prefixLength + KivFindex::kBlockSize);
  char* buf = buffer.refData();

  NumVector<long> offsets(0);
  if (maxEntries >= 0) offsets.reserve(maxEntries + 1);
  bool limitReached = false;
  long limitOffset = 0;
  long total = 0;     // file bytes read
  long base = 0;      // virtual position of buf[0]
  int filled = 0;     // bytes in buf
  bool first = true;

  if (progress) progress("Creating file index", blocks(size));
  buf[filled++] = '\n';
  for (;;) {
    size_t n = std::fread(buf + filled, 1, KivFindex::kBlockSize, f);
    total += static_cast<long>(n);
    filled += static_cast<int>(n);
    // Candidates are line ends with room for the marker behind them.
    const char* p = buf;
    const char* last = buf + filled - sepLength;
    while (!limitReached && p <= last) {
      const char* lf = static_cast<const char*>(std::memchr(p, '\n', last - p + 1));
      if (!lf) break;
      if (std::memcmp(lf + 1, marker, markerLength) == 0) {
        // The virtual position of the separator is the file position of
        // the marker: the virtual text is one byte longer at its front.
        long at = base + (lf - buf);
        if (maxEntries >= 0 && offsets.size() >= maxEntries) {
          limitReached = true;
          limitOffset = at;
          break;
        }
        offsets.append(at);
        p = lf + sepLength;
      } else {
        p = lf + 1;
      }
    }
    bool ended = n < static_cast<size_t>(KivFindex::kBlockSize);
    if (!first && progress &&
        progress(".", blocks(total + prefixLength - sepLength + 1)) != 0) {
      progress("\n", -1);
      return false;
    }
    first = false;
    if (limitReached || ended) break;
    // Keep the tail a separator may start in; the rest is searched.
    int from = filled - keep;
    std::memmove(buf, buf + from, static_cast<size_t>(keep));
    base += from;
    filled = keep;
  }

  offsetsOut = offsets;
  endOut = limitReached ? limitOffset : total;
  if (progress) progress("\n", -1);
  return true;
}

}  // namespace kivfindex_services

bool KivFindex::buildIndex(KivFileFormat format, FILE* f, Progress progress, int maxEntries) {
  const char* marker = kivfindex_services::startMarker(format);
  if (!marker || !f) return false;
  file = f;
  current = -1;
  record = KivString("");
  NumVector<long> found;
  long end = 0;
  if (!kivfindex_services::scanStarts(f, marker, progress, maxEntries, found, end)) return false;
  offsets = found;
  fileEnd = end;
  return true;
}
