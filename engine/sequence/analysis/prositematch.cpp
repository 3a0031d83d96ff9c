// The compiled patterns of find prosite: elements read as the wildcard
// matcher reads them, the limits that keep a pattern inside its budget, and
// the search over repetition counts, fewest first.
#include "engine/sequence/analysis/prositematch.h"

#include <cstring>

#include "engine/util/wildcard.h"

namespace prositematch {

namespace {

// Far inside the matcher's limits: its nesting of 400 and its 20,000,000
// steps of one search.
constexpr long long kMostNesting = 300;
constexpr long long kMostSteps = 10000000;

}  // namespace

Compiled::Compiled(const char* searched) {
  // The matcher checks the modifiers of a zero minimum, as it reads them,
  // in every pattern that holds one.
  if (std::strstr(searched, "\\{0")) return;
  const char* p = searched;
  long long nesting = 1, paths = 1, widest = 0;
  while (*p && *p != '*') {
    Element e;
    const char* next = p + 1;
    if (*p == '\\') return;  // a modifier that follows no element, or a backslash
    if (*p == '[') {
      const char* close = std::strchr(p + 1, ']');
      if (!close) return;
      next = close + 1;
    }
    e.text.assign(p, static_cast<size_t>(next - p));
    long long cost = static_cast<long long>(e.text.size()) + 1;
    if (pn_is_modifier(next)) {
      const char* close = std::strstr(next + 2, "\\}");
      if (!close) return;
      const char* s = next + 2;
      if (!pn_read_count(&s, &e.least)) return;
      e.most = e.least;
      if (*s == ',') {
        s++;
        if (!pn_read_count(&s, &e.most)) return;
      }
      // A zero minimum is checked apart by the matcher; such patterns stay
      // with it.
      if (s != close || e.most < e.least || e.least < 1) return;
      cost += close + 2 - next;
      next = close + 2;
    }
    const long long range = e.most - e.least;
    nesting += range;
    if (nesting > kMostNesting || range + 1 > kMostSteps / paths) return;
    paths *= range + 1;
    const long long steps = cost * (e.most + 1);
    if (steps > kMostSteps) return;
    if (steps > widest) widest = steps;
    elements_.push_back(e);
    p = next;
  }
  while (*p == '*') {
    star_ = true;
    p++;
  }
  if (*p) return;
  // A pattern of no element stays with the matcher, and one that ends in
  // a '$', which its least length does not count.
  if (elements_.empty() || (!star_ && elements_.back().text == "$")) return;
  takes_.assign(elements_.size() * 256, -1);
  while (fixed_ < elements_.size() && elements_[fixed_].least == elements_[fixed_].most) fixed_++;
  while (prefixElements_ < fixed_ && prefix_ + static_cast<size_t>(elements_[prefixElements_].least) <= 64)
    prefix_ += static_cast<size_t>(elements_[prefixElements_++].least);
  // Every prefix of counts is one node of the search.
  const long long elements = static_cast<long long>(elements_.size()) + 1;
  if (paths > kMostSteps / elements || widest + 2 > kMostSteps / (paths * elements)) return;
  usable_ = true;
}

bool Compiled::ask(size_t i, char c) const {
  signed char& t = takes_[i * 256 + static_cast<unsigned char>(c)];
  if (!c) {
    t = 0;
    return false;
  }
  const char text[2] = {c, 0};
  t = pn_new_match(elements_[i].text.c_str(), text) > 0;
  return t != 0;
}

uint64_t Compiled::computeMask(char c) const {
  uint64_t mask = 0;
  size_t bit = 0;
  for (size_t j = 0; j < prefixElements_; j++)
    for (long long k = 0; k < elements_[j].least; k++, bit++)
      if (takes(j, c)) mask |= uint64_t{1} << bit;
  const unsigned char u = static_cast<unsigned char>(c);
  masks_[u] = mask;
  known_[u] = true;
  return mask;
}

// The elements from i on at t; as the matcher, the rest of the pattern is
// tried after the fewest occurrences of an element first.
int Compiled::from(size_t i, const char* t, const char* start) const {
  for (;; i++) {
    if (i == elements_.size()) return star_ || !*t ? static_cast<int>(t - start) + 1 : 0;
    const Element& e = elements_[i];
    long long k = 0;
    for (; k < e.least; k++, t++)
      if (!takes(i, *t)) return 0;
    for (; k < e.most; k++, t++) {
      const int m = from(i + 1, t, start);
      if (m) return m;
      if (!takes(i, *t)) return 0;
    }
  }
}

}  // namespace prositematch
