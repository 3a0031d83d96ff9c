// Builders of test values shared by the KivVariant tests: a KivString as a
// std::string (or "<null>"), texts joined, a qualified real, the string,
// int, real and variant vectors built from brace lists, and the same
// vectors, lists and maps as variants.
#ifndef VKB_TESTS_BASE_VALUES_TESTVALUES_H
#define VKB_TESTS_BASE_VALUES_TESTVALUES_H

#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "base/values/kivstring.h"
#include "base/values/kivstringvector.h"
#include "base/values/kivvariant.h"
#include "base/values/kivvariantvector.h"
#include "base/values/numvector.h"

namespace testvalues {

// The bytes of s as a std::string.
inline std::string str(const KivString& s) { return std::string(s.data(), s.length()); }

// The same, "<null>" for a null KivString.
inline std::string strOrNull(const KivString& s) { return s.isNull() ? "<null>" : str(s); }

// The parts joined by separator.
inline std::string joined(const std::vector<std::string>& parts, const char* separator = "|") {
  std::string s;
  for (size_t i = 0; i < parts.size(); ++i) s += (i ? separator : "") + parts[i];
  return s;
}

// The texts of v (by strOrNull) joined by separator; "<null>" for a null
// vector.
inline std::string joined(const KivStringVector& v, const char* separator = "|") {
  if (v.isNull()) return "<null>";
  std::string s;
  for (int i = 0; i < v.size(); ++i) s += (i ? separator : "") + strOrNull(v[i]);
  return s;
}

// A Real carrying the extended-real qualifier q.
inline KivVariant real(double x, E_DBSPEC q) {
  KivVariant v(x);
  v.setQualifier(static_cast<unsigned char>(q));
  return v;
}

// ---- the containers themselves ----

inline KivStringVector stringVector(std::initializer_list<const char*> items) {
  KivStringVector v(0);
  for (const char* s : items) v.append(KivString(s));
  return v;
}

inline NumVector<int> intVector(std::initializer_list<int> items) {
  NumVector<int> v(0);
  for (int x : items) v.append(x);
  return v;
}

inline NumVector<double> realVector(std::initializer_list<double> items) {
  NumVector<double> v(0);
  for (double x : items) v.append(x);
  return v;
}

inline KivVariantVector variantVector(std::initializer_list<KivVariant> items) {
  KivVariantVector v(0);
  for (const KivVariant& x : items) v.append(x);
  return v;
}

// ---- the same as variants: SVector, IVector, RVector, Collection, Map ----

inline KivVariant svec(std::initializer_list<const char*> items) {
  return KivVariant(stringVector(items));
}

inline KivVariant ivec(std::initializer_list<int> items) { return KivVariant(intVector(items)); }

inline KivVariant rvec(std::initializer_list<double> items) {
  return KivVariant(realVector(items));
}

inline KivVariant list(std::initializer_list<KivVariant> items) {
  return KivVariant(variantVector(items));
}

inline KivVariant map(std::initializer_list<std::pair<const char*, KivVariant> > entries) {
  KivVariantMap m;
  for (const auto& e : entries) m[KivString(e.first)] = e.second;
  return KivVariant(m);
}

}  // namespace testvalues

#endif  // VKB_TESTS_BASE_VALUES_TESTVALUES_H
