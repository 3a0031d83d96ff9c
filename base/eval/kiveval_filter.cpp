// The value filters of the expression language: predicates on one value
// (comparisons with a value, a regular-expression search, the three text
// tests) that KivVariantVector::filter applies to the entries of maps.
#include "base/eval/kiveval.h"

namespace kiveval_filter_h {

// Case is ignored when the pattern carries the option i.
StringCmpMode filterMode(const KivString& p) {
  return (p.optionByte() & KivRegex::IgnoreCase) ? CaseInsensitive : ExactBytes;
}

}  // namespace kiveval_filter_h

bool EqFilter::operator()(const KivVariant& x) const { return x.compareTo(v) == 0; }
bool NeqFilter::operator()(const KivVariant& x) const { return x.compareTo(v) != 0; }
// A qualified real whose order is open passes no comparison of order.
bool LsFilter::operator()(const KivVariant& x) const {
  int c = x.compareTo(v);
  return x.ordered(c) && c < 0;
}
bool GtFilter::operator()(const KivVariant& x) const {
  int c = x.compareTo(v);
  return x.ordered(c) && c > 0;
}
bool LseFilter::operator()(const KivVariant& x) const {
  int c = x.compareTo(v);
  return x.ordered(c) && c <= 0;
}
bool GteFilter::operator()(const KivVariant& x) const {
  int c = x.compareTo(v);
  return x.ordered(c) && c >= 0;
}

// The options come with the text; a pattern that does not compile has no
// tree and matches nothing.
MatchFilter::MatchFilter(const KivString& pattern) : r(pattern) { r.compile(0); }

bool MatchFilter::operator()(const KivVariant& x) const {
  return x.toString().index(shared ? *shared : r) >= 0;
}

bool SubstrFilter::operator()(const KivVariant& x) const {
  return x.toString().index(p.length(), p.data(), 0, kiveval_filter_h::filterMode(p)) >= 0;
}

bool StartsFilter::operator()(const KivVariant& x) const {
  return x.toString().startsWith(p.length(), p.data(), kiveval_filter_h::filterMode(p));
}

bool EndsFilter::operator()(const KivVariant& x) const {
  return x.toString().endsWith(p.length(), p.data(), kiveval_filter_h::filterMode(p));
}
