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
  size_t fixed_ = 0;   // the leading elements of one count
  bool star_ = false;  // a star ends the pattern
  bool usable_ = false;
};

}  // namespace prositematch

#endif
