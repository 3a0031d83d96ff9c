// Small text forms of atoms: the display name of an element code and the
// text of the extended atom record.
#include <cstdio>
#include <cstdlib>

#include "chem/model/chemrecords.h"
#include "chem/model/elements.h"

KivString S_KIV_AT_COMMON::atomName(int code, bool lower) const {
  if (code >= EL_R1 && code <= EL_R19) {
    int r = element >= EL_R1 && element <= EL_R19 ? element - 120 : rgroupNum;
    return KivString::printf("R%d", r);
  }
  if (code < 0 || code >= EL_COUNT) return KivString();
  const char* s = Elements[code].symbol;
  char text[3] = {s[0], 0, 0};
  if (s[1] != ' ' && s[1] != 0)
    text[1] = s[1];
  else if (lower && text[0] >= 'A' && text[0] <= 'Z')
    text[0] = char(text[0] - 'A' + 'a');
  return KivString(text);
}

KivString S_KIV_AT_EX::toString() const {
  KivString t;
  for (int k = 0; k < 8; ++k) t += KivString::printf(k ? ",%u" : "%u", words[k]);
  t += ";";
  for (int k = 0; k < 11; ++k) t += KivString::printf(k ? ",%u" : "%u", unsigned(bytes[k]));
  return t;
}

namespace labels_cpp {

// Reads up to n comma-separated unsigned integers of text into out.
int readNumbers(const KivString& text, unsigned long* out, int n) {
  GVector<KivString> parts = text.split(',');
  int k = 0;
  for (; k < parts.size() && k < n; ++k) out[k] = std::strtoul(parts[k].data(), nullptr, 10);
  return k;
}

}  // namespace labels_cpp

void S_KIV_AT_EX::fromString(const KivString& text) {
  *this = S_KIV_AT_EX();
  int semi = text.find(KivString(";"));
  KivString first = semi < 0 ? text : text.mid(0, semi);
  unsigned long v[11] = {};
  int n = labels_cpp::readNumbers(first, v, 8);
  for (int k = 0; k < n; ++k) words[k] = uint32_t(v[k]);
  if (semi < 0) return;
  unsigned long b[11] = {};
  n = labels_cpp::readNumbers(text.mid(semi + 1), b, 11);
  for (int k = 0; k < n; ++k) bytes[k] = uint8_t(b[k]);
}
