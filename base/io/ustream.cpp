// Text input streams: the generic reads of UIStream built on get(), the
// file stream with scanf conversions, and the memory stream, whose number
// parsing copies the number's bytes first so it never reads past its range.
#include "base/io/ustream.h"

#include <cctype>   // for isspace
#include <climits>  // for INT_MAX
#include <cstdio>   // for fscanf, getc, ungetc, fread, fseek, fopen, fclose
#include <cstdlib>  // for strtol, strtoul, strtod
#include <cstring>  // for strlen, strnlen, memchr

// ---- UIOS ---------------------------------------------------------------

int UIOS::getMask(int flags) {
  static const int groups[] = {BaseMask, Upper, BoolAlpha, RealMask, UpperExp, Grouped, AdjustMask};
  int mask = 0;
  for (int g : groups)
    if (flags & g) mask |= g;
  return mask;
}

// ---- UIStream: answers of the base class and the generic reads ----------

UIStream::~UIStream() {}

bool UIStream::read(bool&) { return false; }
bool UIStream::read(int&) { return false; }
bool UIStream::read(short&) { return false; }
bool UIStream::read(long&) { return false; }
bool UIStream::read(unsigned int&) { return false; }
bool UIStream::read(unsigned short&) { return false; }
bool UIStream::read(unsigned long&) { return false; }
bool UIStream::read(float&) { return false; }
bool UIStream::read(double&) { return false; }
bool UIStream::read(unsigned char&) { return false; }
bool UIStream::read(signed char&) { return false; }
bool UIStream::read(char*&) { return false; }
bool UIStream::read(void*&) { return false; }
bool UIStream::read(KivString&) { return false; }
bool UIStream::read1(char&) { return false; }
bool UIStream::read2(short&) { return false; }
bool UIStream::read4(int&) { return false; }
bool UIStream::read8(long&) { return false; }
bool UIStream::read1(unsigned char&) { return false; }
bool UIStream::read2(unsigned short&) { return false; }
bool UIStream::read4(unsigned int&) { return false; }
bool UIStream::read8(unsigned long&) { return false; }
long UIStream::nofReadBytes() const { return 0; }
bool UIStream::putback(char) { return false; }
void UIStream::putbackSame() {}
bool UIStream::get(char&) { return false; }
int UIStream::sgetn(char*, int) { return 0; }
bool UIStream::seekg(long, UIOS::Cursor) { return false; }
int UIStream::peek() { return -1; }

bool UIStream::get(char* buf, int n, char delim) {
  if (!buf) return false;
  if (n <= 0) return true;  // no room even for the terminator
  for (int i = 0; i < n - 1; ++i) {
    int c = get();
    if (c < 0 || static_cast<char>(c) == delim) {
      buf[i] = 0;
      return c >= 0;
    }
    buf[i] = static_cast<char>(c);
  }
  buf[n - 1] = 0;
  return true;
}

bool UIStream::get(char* buf, int n, bool (*stop)(char)) {
  if (!buf || !stop) return false;
  if (n <= 0) return true;
  for (int i = 0; i < n - 1; ++i) {
    int c = get();
    if (c < 0 || stop(static_cast<char>(c))) {
      buf[i] = 0;
      return c >= 0;
    }
    buf[i] = static_cast<char>(c);
  }
  buf[n - 1] = 0;
  return true;
}

bool UIStream::get(KivString& s, char delim) {
  s = "";
  for (;;) {
    int c = get();
    if (c < 0) return false;
    if (static_cast<char>(c) == delim) return true;
    s.append(static_cast<char>(c));
  }
}

bool UIStream::getAll(KivString& s) {
  s = "";
  for (int c = get(); c >= 0; c = get()) s.append(static_cast<char>(c));
  return true;
}

bool UIStream::ignoreN(int n) {
  if (n < 0) return false;
  for (int i = 0; i < n; ++i)
    if (get() < 0) return false;
  return true;
}

bool UIStream::eatWhite() {
  for (;;) {
    int c = get();
    if (c < 0) {
      endSeen_ = true;
      return false;
    }
    if (!std::isspace(c)) {
      putbackSame();
      return true;
    }
  }
}

bool UIStream::eatChars(const char* set, int n) {
  if (!set) n = 0;
  if (n < 0) n = static_cast<int>(std::strlen(set));
  for (;;) {
    int c = get();
    if (c < 0) {
      endSeen_ = true;
      return false;
    }
    if (n == 0 || !std::memchr(set, c, static_cast<size_t>(n))) {
      putbackSame();
      return true;
    }
  }
}

// ---- UIFileStream -------------------------------------------------------

UIFileStream::~UIFileStream() { close(); }

bool UIFileStream::open(const KivString& path, const char* mode) {
  close();
  file_ = std::fopen(path.c_str(), mode ? mode : "r");
  ownsFile_ = file_ != nullptr;
  last_ = -1;
  endSeen_ = false;
  good_ = file_ != nullptr;
  return good_;
}

void UIFileStream::close() {
  if (file_ && ownsFile_) good_ = std::fclose(file_) == 0;
  file_ = nullptr;
  ownsFile_ = false;
}

// One scanf conversion; the target changes only when a value was converted.
template <class T>
bool UIFileStream::scan(const char* format, T& v) {
  last_ = -1;
  if (!file_) return false;
  T got;
  if (std::fscanf(file_, format, &got) != 1) return false;
  v = got;
  return true;
}

bool UIFileStream::read(bool& v) {
  int n = 0;
  if (!scan("%d", n)) return false;
  v = n != 0;
  return true;
}
bool UIFileStream::read(int& v) { return scan("%d", v); }
bool UIFileStream::read(short& v) { return scan("%hd", v); }
bool UIFileStream::read(long& v) { return scan("%ld", v); }
bool UIFileStream::read(unsigned int& v) { return scan("%u", v); }
bool UIFileStream::read(unsigned short& v) { return scan("%hu", v); }
bool UIFileStream::read(unsigned long& v) { return scan("%lu", v); }
bool UIFileStream::read(float& v) { return scan("%g", v); }
bool UIFileStream::read(double& v) { return scan("%lg", v); }

bool UIFileStream::read(unsigned char& v) {
  char c = 0;
  if (!scan("%c", c)) return false;
  v = static_cast<unsigned char>(c);
  return true;
}

bool UIFileStream::read(signed char& v) {
  char c = 0;
  if (!scan("%c", c)) return false;
  v = static_cast<signed char>(c);
  return true;
}

// Push-back through the C stream's own one-character push-back, so that
// white-space skipping keeps the first other character.
bool UIFileStream::putback(char c) {
  last_ = -1;
  return file_ && std::ungetc(static_cast<unsigned char>(c), file_) != EOF;
}

void UIFileStream::putbackSame() {
  if (file_ && last_ >= 0) std::ungetc(last_, file_);
  last_ = -1;
}

int UIFileStream::get() {
  last_ = file_ ? std::getc(file_) : EOF;
  if (last_ == EOF) {
    last_ = -1;
    endSeen_ = true;
    return -1;
  }
  return last_;
}

bool UIFileStream::get(char& c) {
  int k = get();
  if (k < 0) return false;
  c = static_cast<char>(k);
  return true;
}

int UIFileStream::sgetn(char* buf, int n) {
  last_ = -1;
  if (!file_ || !buf || n <= 0) return 0;
  size_t got = std::fread(buf, 1, static_cast<size_t>(n), file_);
  good_ = !std::ferror(file_);
  return static_cast<int>(got);
}

bool UIFileStream::seekg(long offset, UIOS::Cursor origin) {
  last_ = -1;
  int whence = origin == UIOS::Begin ? SEEK_SET : origin == UIOS::Current ? SEEK_CUR : SEEK_END;
  good_ = file_ && std::fseek(file_, offset, whence) == 0;
  return good_;
}

bool UIFileStream::ignoreN(int n) {
  last_ = -1;
  return file_ && n >= 0 && std::fseek(file_, n, SEEK_CUR) == 0;
}

int UIFileStream::peek() {
  if (!file_) return -1;
  int c = std::getc(file_);
  if (c == EOF) return -1;
  std::ungetc(c, file_);
  return c;
}

// ---- UIStrStream --------------------------------------------------------

namespace ustream_h {

// The bytes a C number conversion can consume after its leading white
// space: signs, digits, points and commas of locales, letters of hex digits,
// exponents, "inf" and "nan", and the brackets and '_' of "nan(...)".
bool inNumber(unsigned char c) {
  return std::isalnum(c) || c == '+' || c == '-' || c == '.' || c == ',' || c == '(' ||
         c == ')' || c == '_';
}

// A number token held NUL-terminated on the stack, or in heap memory when
// longer (bounded by the stream's bytes).
class Token {
public:
  Token(const char* p, long n) {
    if (n < static_cast<long>(sizeof small_)) {
      std::memcpy(small_, p, static_cast<size_t>(n));
      small_[n] = 0;
      text_ = small_;
    } else {
      big_ = KivString(p, static_cast<int>(n));
      text_ = big_.c_str();
    }
  }
  const char* c_str() const { return text_; }

private:
  char small_[128];
  KivString big_;
  const char* text_;
};

// Longest number token taken; longer digit runs are cut (never in real texts).
constexpr long kMaxToken = INT_MAX - 2;

}  // namespace ustream_h

using namespace ustream_h;

UIStrStream::UIStrStream(const char* text)
    : first_(text ? text : ""), next_(first_), scanEnd_(first_), limit_(Unlimited), own_(false) {}

UIStrStream::UIStrStream(const char* p, long n)
    : first_(p ? p : ""),
      next_(first_),
      scanEnd_(first_),
      limit_(!p ? 0 : n < 0 ? Unlimited : static_cast<unsigned long>(n)),
      own_(false) {}

UIStrStream::UIStrStream(const KivString& s)
    : keep_(s),
      first_(keep_.c_str()),
      next_(first_),
      scanEnd_(first_),
      limit_(static_cast<unsigned long>(s.length())),
      own_(false) {}

bool UIStrStream::atEnd(const char* p) const {
  if (limit_ == Unlimited) return *p == 0;
  return static_cast<unsigned long>(p - first_) >= limit_;
}

// Bytes left before the end, counting at most cap of them.
long UIStrStream::remaining(long cap) const {
  if (limit_ == Unlimited) return static_cast<long>(strnlen(next_, static_cast<size_t>(cap)));
  unsigned long left = limit_ - static_cast<unsigned long>(next_ - first_);
  return left < static_cast<unsigned long>(cap) ? static_cast<long>(left) : cap;
}

// Skips white space inside the range; returns where the number may begin
// and, in length, how many bytes from there may belong to it.
const char* UIStrStream::numberStart(long& length) const {
  const char* p = next_;
  while (!atEnd(p) && std::isspace(static_cast<unsigned char>(*p))) ++p;
  const char* q = p;
  while (!atEnd(q) && q - p < kMaxToken && inNumber(static_cast<unsigned char>(*q))) ++q;
  length = q - p;
  return p;
}

// Moves past the bytes a conversion consumed; false when it took none,
// noting the end of the input when the position is there.
bool UIStrStream::finishNumber(const char* start, const char* token, const char* stop) {
  if (stop == token) {
    scanEnd_ = next_;
    if (atEnd(next_)) endSeen_ = true;
    return false;
  }
  next_ = start + (stop - token);
  scanEnd_ = next_;
  return true;
}

bool UIStrStream::readSigned(long& v) {
  long n;
  const char* start = numberStart(n);
  Token t(start, n);
  char* stop;
  long got = std::strtol(t.c_str(), &stop, 0);
  if (!finishNumber(start, t.c_str(), stop)) return false;
  v = got;
  return true;
}

bool UIStrStream::readUnsigned(unsigned long& v) {
  long n;
  const char* start = numberStart(n);
  Token t(start, n);
  char* stop;
  unsigned long got = std::strtoul(t.c_str(), &stop, 0);
  if (!finishNumber(start, t.c_str(), stop)) return false;
  v = got;
  return true;
}

bool UIStrStream::readReal(double& v) {
  long n;
  const char* start = numberStart(n);
  Token t(start, n);
  char* stop;
  double got = std::strtod(t.c_str(), &stop);
  if (!finishNumber(start, t.c_str(), stop)) return false;
  v = got;
  return true;
}

bool UIStrStream::read(bool& v) {
  long n;
  if (!readSigned(n)) return false;
  v = n != 0;
  return true;
}

// The conversions narrow without a range check, as the C casts do.
bool UIStrStream::read(int& v) {
  long n;
  if (!readSigned(n)) return false;
  v = static_cast<int>(n);
  return true;
}

bool UIStrStream::read(short& v) {
  long n;
  if (!readSigned(n)) return false;
  v = static_cast<short>(n);
  return true;
}

bool UIStrStream::read(long& v) { return readSigned(v); }

bool UIStrStream::read(unsigned int& v) {
  unsigned long n;
  if (!readUnsigned(n)) return false;
  v = static_cast<unsigned int>(n);
  return true;
}

bool UIStrStream::read(unsigned short& v) {
  unsigned long n;
  if (!readUnsigned(n)) return false;
  v = static_cast<unsigned short>(n);
  return true;
}

bool UIStrStream::read(unsigned long& v) { return readUnsigned(v); }

bool UIStrStream::read(float& v) {
  double d;
  if (!readReal(d)) return false;
  v = static_cast<float>(d);
  return true;
}

bool UIStrStream::read(double& v) { return readReal(v); }

bool UIStrStream::read(void*& v) {
  long n;
  if (!readSigned(n)) return false;
  v = reinterpret_cast<void*>(n);
  return true;
}

bool UIStrStream::read(unsigned char& v) {
  int c = get();
  if (c < 0) return false;
  v = static_cast<unsigned char>(c);
  return true;
}

bool UIStrStream::read(signed char& v) {
  int c = get();
  if (c < 0) return false;
  v = static_cast<signed char>(c);
  return true;
}

int UIStrStream::get() {
  if (atEnd(next_)) {
    endSeen_ = true;
    return -1;
  }
  return static_cast<unsigned char>(*next_++);
}

bool UIStrStream::get(char& c) {
  int k = get();
  if (k < 0) return false;
  c = static_cast<char>(k);
  return true;
}

int UIStrStream::peek() { return atEnd(next_) ? -1 : static_cast<unsigned char>(*next_); }

// A put-back character that differs from the source byte is stored in a
// private copy of the text: the caller's bytes may be shared or read-only.
bool UIStrStream::putback(char c) {
  if (next_ == first_) return false;
  --next_;
  if (*next_ != c) {
    long offset = next_ - first_;
    if (char* text = makePrivate()) text[offset] = c;
  }
  return true;
}

// The writable private copy, made on first use (detached again when a copy
// of the stream shares it); the pointers move onto it. Null when the text
// is too long to copy.
char* UIStrStream::makePrivate() {
  long offset = next_ - first_;
  if (!own_) {
    size_t n = limit_ == Unlimited ? std::strlen(first_) : limit_;
    if (n > static_cast<size_t>(INT_MAX - 1)) return nullptr;
    keep_ = KivString(first_, static_cast<int>(n));
    own_ = true;
  }
  char* text = keep_.chars();
  first_ = text;
  next_ = text + offset;
  scanEnd_ = next_;
  return text;
}

void UIStrStream::putbackSame() {
  if (next_ > first_) --next_;
}

bool UIStrStream::get(char* buf, int n, char delim) {
  if (!buf) return false;
  if (n <= 0) return true;
  int i = 0;
  bool complete = true;
  for (; i < n - 1; ++i) {
    if (atEnd(next_)) {
      endSeen_ = true;
      complete = false;
      break;
    }
    if (*next_ == delim) break;
    buf[i] = *next_++;
  }
  buf[i] = 0;
  return complete;
}

bool UIStrStream::get(char* buf, int n, bool (*stop)(char)) {
  if (!buf || !stop) return false;
  if (n <= 0) return true;
  int i = 0;
  bool complete = true;
  for (; i < n - 1; ++i) {
    if (atEnd(next_)) {
      endSeen_ = true;
      complete = false;
      break;
    }
    if (stop(*next_)) break;
    buf[i] = *next_++;
  }
  buf[i] = 0;
  return complete;
}

bool UIStrStream::get(KivString& s, char delim) {
  const char* p = next_;
  while (!atEnd(p) && *p != delim && p - next_ < INT_MAX - 1) ++p;
  s = KivString(next_, static_cast<int>(p - next_));
  next_ = p;
  if (atEnd(p) || *p != delim) {
    endSeen_ = true;
    return false;
  }
  ++next_;
  return true;
}

int UIStrStream::readUntilChars(KivString& s, const char* set, int n) {
  if (!set) n = 0;
  if (n < 0) n = static_cast<int>(std::strlen(set));
  const char* p = next_;
  const void* hit = nullptr;
  while (!atEnd(p) && p - next_ < INT_MAX - 1) {
    if (n > 0 && (hit = std::memchr(set, static_cast<unsigned char>(*p), static_cast<size_t>(n))))
      break;
    ++p;
  }
  s = KivString(next_, static_cast<int>(p - next_));
  next_ = p;
  if (!hit) return -1;
  return static_cast<int>(static_cast<const char*>(hit) - set);
}

bool UIStrStream::ignoreN(int n) {
  if (n < 0 || remaining(n) < n) return false;
  next_ += n;
  return true;
}

bool UIStrStream::getAll(KivString& s) {
  long n = remaining(INT_MAX - 1);
  const void* nul = std::memchr(next_, 0, static_cast<size_t>(n));
  if (nul) n = static_cast<const char*>(nul) - next_;
  s = KivString(next_, static_cast<int>(n));
  return true;
}

// ---- KivString on text streams ----------------------------------------------

bool KivString::readFrom(UIStream* s) { return s->read(*this); }

// The separator and option texts of the other printTo forms are not used for
// a single string.
bool KivString::printTo(UOStream* s, const char*, const char*) const { return s->write(*this); }
