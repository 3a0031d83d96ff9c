// KivStringRep: the message formatter. Placeholders %1 to %9 are filled in
// order; literal percent signs of the template and of every value travel
// as %0 and become a single % only when the finished text is taken.
#include "kivstringrep.h"

namespace {

// Units of byteSize, from the highest 10-bit group down.
const char* const kSizeUnits[] = {"PB", "TB", "GB", "MB", "KB", "B"};

// Bits below the 10 leading bits of n are cleared.
unsigned long leadingTenBits(unsigned long n) {
  int e = 63 - __builtin_clzl(n);
  if (e > 9) n &= ~((1UL << (e - 9)) - 1);
  return n;
}

}  // namespace

KivStringRep::KivStringRep(const KivString& tmpl) : message(tmpl), marker("%1") {
  message.replace(2, "%%", 2, "%0", true, false);
}

KivStringRep& KivStringRep::arg(const KivString& v) {
  KivString value(v);
  value.replace(1, "%", 2, "%0", true, false);
  message.replace(marker.length(), marker.c_str(), value.length(), value.c_str(), true, false);
  // %1 ... %9, then %: for good: later values fill nothing.
  char next = marker[1];
  if (next >= '0' && next <= '9') marker.chars()[1] = static_cast<char>(next + 1);
  return *this;
}

KivStringRep& KivStringRep::arg(const KivString& a, const KivString& b) {
  return arg(a).arg(b);
}

KivStringRep& KivStringRep::arg(const KivString& a, const KivString& b, const KivString& c) {
  return arg(a).arg(b).arg(c);
}

KivStringRep& KivStringRep::arg(const KivString& a, const KivString& b, const KivString& c,
                                const KivString& d) {
  return arg(a).arg(b).arg(c).arg(d);
}

KivStringRep& KivStringRep::arg(int v, int width) {
  if (width == 0) return arg(itoa(v));
  return arg(itoa(v, KivString::printf("%%%dd", width).c_str()));
}

KivStringRep& KivStringRep::arg(short v) { return arg(itoa(v)); }

KivStringRep& KivStringRep::arg(unsigned char v) { return arg(KivString::number(unsigned(v))); }

KivStringRep& KivStringRep::arg(unsigned short v) { return arg(KivString::number(unsigned(v))); }

KivStringRep& KivStringRep::arg(unsigned int v) { return arg(KivString::number(v)); }

KivStringRep& KivStringRep::arg(long v) { return arg(ltoa(v)); }

KivStringRep& KivStringRep::arg(unsigned long v) { return arg(ui64toa(v)); }

KivStringRep& KivStringRep::arg(char c) { return arg(KivString(&c, 1)); }

KivStringRep& KivStringRep::arg(double v, const char* format) { return arg(ftoa(v, format)); }

KivStringRep& KivStringRep::arg(double v, const KivString& format) {
  return arg(ftoa(v, format.c_str()));
}

KivStringRep& KivStringRep::arg(float v) { return arg(ftoa(v)); }

KivStringRep& KivStringRep::plur(int n, const KivString& word, const KivString& pluralSuffix,
                                 const KivString& separator) {
  return arg(KivString::engPlural(n, word, pluralSuffix, separator));
}

KivStringRep& KivStringRep::byteSize(long n) {
  if (n < 0) return *this;
  unsigned long bits = n > 0 ? leadingTenBits(static_cast<unsigned long>(n)) : 0;
  KivString text("");
  for (int i = 0; i < 6; ++i) {
    unsigned long group = (bits >> (10 * (5 - i))) & 0x3FF;
    if (!group) continue;
    if (!text.isEmpty()) text.append(' ');
    text += ui64toa(group);
    text.append(' ');
    text += kSizeUnits[i];
  }
  if (text.isEmpty()) text = "0 B";
  return arg(text);
}

KivString KivStringRep::s() const {
  message.replace(2, "%0", 1, "%", true, false);
  return message;
}

const char* KivStringRep::cs() const {
  s();
  return message.c_str();
}
