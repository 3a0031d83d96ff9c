// A big-endian cursor over a byte range, shared by the readers of object
// records: every read checks the bytes that remain, and the first short
// read sticks, so a reader can check once after a group of fields.
#ifndef VKB_ENGINE_PROJECTFILE_BINCURSOR_H
#define VKB_ENGINE_PROJECTFILE_BINCURSOR_H

#include <cstdint>
#include <cstring>
#include <string>

struct BinCursor {
  const unsigned char* p;
  const unsigned char* end;
  bool ok = true;

  long long left() const { return ok ? end - p : 0; }
  bool need(long long n) {
    if (!ok || n < 0 || n > end - p) ok = false;
    return ok;
  }
  bool skip(long long n) {
    if (need(n)) p += n;
    return ok;
  }
  bool fail() { return ok = false; }
  unsigned long long be(int n) {
    if (!need(n)) return 0;
    unsigned long long v = 0;
    for (int i = 0; i < n; i++) v = v << 8 | p[i];
    p += n;
    return v;
  }
  int u1() { return static_cast<int>(be(1)); }
  int s1() { return static_cast<signed char>(be(1)); }
  int s2() { return static_cast<int16_t>(be(2)); }
  int i4() { return static_cast<int32_t>(be(4)); }
  float f4() {
    uint32_t bits = static_cast<uint32_t>(be(4));
    float v;
    std::memcpy(&v, &bits, 4);
    return v;
  }
  double f8() {
    unsigned long long bits = be(8);
    double v;
    std::memcpy(&v, &bits, 8);
    return v;
  }
  void raw(char* to, int n) {
    if (!need(n)) return;
    std::memcpy(to, p, static_cast<size_t>(n));
    p += n;
  }
  // A counted text: int32 count, then that many bytes (writers add a NUL).
  // A negative count or one beyond the bytes left fails.
  std::string text() {
    int n = i4();
    if (!need(n)) return std::string();
    std::string s(reinterpret_cast<const char*>(p), static_cast<size_t>(n));
    p += n;
    size_t nul = s.find('\0');
    if (nul != std::string::npos) s.resize(nul);
    return s;
  }
  // A count that sizes n items of at least unit bytes each.
  int count(int unit) {
    int n = i4();
    if (ok && (n < 0 || static_cast<long long>(n) * unit > left())) ok = false;
    return ok ? n : 0;
  }
  // The short form's compact integer: a signed byte, or -128 and an int32.
  int compact() {
    int b = s1();
    return b == -128 ? i4() : b;
  }
};

#endif
