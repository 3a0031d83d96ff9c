// Byte helpers shared by the tests of binary forms: bytes shown as hex
// pairs ("78 56 34 12", upper case unless asked) and KivStrings or raw
// strings built from byte values or from such hex text.
#ifndef VKB_TESTS_BASE_VALUES_TESTBYTES_H
#define VKB_TESTS_BASE_VALUES_TESTBYTES_H

#include <cstddef>
#include <initializer_list>
#include <string>

#include "base/values/kivstring.h"

namespace testbytes {

enum HexCase { HexUpper, HexLower };

// n bytes from p as hex pairs separated by one blank.
inline std::string hexOf(const char* p, size_t n, HexCase letters = HexUpper) {
  const char* digits = letters == HexUpper ? "0123456789ABCDEF" : "0123456789abcdef";
  std::string out;
  for (size_t i = 0; i < n; ++i) {
    unsigned char c = static_cast<unsigned char>(p[i]);
    if (i) out += ' ';
    out += digits[c >> 4];
    out += digits[c & 15];
  }
  return out;
}

// The bytes of s as upper-case hex pairs separated by one blank.
inline std::string hexOf(const KivString& s) { return hexOf(s.data(), static_cast<size_t>(s.length())); }

// A KivString holding exactly the given byte values (0 to 255).
inline KivString bytesOf(std::initializer_list<int> b) {
  std::string s;
  for (int x : b) s += static_cast<char>(x);
  return KivString(s.data(), static_cast<int>(s.size()));
}

// The raw bytes of hex text: two-digit pairs, blanks between them ignored.
inline std::string rawOfHex(const std::string& hex) {
  std::string raw;
  for (size_t i = 0; i < hex.size();) {
    if (hex[i] == ' ') {
      ++i;
      continue;
    }
    raw += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
    i += 2;
  }
  return raw;
}

// The same bytes as a KivString.
inline KivString bytesOfHex(const std::string& hex) {
  std::string raw = rawOfHex(hex);
  return KivString(raw.data(), static_cast<int>(raw.size()));
}

}  // namespace testbytes

#endif  // VKB_TESTS_BASE_VALUES_TESTBYTES_H
