// Text output streams: the printf formats built from the flags, fill and
// width, the file and string variants, Ucout and Ucerr, the chaining
// operators and the text of numeric vectors.
#include "base/io/ustream.h"

#include <cstdio>   // for fprintf, vfprintf, fwrite, fflush, fclose, fopen, stdout, stderr
#include <cstring>  // for strlen

#include "base/values/numvector.h"

namespace {

// The scratch string of the formats, with room for the longest one.
KivString reservedFormat() {
  // The 40 bytes are set aside once and clear() empties the text, so the builder can refill this
  // string for each item.
  KivString s("");
  s.qAllocate(40, false);
  s.clear();
  return s;
}

}  // namespace

// Shared by every stream. A pointer handed out by a format method points into this string and
// holds only until the next format is built, so it must be used at once. It is defined before
// Ucout and Ucerr, so it is initialized before them.
KivString UOStream::fmtStr_ = reservedFormat();

UOFileStream Ucout(stdout);
UOFileStream Ucerr(stderr);

// ---- UOStream: answers of the base class and the format builders --------

UOStream::~UOStream() {}

// The base class answers false throughout and writes nothing. A stream variant therefore has to
// override each overload it supports, and operator<< passes a false answer on to setGood.
bool UOStream::printf(const char*, ...) { return false; }
bool UOStream::write(bool) { return false; }
bool UOStream::write(int) { return false; }
bool UOStream::write(short) { return false; }
bool UOStream::write(long) { return false; }
bool UOStream::write(unsigned int) { return false; }
bool UOStream::write(unsigned short) { return false; }
bool UOStream::write(unsigned long) { return false; }
bool UOStream::write(float) { return false; }
bool UOStream::write(double) { return false; }
bool UOStream::write(unsigned char) { return false; }
bool UOStream::write(char) { return false; }
bool UOStream::write(const char*) { return false; }
bool UOStream::write(const void*) { return false; }
bool UOStream::write(const KivString&) { return false; }
bool UOStream::writeBytes(int, const char*) { return false; }
long UOStream::nofWrittenBytes() const { return 0; }

// Flags fall into groups of which one choice holds at a time: the mask of f's group is cleared
// before f goes in. The return value is the whole former flag word, not just that group.
int UOStream::setf(int f) {
  int old = flags_;
  flags_ = (flags_ & ~UIOS::getMask(f)) | f;
  return old;
}

// "%", "-" when left-justified, "0" for the fill '0', the width, then the
// length modifier and conversion; the width is used up.
const char* UOStream::buildFormat(const char* length, const char* conversion) {
  // With fill '0', width 6 and decimal base, format_l() yields "%06ld"; the next call, with the
  // width back at 0, yields "%0ld".
  fmtStr_.clear();
  fmtStr_.append('%');
  if (flags_ & UIOS::Left) fmtStr_.append('-');
  if (fill_ == '0') fmtStr_.append('0');
  if (width_ != 0) fmtStr_.appendf(0, "%d", width_);
  fmtStr_ += length;
  fmtStr_ += conversion;
  // Resetting here makes a width apply to one item only. Flags and fill stay as they are for the
  // items that follow.
  width_ = 0;
  return fmtStr_.c_str();
}

// Signedness matters in decimal only. Octal and hex conversions read the argument as unsigned, so
// an int of -1 prints as its bit pattern, ffffffff with 32 bits.
const char* UOStream::intConversion(bool isSigned) const {
  switch (flags_ & UIOS::BaseMask) {
    case 0: return isSigned ? "d" : "u";
    case 2: return "o";
    default: return (flags_ & UIOS::Upper) ? "X" : "x";
  }
}

// With neither Fixed nor Scientific set, the general form is used. No precision is ever put in the
// format, so the C default of six applies: 0.1234567 prints as 0.123457 under "%g".
const char* UOStream::realConversion() const {
  bool upper = flags_ & UIOS::UpperExp;
  switch (flags_ & UIOS::RealMask) {
    case UIOS::Fixed: return "f";
    case UIOS::Scientific: return upper ? "E" : "e";
    default: return upper ? "G" : "g";
  }
}

const char* UOStream::format_i() { return buildFormat("", intConversion(true)); }
// A short reaches the variadic call as an int. The "h" makes the library narrow it again, so a
// short of -1 in hex prints ffff rather than the widened value.
const char* UOStream::format_h() { return buildFormat("h", intConversion(true)); }
const char* UOStream::format_l() { return buildFormat("l", intConversion(true)); }
const char* UOStream::format_ui() { return buildFormat("", intConversion(false)); }
const char* UOStream::format_uh() { return buildFormat("h", intConversion(false)); }
const char* UOStream::format_ul() { return buildFormat("l", intConversion(false)); }
// The float and double formats are alike because a float is promoted to double in a variadic call.
// Only format_ld differs: its "L" demands a long double argument.
const char* UOStream::format_f() { return buildFormat("", realConversion()); }
const char* UOStream::format_d() { return buildFormat("", realConversion()); }
const char* UOStream::format_ld() { return buildFormat("L", realConversion()); }
const char* UOStream::format_L() { return format_l(); }
const char* UOStream::format_uL() { return format_ul(); }
const char* UOStream::format_c() { return buildFormat("", "c"); }
const char* UOStream::format_p() { return buildFormat("", "p"); }
const char* UOStream::format_s() { return buildFormat("", "s"); }

// For a bool the width is an upper limit, not padding: "true" with width 2 becomes "tr", and with
// width 10 stays "true". The result is finished text, so the shared format string is not touched.
KivString UOStream::format_b(bool v) {
  const char* text = (flags_ & UIOS::BoolAlpha) ? (v ? "true" : "false") : (v ? "1" : "0");
  int n = static_cast<int>(std::strlen(text));
  if (width_ > 0 && width_ < n) n = width_;
  width_ = 0;
  return KivString(text, n);
}

// ---- UOFileStream -------------------------------------------------------

UOFileStream::~UOFileStream() { close(); }

// A file still open is closed first. A null mode means "w", which empties an existing file.
// Ownership is taken only when fopen succeeds, and close() relies on that flag.
bool UOFileStream::open(const KivString& path, const char* mode) {
  close();
  file_ = std::fopen(path.c_str(), mode ? mode : "w");
  ownsFile_ = file_ != nullptr;
  good_ = file_ != nullptr;
  return good_;
}

void UOFileStream::close() {
  // A file this object does not own is merely detached, and good_ keeps its value.
  if (file_ && ownsFile_) {
    bool flushed = std::fflush(file_) == 0;
    // fclose stands first in the condition so that it runs even after a failed flush; otherwise
    // the handle would leak.
    good_ = (std::fclose(file_) == 0) && flushed;
  }
  file_ = nullptr;
  ownsFile_ = false;
}

// Writes to a file report success whatever the C library says; without a
// file nothing is written and the answer is false.
bool UOFileStream::put(const char* format, ...) {
  // The caller's format argument has been built by the time this test runs, so a pending width is
  // used up even when there is no file.
  if (!file_) return false;
  va_list ap;
  va_start(ap, format);
  std::vfprintf(file_, format, ap);
  va_end(ap);
  return true;
}

bool UOFileStream::vprintf(const char* format, va_list args) {
  if (!file_ || !format) return false;
  std::vfprintf(file_, format, args);
  return true;
}

bool UOFileStream::printf(const char* format, ...) {
  va_list ap;
  va_start(ap, format);
  bool ok = vprintf(format, ap);
  va_end(ap);
  return ok;
}

bool UOFileStream::write(bool v) {
  // The text is complete already, so it goes out as bytes and needs no "%s".
  KivString text = format_b(v);
  return writeBytes(text.length(), text.c_str());
}
bool UOFileStream::write(int v) { return put(format_i(), v); }
bool UOFileStream::write(short v) { return put(format_h(), v); }
bool UOFileStream::write(long v) { return put(format_l(), v); }
bool UOFileStream::write(unsigned int v) { return put(format_ui(), v); }
bool UOFileStream::write(unsigned short v) { return put(format_uh(), v); }
bool UOFileStream::write(unsigned long v) { return put(format_ul(), v); }
bool UOFileStream::write(float v) { return put(format_f(), static_cast<double>(v)); }
bool UOFileStream::write(double v) { return put(format_d(), v); }
bool UOFileStream::write(char v) { return put(format_c(), v); }
bool UOFileStream::write(const void* v) { return put(format_p(), v); }

// A null text writes nothing (the C library's "%s" would need a text).
bool UOFileStream::write(const char* v) {
  // This returns before format_s() is called, so a pending width stays in force for the next item.
  if (!v) return file_ != nullptr;
  return put(format_s(), v);
}

// Writing by length keeps embedded zero bytes, which "%s" would stop at. The width is neither
// applied nor used up.
bool UOFileStream::write(const KivString& v) { return writeBytes(v.length(), v.c_str()); }

bool UOFileStream::writeBytes(int n, const char* p) {
  if (!file_) return false;
  if (n > 0 && p) std::fwrite(p, 1, static_cast<size_t>(n), file_);
  return true;
}

// ---- UOStrStream --------------------------------------------------------

bool UOStrStream::printf(const char* format, ...) {
  // Formatting into a separate string first keeps arguments that point into *text_ valid until the
  // append.
  KivString piece;
  va_list ap;
  va_start(ap, format);
  bool ok = piece.vsprintf(format, ap);
  va_end(ap);
  *text_ += piece;
  return ok;
}

bool UOStrStream::write(bool v) {
  *text_ += format_b(v);
  return true;
}
bool UOStrStream::write(int v) { return text_->appendf(0, format_i(), v); }
bool UOStrStream::write(short v) { return text_->appendf(0, format_h(), v); }
bool UOStrStream::write(long v) { return text_->appendf(0, format_l(), v); }
bool UOStrStream::write(unsigned int v) { return text_->appendf(0, format_ui(), v); }
bool UOStrStream::write(unsigned short v) { return text_->appendf(0, format_uh(), v); }
bool UOStrStream::write(unsigned long v) { return text_->appendf(0, format_ul(), v); }
bool UOStrStream::write(float v) { return text_->appendf(0, format_f(), static_cast<double>(v)); }
bool UOStrStream::write(double v) { return text_->appendf(0, format_d(), v); }
bool UOStrStream::write(char v) { return text_->appendf(0, format_c(), v); }
bool UOStrStream::write(const void* v) { return text_->appendf(0, format_p(), v); }

bool UOStrStream::write(const char* v) {
  // There is no file that could be absent here, so a null text counts as success.
  if (!v) return true;
  return text_->appendf(0, format_s(), v);
}

bool UOStrStream::write(const KivString& v) {
  *text_ += v;
  return true;
}

bool UOStrStream::writeBytes(int n, const char* p) {
  if (n > 0 && p) text_->quickAdd(p, n);
  return true;
}

// ---- Chaining -----------------------------------------------------------

UOStream& operator<<(UOStream& os, const char* text) {
  os.setGood(os.write(text));
  return os;
}

UOStream& operator<<(UOStream& os, int v) {
  os.setGood(os.write(v));
  return os;
}

UOStream& operator<<(UOStream& os, double v) {
  os.setGood(os.write(v));
  return os;
}

// ---- Numeric vectors ----------------------------------------------------

namespace {

// The letters in flags are read left to right and the last of a pair wins; others are ignored.
// Null flags mean brackets on and size off. The result is false only for a null stream; failures
// of single writes are not reported.
template <class T>
bool printVector(const NumVector<T>& v, UOStream* os, const KivString& separator,
                 const char* flags, int maxItems) {
  if (!os) return false;
  bool size = false, brackets = true;
  for (const char* f = flags; f && *f; ++f) {
    if (*f == 'S') size = true;
    else if (*f == 's') size = false;
    else if (*f == 'B') brackets = true;
    else if (*f == 'b') brackets = false;
  }
  int count = v.size();
  if (brackets) os->write("(");
  if (size) {
    os->write(" [");
    os->write(static_cast<unsigned int>(count));
    os->write("] ");
  }
  // When the limit cuts the list, one place is kept for the last item. Five items 1 to 5 with
  // maxItems 3 and separator ", " give full = 2 and the text "(1, 2, ..., 5 )". A negative
  // maxItems means no limit.
  int full = (maxItems >= 0 && maxItems < count) ? maxItems - 1 : count;
  if (full < 0) full = 0;
  for (int i = 0; i < full; ++i) {
    if (i > 0) os->write(separator);
    os->write(v[i]);
  }
  if (full < count) {
    os->write(separator);
    os->write("...");
    os->write(separator);
    // full < count implies at least one item, so count - 1 is a valid index.
    os->write(v[count - 1]);
  }
  // A separator ending in a space also puts a space after the last item: "(1, 2 )" with ", " but
  // "(1,2)" with ",".
  if (count > 0 && separator.endsWith(" ")) os->write(" ");
  if (brackets) os->write(")");
  return true;
}

template <class T>
KivString vectorText(const NumVector<T>& v, const KivString& separator, const char* flags,
                     int maxItems) {
  UOStrStream out;
  printVector(v, &out, separator, flags, maxItems);
  return out.str();
}

}  // namespace

// The template is local to this file, so these overloads are what other files can call. Another
// element type needs its own pair of functions.
bool printTo(const NumVector<int>& v, UOStream* os, const KivString& separator,
             const char* flags, int maxItems) {
  return printVector(v, os, separator, flags, maxItems);
}

bool printTo(const NumVector<double>& v, UOStream* os, const KivString& separator,
             const char* flags, int maxItems) {
  return printVector(v, os, separator, flags, maxItems);
}

KivString toString_old(const NumVector<int>& v, const KivString& separator, const char* flags,
                       int maxItems) {
  return vectorText(v, separator, flags, maxItems);
}

KivString toString_old(const NumVector<double>& v, const KivString& separator,
                       const char* flags, int maxItems) {
  return vectorText(v, separator, flags, maxItems);
}
