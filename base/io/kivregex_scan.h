// The start-position finders of the KivRegex search: the first byte of a
// set, the first occurrence of a literal. They use SSE2 vectors, or AVX2
// where the processor has it, with a portable fallback elsewhere.
#ifndef VKB_BASE_IO_KIVREGEX_SCAN_H
#define VKB_BASE_IO_KIVREGEX_SCAN_H

struct CharSet;

// The first byte in a range that is a member of a set, or the first of two
// bytes that form one of a few pairs.
class RegexByteFinder {
public:
  void init(const CharSet& set);
  // The first of two bytes equal to one of up to kMaxPairs pairs (the
  // branches' first two bytes, say): the first bytes' set as above, then,
  // where the pairs' first and second bytes are a few runs each, only bytes
  // of a pair are found (the SSE2 path also gives bytes of the two sets
  // that form no pair).
  static constexpr int kMaxPairs = 8;
  void initPairs(const CharSet& set, const unsigned char (*pairs)[2], int count);
  // The first member in [q, end), end when there is none.
  const char* find(const char* q, const char* end) const { return find_(*this, q, end); }

  static constexpr int kMaxRanges = 3;  // sets of more runs go through the nibble tables

private:
  friend struct RegexScanKernels;
  // The whole search for the mode and vector width, chosen once when the
  // finder is initialised, so a search makes one call and no dispatch.
  using FindFn = const char* (*)(const RegexByteFinder&, const char*, const char*);
  static const char* findNone(const RegexByteFinder&, const char*, const char* end) { return end; }
  void chooseFind();
  FindFn find_ = &findNone;
  enum Mode : unsigned char { kEmpty, kOneByte, kRanges, kTable, kPairs };
  // Runs of members of the set into lo and span, padded with the first run;
  // the count, or -1 when there are more than kMaxRanges.
  static int runsOf(const CharSet& set, unsigned char* lo, unsigned char* span);
  Mode mode_ = kEmpty;
  int level_ = 0;  // regexScanLevel when initialised
  int rangeCount_ = 0;
  unsigned char lo_[kMaxRanges] = {};    // runs of members: lo_[i] to lo_[i] + span_[i]
  unsigned char span_[kMaxRanges] = {};
  // Nibble tables: bit h of low[l] (high[l]) is set when the byte with low
  // nibble l and high nibble h (h + 8) is a member.
  unsigned char low_[16] = {};
  unsigned char high_[16] = {};
  unsigned char member_[256] = {};
  // kPairs: the runs of the following byte's set (kMaxRanges of them, padded).
  unsigned char nextLo_[kMaxRanges] = {};
  unsigned char nextSpan_[kMaxRanges] = {};
  // kPairs: bit i of pairLow_[k][n] (pairHigh_[k][n]) is set when
  // byte k of pair i has low (high) nibble n.
  unsigned char pairLow_[2][16] = {};
  unsigned char pairHigh_[2][16] = {};
};

// The first occurrence of a literal of two or more bytes. Candidates are the
// positions where two neighbouring bytes of it, the rarest pair in common
// text, sit at their offset; each is then compared in full.
class RegexLiteralFinder {
public:
  void init(const char* bytes, int length);
  // The first occurrence starting in [q, end) and ending by end; end when none.
  const char* find(const char* q, const char* end) const { return find_(*this, q, end); }

private:
  friend struct RegexScanKernels;
  // The search at the vector width, chosen once by init.
  using FindFn = const char* (*)(const RegexLiteralFinder&, const char*, const char*);
  static const char* findNone(const RegexLiteralFinder&, const char*, const char* end) {
    return end;
  }
  FindFn find_ = &findNone;
  const char* bytes_ = nullptr;
  int length_ = 0;
  int level_ = 0;
  int offA_ = 0, offB_ = 0;  // offB_ is offA_ + 1
  unsigned char a_ = 0, b_ = 0;
};

// Whether the n bytes at a and b are equal: short runs compared in line,
// where a library call would cost more than the comparison.
inline bool regexSameBytes(const char* a, const char* b, int n) {
  if (n > 16) return __builtin_memcmp(a, b, static_cast<unsigned long>(n)) == 0;
  for (int i = 0; i < n; ++i)
    if (a[i] != b[i]) return false;
  return true;
}

// The first occurrence of the n-byte literal lit (n >= 1) in [q, end)
// before any line end ('\r' or '\n'): true with at on it; false with at on
// the first line end, or end when there is none. The scan of a lazy dot for
// the literal after it: one pass for the literal's first byte or a line end.
bool regexLiteralInLine(const char* q, const char* end, const char* lit, int n,
                        const char*& at);

// The widest vectors the finders use: 2 AVX2 (where present), 1 SSE2, 0 none.
int regexScanLevel();
// Caps that level for the finders initialised afterwards (the tests of the
// narrower paths).
void limitRegexScanLevel(int most);

#endif
