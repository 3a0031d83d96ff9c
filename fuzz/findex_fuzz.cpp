// Fuzz harness of the pattern index of text files. The first bytes choose
// the mode (start or end marker), the limit, the lengths of the begin
// marker, end marker and tail taken from the input, the gap kind, a padding
// and a repeat count; the rest is the body. The file is the padding and the
// repeated body, long enough to cross 64 KiB block borders at shifting
// places. Its pattern index must equal a plain search of the same rules
// over the whole text at once; every entry must read back as the file's
// bytes between its offsets; and a stop asked for after some block must fail
// and leave the outputs alone.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "base/eval/kivfindex.h"
#include "fuzz/fuzzseeds.h"

namespace {

struct Choice {
  bool afterEnd;
  int maxEntries;
  int gapKind;  // 0 none, 1 "[ \t\r]*" then the tail, 2 the tail alone, 3 the gap alone
  std::string begin, end, tail;
  std::string text;
  int stopAfter;  // progress calls "." answered 0 before a stop; -1: never
};

// The expected index: the rules applied to the whole virtual text.
bool plainIndex(const Choice& c, std::vector<long>& offsets, long& endPos, std::string& message) {
  const std::string s = c.end + c.begin;
  if (s.empty()) return false;
  const bool gap = c.gapKind == 1 || c.gapKind == 3;
  const bool hasExtra = c.gapKind != 0;
  const std::string tail = (c.gapKind == 1 || c.gapKind == 2) ? c.tail : std::string();
  const std::string q = c.end + tail;
  const std::string v = q + c.text;
  const long size = static_cast<long>(c.text.size());
  const long ql = static_cast<long>(q.size());
  bool limit = false;
  auto rec = [&](long p) {
    if (p < 0) p = 0;
    if (!offsets.empty() && p <= offsets.back()) return;
    offsets.push_back(p);
    if (c.maxEntries >= 0 && static_cast<long>(offsets.size()) > c.maxEntries) limit = true;
  };
  size_t pos = 0;
  while (!limit) {
    size_t at = v.find(s, pos);
    if (at == std::string::npos) break;
    pos = at + s.size();
    if (!c.afterEnd) {
      rec(static_cast<long>(at) - static_cast<long>(tail.size()));
      continue;
    }
    size_t w = at + s.size();
    if (hasExtra) {
      if (gap)
        while (w < v.size() && (v[w] == ' ' || v[w] == '\t' || v[w] == '\r')) ++w;
      // A gap that runs to the end of the file waits for more: the end.
      if (w == v.size()) {
        rec(size);
        continue;
      }
    }
    if (!tail.empty()) {
      size_t left = v.size() - w;
      if (left >= tail.size()) {
        if (v.compare(w, tail.size(), tail) == 0) w += tail.size();
      } else if (v.compare(w, left, tail, 0, left) == 0) {
        rec(size);
        continue;
      }
    }
    rec(static_cast<long>(w) - ql);
  }
  const long n = static_cast<long>(offsets.size());
  const long last = n > 0 ? offsets.back() : 0;
  endPos = size;
  bool incomplete = false;
  if (limit) {
    offsets.pop_back();
    endPos = last;
  } else if (n == 0) {
  } else if (!c.afterEnd) {
    if (c.begin.empty() && last == size) offsets.pop_back();
  } else if (c.begin.empty()) {
    if (last == size)
      offsets.pop_back();
    else
      incomplete = true;
  } else {
    incomplete = !(v.size() >= c.end.size() &&
                   v.compare(v.size() - c.end.size(), c.end.size(), c.end) == 0);
  }
  if (incomplete) {
    message = "ignoring incomplete last entry number " + std::to_string(n) + " at position " +
              std::to_string(last);
    offsets.pop_back();
    endPos = last;
  }
  return true;
}

std::vector<std::string> messages;
int collect(const char* text) {
  messages.push_back(text);
  return 0;
}

int stopAfter = -1;
int dots = 0;
int progress(const char* text, int) {
  if (text[0] != '.') return 0;
  return stopAfter >= 0 && dots++ >= stopAfter ? 1 : 0;
}

// Bytes of the input, read from the front; zeros once it is used up.
struct Reader {
  const uint8_t* p;
  size_t n;
  int byte() {
    if (!n) return 0;
    --n;
    return *p++;
  }
  std::string take(int k) {
    std::string s;
    while (k-- > 0 && n) s += static_cast<char>(byte());
    return s;
  }
};

// The extra argument: the gap, a slash, the tail with its backslashes
// escaped.
KivString extraOf(const Choice& c) {
  std::string e;
  if (c.gapKind == 1 || c.gapKind == 3) e = "[ \\t\\r]*";
  if (c.gapKind == 1 || c.gapKind == 2) {
    e += "/";
    for (char ch : c.tail) {
      if (ch == '\\') e += '\\';
      e += ch;
    }
  }
  return KivString(e.data(), static_cast<int>(e.size()));
}

KivString kiv(const std::string& s) { return KivString(s.data(), static_cast<int>(s.size())); }

}  // namespace

VKB_FUZZ_SEEDS(out) {
  // Flags, lengths (begin | end << 3 | tail << 6), pad low, pad high,
  // repeats, stop, then markers, tail and body.
  out.add("sd", std::string("\x01\x28\xf0\xff\x05\x00\n$$$$\nA\n$$$$  \r\nB\n$$$$\n", 24) + "C");
  out.add("fasta", std::string("\x00\x09\x00\xfe\x3f\x00>\n;c\n>a\nAC\n>b\nG\n", 19));
  out.add("smiles", std::string("\x01\x08\x10\x00\x30\x02\nC\nCC\nCCC", 14));
  out.add("tail", std::string("\x05\x48\xfd\xff\x10\x00;=-a;=-=b;=-x;", 16));
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 6) return 0;
  Reader r{data, size};
  Choice c;
  int flags = r.byte();
  c.afterEnd = flags & 1;
  c.gapKind = (flags >> 1) & 3;
  int limit = flags >> 3;
  c.maxEntries = limit == 31 ? -1 : limit * 3;
  int lengths = r.byte();
  int pad = r.byte();
  pad |= r.byte() << 8;
  int repeats = 1 + (r.byte() & 63);
  int stop = r.byte();
  c.stopAfter = stop < 4 ? stop : -1;
  c.begin = r.take(lengths & 7);
  c.end = r.take((lengths >> 3) & 7);
  c.tail = r.take((lengths >> 6) & 3);
  // A separator of gap bytes is found again at every byte of its own gap,
  // each time matching the gap to its end: no caller pairs the two, and
  // the work grows with the square of the gap. Such inputs keep the tail.
  const std::string separator = c.end + c.begin;
  if ((c.gapKind == 1 || c.gapKind == 3) && separator.find_first_of(" \t\r") != std::string::npos)
    c.gapKind = 2;
  std::string body = r.take(static_cast<int>(r.n));
  c.text = std::string(static_cast<size_t>(pad), body.empty() ? 'x' : body[0]);
  for (int i = 0; i < repeats && c.text.size() < 300000; ++i) c.text += body;

  std::vector<long> expected;
  long expectedEnd = 0;
  std::string expectedMessage;
  bool expectOk = plainIndex(c, expected, expectedEnd, expectedMessage);

  FILE* f = std::tmpfile();
  if (!f) abort();
  if (!c.text.empty() && std::fwrite(c.text.data(), 1, c.text.size(), f) != c.text.size())
    abort();
  std::fflush(f);

  NumVector<long> offsets(0);
  offsets.append(-3);
  long endPos = -7;
  messages.clear();
  stopAfter = -1;
  bool ok = KivFindex::makeFilePatternIndex(f, kiv(c.begin), kiv(c.end), &offsets, &endPos,
                                            progress, collect, c.maxEntries, extraOf(c),
                                            c.afterEnd);
  if (ok != expectOk) abort();
  if (ok) {
    if (std::vector<long>(offsets.begin(), offsets.end()) != expected) abort();
    if (endPos != expectedEnd) abort();
    std::vector<std::string> want;
    if (!expectedMessage.empty()) want.push_back(expectedMessage);
    if (messages != want) abort();
    // Every entry reads back as the bytes between its offsets.
    KivFindex x;
    x.file = f;
    x.offsets = offsets;
    x.fileEnd = endPos;
    for (int i = 0; i < x.count(); ++i) {
      if (!x.begin(i) || !x.readRecord()) abort();
      long to = i + 1 < x.count() ? x.offsets[i + 1] : endPos;
      std::string got(x.record.data(), static_cast<size_t>(x.record.length()));
      if (got != c.text.substr(static_cast<size_t>(x.offsets[i]),
                               static_cast<size_t>(to - x.offsets[i])))
        abort();
    }
  }
  // A stop after a block fails and leaves the outputs as they were; a file
  // of fewer blocks than the stop needs is indexed as before.
  if (c.stopAfter >= 0) {
    NumVector<long> kept(0);
    kept.append(-3);
    long keptEnd = -7;
    stopAfter = c.stopAfter;
    dots = 0;
    bool again = KivFindex::makeFilePatternIndex(f, kiv(c.begin), kiv(c.end), &kept, &keptEnd,
                                                 progress, nullptr, c.maxEntries, extraOf(c),
                                                 c.afterEnd);
    if (dots > c.stopAfter) {
      if (again || kept.size() != 1 || kept[0] != -3 || keptEnd != -7) abort();
    } else if (again != ok) {
      abort();
    }
  }
  std::fclose(f);
  return 0;
}
