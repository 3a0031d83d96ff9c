// The pattern index of KivFindex: entries found by a separator (end marker
// followed by begin marker) in 64 KiB blocks over the virtual text
// prefix + file, in start-marker mode (an entry starts at the separator) or
// end-marker mode (an entry starts behind the separator, its gap and its
// tail); and buildIndex, which picks markers or the line index by kind.
#include <cstring>  // for memchr, memcmp, memcpy, memmove

#include "base/eval/kivfindex.h"
#include "base/values/gvector.h"
#include "base/values/kivstringrep.h"

namespace kivfindex_pattern {

// Longest separator: the scan keeps len - 1 bytes of each block in an int.
constexpr int kMaxSeparator = 32767;
// Most offsets reserved ahead for a limit.
constexpr int kMostReserved = 1 << 20;

int blocks(long bytes) { return static_cast<int>(bytes / KivFindex::kBlockSize); }

// The markers of a kind searched by the pattern index; false for the others.
struct Markers {
  const char* begin;
  const char* end;
  const char* extra;
  bool afterEnd;
};

bool markersOf(KivFileFormat format, Markers& m) {
  switch (format) {
    case FileFormatSwissProt: m = {"ID   ", "\n", "", false}; return true;
    case FileFormatGenBank: m = {"LOCUS ", "\n", "", false}; return true;
    case FileFormatFasta: m = {">", "\n", "", false}; return true;
    // Behind "$$$$": blanks, tabs and carriage returns, then one line end.
    case FileFormatSdf: m = {"", "\n$$$$", "[ \\t\\r]*/\\n", true}; return true;
    case FileFormatSmiles: m = {"", "\n", "", true}; return true;
    case FileFormatMmcif: m = {"data_", "\n", "", false}; return true;
    default: return false;
  }
}

}  // namespace kivfindex_pattern

BufferedRegexMatcher::BufferedRegexMatcher(const KivString& begin, const KivString& end,
                                           const KivString& extra, int maxCount)
    : limitReached(false),
      maxCount(maxCount),
      heldBack(false),
      gapOn_(false),
      searchFrom_(0),
      pendingFrom_(0) {
  positions = NumVector<long>(0);
  // Room for the limit and the one offset beyond it, up to a size that a
  // large limit cannot make a huge allocation of.
  if (maxCount >= 0) positions.reserve(maxCount < kivfindex_pattern::kMostReserved
                                           ? maxCount + 1
                                           : kivfindex_pattern::kMostReserved);
  if (!extra.isEmpty()) {
    int slash = extra.find(KivString("/"));
    KivString gap = slash < 0 ? extra : extra.mid(0, slash);
    tail = slash < 0 ? KivString("") : extra.mid(slash + 1).unescaped();
    gapPattern = KivRegex(KivString("^") + gap);
    gapOn_ = gapPattern.compile(KivRegex::DotMatchesAll) == 0;
  }
  separator = end + begin;
  prefix = end + tail;
  if (separator.length() >= 2) finder_.init(separator.data(), separator.length());
}

void BufferedRegexMatcher::record(long filePosition) {
  // A gap that takes bytes of the prefix's tail ends before the file.
  if (filePosition < 0) filePosition = 0;
  int n = positions.size();
  if (n > 0 && filePosition <= positions[n - 1]) return;
  positions.append(filePosition);
  if (maxCount >= 0 && positions.size() > maxCount) limitReached = true;
}

bool BufferedRegexMatcher::advance(Pending& p, const char* buf, int n, int at, long base) const {
  int w = at;
  if (p.inGap) {
    if (gapOn_) {
      int s, l, ws, wl, e;
      if (gapPattern.match(buf + w, s, l, ws, wl, e, n - w, 0) && ws == 0) {
        if (w + wl == n) return false;  // the gap may go on in the next block
        w += wl;
      }
    }
    p.inGap = false;
    p.tailDone = 0;
  }
  const int need = tail.length() - p.tailDone;
  if (need > 0) {
    const char* t = tail.data() + p.tailDone;
    const int left = n - w;
    const int common = left < need ? left : need;
    if (std::memcmp(buf + w, t, static_cast<size_t>(common)) == 0) {
      if (left < need) {
        p.tailDone += left;  // the tail may complete in the next block
        return false;
      }
      w += need;
    } else {
      // A tail begun in an earlier block breaks off: the boundary is where
      // it would have begun.
      w -= p.tailDone;
    }
  }
  p.value = base + w - prefix.length();
  p.decided = true;
  return true;
}

void BufferedRegexMatcher::flush() {
  const Pending* q = pending_.data();
  while (pendingFrom_ < pending_.size() && q[pendingFrom_].decided && !limitReached)
    record(q[pendingFrom_++].value);
  if (pendingFrom_ == pending_.size() || limitReached) {
    pending_.clear();
    pendingFrom_ = 0;
  }
  heldBack = !pending_.isEmpty();
}

void BufferedRegexMatcher::scan(const char* buf, int n, long base, int fresh, bool afterEnd) {
  if (heldBack) {
    Pending* q = pending_.refData();
    for (int i = pendingFrom_; i < pending_.size(); ++i)
      if (!q[i].decided) advance(q[i], buf, n, fresh, base);
    flush();
  }
  const int sl = separator.length();
  if (sl == 0) return;
  const char* end = buf + n;
  long from = searchFrom_ > base ? searchFrom_ : base;
  const char* p = buf + (from - base);
  while (!limitReached && end - p >= sl) {
    const char* hit;
    if (sl == 1) {
      hit = static_cast<const char*>(std::memchr(p, separator[0], static_cast<size_t>(end - p)));
      if (!hit) break;
    } else {
      hit = finder_.find(p, end);
      if (hit == end) break;
    }
    const int at = static_cast<int>(hit - buf);
    searchFrom_ = base + at + sl;
    p = hit + sl;
    if (!afterEnd) {
      // The file position where the begin marker starts (V holds the tail
      // in front of the file as well).
      record(base + at - tail.length());
      continue;
    }
    Pending b = {0, false, true, 0};
    // Boundaries are recorded in file order: behind an undecided one they
    // wait in the queue.
    if (advance(b, buf, n, at + sl, base) && !heldBack) {
      record(b.value);
    } else {
      pending_.append(b);
      heldBack = true;
    }
  }
}

void BufferedRegexMatcher::finish(long size) {
  if (!heldBack) return;
  Pending* q = pending_.refData();
  for (int i = pendingFrom_; i < pending_.size(); ++i) {
    if (q[i].decided) continue;
    q[i].value = size;
    q[i].decided = true;
  }
  flush();
}

bool KivFindex::makeFilePatternIndex(FILE* f, const KivString& begin, const KivString& end,
                                     NumVector<long>* offsetsOut, long* endOut,
                                     Progress progress, MessageCallback message, int maxEntries,
                                     const KivString& extra, bool afterEnd) {
  if (!f || !endOut) return false;
  BufferedRegexMatcher m(begin, end, extra, maxEntries);
  const int sl = m.separator.length();
  // An empty separator is found everywhere: no index.
  if (sl == 0 || sl > kivfindex_pattern::kMaxSeparator) return false;
  if (std::fseek(f, 0, SEEK_END) != 0) return false;
  const long size = std::ftell(f);
  if (std::fseek(f, 0, SEEK_SET) != 0) return false;

  const int ql = m.prefix.length();
  const int keep = sl - 1;
  GVector<char> buffer((keep > ql ? keep : ql) + kBlockSize);
  char* buf = buffer.refData();
  if (progress) progress("Creating file index", kivfindex_pattern::blocks(size < 0 ? 0 : size));

  std::memcpy(buf, m.prefix.data(), static_cast<size_t>(ql));
  int filled = ql;
  long base = 0;   // V position of buf[0]
  long total = 0;  // file bytes read
  bool first = true;
  bool ended = false;
  for (;;) {
    const int fresh = filled;
    const size_t got = std::fread(buf + filled, 1, kBlockSize, f);
    filled += static_cast<int>(got);
    total += static_cast<long>(got);
    ended = got < static_cast<size_t>(kBlockSize);
    m.scan(buf, filled, base, fresh, afterEnd);
    if (!first && progress &&
        progress(".", kivfindex_pattern::blocks(total + ql - sl + 1)) != 0) {
      progress("\n", -1);
      return false;
    }
    first = false;
    if (m.limitReached || ended) break;
    const int from = filled - keep;
    std::memmove(buf, buf + from, static_cast<size_t>(keep));
    base += from;
    filled = keep;
  }
  if (!m.limitReached) m.finish(total);

  NumVector<long> offsets = m.positions;
  const int n = offsets.size();
  long last = n > 0 ? offsets[n - 1] : 0;
  long stop = total;
  bool incomplete = false;
  if (m.limitReached) {
    offsets.remove(n - 1);
    stop = last;
  } else if (n == 0) {
    stop = total;
  } else if (!afterEnd) {
    if (begin.isEmpty() && last == total) offsets.remove(n - 1);
  } else if (begin.isEmpty()) {
    if (last == total)
      offsets.remove(n - 1);
    else
      incomplete = true;
  } else {
    const int el = end.length();
    incomplete = !(filled >= el &&
                   std::memcmp(buf + filled - el, end.data(), static_cast<size_t>(el)) == 0);
  }
  if (incomplete) {
    if (message) {
      KivString text = KivStringRep(KivString("ignoring incomplete last entry number %1 at position %2"))
                           .arg(n)
                           .arg(last);
      message(text.data());
    }
    offsets.remove(n - 1);
    stop = last;
  }
  if (offsetsOut) *offsetsOut = offsets;
  *endOut = stop;
  if (progress) progress("\n", -1);
  return true;
}

bool KivFindex::makePatternIndex(FILE* f, const KivString& begin, const KivString& end,
                                 Progress progress, int maxEntries, const KivString& extra) {
  file = f;
  current = -1;
  record = KivString("");
  NumVector<long> found;
  long stop = 0;
  if (!makeFilePatternIndex(f, begin, end, &found, &stop, progress, messageCallback, maxEntries,
                            extra, false))
    return false;
  offsets = found;
  fileEnd = stop;
  return true;
}

bool KivFindex::buildIndex(KivFileFormat format, FILE* f, Progress progress, int maxEntries) {
  if (!f) return false;
  if (format == FileFormatCsv) return buildCsvIndex(f, ',', progress, maxEntries);
  if (format == FileFormatCsvHeader)
    return buildCsvIndex(f, ',', progress, maxEntries == -1 ? -1 : maxEntries + 1);
  kivfindex_pattern::Markers k;
  if (!kivfindex_pattern::markersOf(format, k)) return false;
  file = f;
  current = -1;
  record = KivString("");
  NumVector<long> found;
  long stop = 0;
  if (!makeFilePatternIndex(f, KivString(k.begin), KivString(k.end), &found, &stop, progress,
                            messageCallback, maxEntries, KivString(k.extra), k.afterEnd))
    return false;
  offsets = found;
  fileEnd = stop;
  return true;
}
