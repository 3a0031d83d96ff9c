// A searched pattern of find prosite compiled into its elements, for the
// patterns whose matching can be told in advance to stay far inside the
// wildcard matcher's depth and step limits: a run of residues, classes and
// any-residue elements, each repeated a fixed or bounded number of times at
// least once, closed by the star of the searched form or by the text's end.
// It gives what pn_new_match gives for such a pattern (with pnopen 0), the
// same repetition counts tried in the same order, without reading the
// pattern again at every start position.
#ifndef VKB_ENGINE_SEQUENCE_ANALYSIS_PROSITEMATCH_H
#define VKB_ENGINE_SEQUENCE_ANALYSIS_PROSITEMATCH_H

#include <cstdint>
#include <string>
#include <vector>

namespace prositematch {

class Compiled {
public:
  // Compiles the searched form; usable() tells whether it can stand in for
  // the wildcard matcher.
  explicit Compiled(const char* searched);
  bool usable() const { return usable_; }
  // pn_new_match(searched, text) with pnopen 0. Which letters an element
  // takes is asked of the wildcard matcher once per element and letter.
  int match(const char* text) const {
    // The leading elements of one count leave no choice: most start
    // positions fail at one of them.
    const char* t = text;
    for (size_t j = 0; j < fixed_; j++)
      for (long long k = 0; k < elements_[j].least; k++, t++)
        if (!takes(j, *t)) return 0;
    return from(fixed_, t, text);
  }

  // The starts 0 .. starts - 1 of text in order, each match given to
  // found(start, match(text + start)) until found returns false. The
  // leading elements of one count are tested for all starts at once, one
  // bit per position (at most 64) and a step per character; the text must
  // hold the characters every start reads up to the pattern's least length.
  template <class Found>
  void scan(const char* text, int starts, Found found) const {
    if (!prefix_) {
      for (int p = 0; p < starts; p++) {
        const int v = match(text + p);
        if (v && !found(p, v)) return;
      }
      return;
    }
    const uint64_t hit = uint64_t{1} << (prefix_ - 1);
    const int last = starts - 1 + static_cast<int>(prefix_) - 1;
    uint64_t d = 0;
    for (int j = 0; j <= last; j++) {
      d = ((d << 1) | 1) & maskOf(text[j]);
      if (!(d & hit)) continue;
      const int p = j - static_cast<int>(prefix_) + 1;
      const int v = from(prefixElements_, text + j + 1, text + p);
      if (v && !found(p, v)) return;
    }
  }

private:
  struct Element {
    std::string text;       // the element as the pattern writes it
    long long least = 1, most = 1;
  };
  // Whether element i takes c: takes_[256 i + c], -1 when not asked yet.
  bool takes(size_t i, char c) const {
    const signed char t = takes_[i * 256 + static_cast<unsigned char>(c)];
    return t < 0 ? ask(i, c) : t != 0;
  }
  bool ask(size_t i, char c) const;
  int from(size_t i, const char* t, const char* start) const;
  std::vector<Element> elements_;
  mutable std::vector<signed char> takes_;
  // The positions of the leading elements of one count that fill at most
  // 64 bits, with the bits of the positions that take each character
  // (known_: computed).
  uint64_t maskOf(char c) const {
    const unsigned char u = static_cast<unsigned char>(c);
    return known_[u] ? masks_[u] : computeMask(c);
  }
  uint64_t computeMask(char c) const;
  size_t prefixElements_ = 0, prefix_ = 0;
  mutable uint64_t masks_[256] = {};
  mutable bool known_[256] = {};
  size_t fixed_ = 0;   // the leading elements of one count
  bool star_ = false;  // a star ends the pattern
  bool usable_ = false;
};

}  // namespace prositematch

#endif
