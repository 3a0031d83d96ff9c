// Text streams: the formatted input UIStream and output UOStream with their
// variants over C file streams and over memory, the process-wide Ucout and
// Ucerr, the flag groups of UIOS, and UFile, a small handle on a C stream.
#ifndef VKB_BASE_IO_USTREAM_H
#define VKB_BASE_IO_USTREAM_H

#include <cstdarg>  // for va_list of vprintf

#include "base/values/kivstring.h"  // held by value in UOStrStream, UIStrStream and fmtStr_

// The C library's stream type, named through glibc's tag so that this header
// need not include <cstdio> (the same declaration as the C library's).
typedef struct _IO_FILE FILE;

template <class T> class GVector;
template <class T> class NumVector;

// What input and output share: the output format flags and the seek origin.
class UIOS {
public:
  // Format flags, in groups; setting a flag first clears its group.
  enum : int {
    Hex = 0x1,          // integer base 1 and 3: hexadecimal
    Oct = 0x2,          // integer base 2: octal
    BaseMask = 0x3,
    Upper = 0x4,        // upper-case hexadecimal digits
    BoolAlpha = 0x8,    // logicals as "true"/"false"
    Fixed = 0x100,      // reals with "f" (alone)
    Scientific = 0x200, // reals with "e" (alone); both or neither: "g"
    RealMask = 0x300,
    UpperExp = 0x400,   // "E" and "G"
    Grouped = 0x1000,   // kept, no effect on the output
    Left = 0x2000,      // left-justified within the width
    Right = 0x4000,     // kept, no effect on the output
    AdjustMask = 0x6000
  };

  // The origin of a seek, with the C library's values.
  enum Cursor { Begin = 0, Current = 1, End = 2 };

  // The union of the masks of the groups that the given flags touch.
  static int getMask(int flags);
};

// Formatted text input. The base class answers false, 0 or -1 everywhere
// except for the buffer, string, skip and whole-rest reads built on get().
class UIStream {
public:
  UIStream() : good_(true), endSeen_(false) {}
  virtual ~UIStream();

  virtual bool read(bool& v);
  virtual bool read(int& v);
  virtual bool read(short& v);
  virtual bool read(long& v);
  virtual bool read(unsigned int& v);
  virtual bool read(unsigned short& v);
  virtual bool read(unsigned long& v);
  virtual bool read(float& v);
  virtual bool read(double& v);
  virtual bool read(unsigned char& v);
  virtual bool read(signed char& v);
  virtual bool read(char*& v);
  virtual bool read(void*& v);
  virtual bool read(KivString& v);
  virtual bool read1(char& v);
  virtual bool read2(short& v);
  virtual bool read4(int& v);
  virtual bool read8(long& v);
  virtual bool read1(unsigned char& v);
  virtual bool read2(unsigned short& v);
  virtual bool read4(unsigned int& v);
  virtual bool read8(unsigned long& v);
  virtual long nofReadBytes() const;
  virtual bool putback(char c);
  virtual void putbackSame();
  virtual int get() = 0;  // next character as 0 to 255, or -1 at the end
  virtual bool get(char& c);
  virtual bool get(char* buf, int n, char delim);
  virtual bool get(char* buf, int n, bool (*stop)(char));
  virtual bool get(KivString& s, char delim);
  virtual int sgetn(char* buf, int n);
  virtual bool seekg(long offset, UIOS::Cursor origin);
  virtual bool ignoreN(int n);
  virtual bool getAll(KivString& s);
  virtual int peek();

  // Skip white space (or the first n bytes of set; n = -1: all of it) and
  // put the first other character back; false at the end of the input.
  bool eatWhite();
  bool eatChars(const char* set, int n = -1);
  // Drops up to n characters, stopping after delim.
  void ignore(int n = 1, int delim = -1) {
    for (int i = 0; i < n; ++i) {
      int c = get();
      if (c < 0 || c == delim) break;
    }
  }

  bool good() const { return good_; }
  bool endSeen() const { return endSeen_; }
  void setGood(bool g) { good_ = g; }

protected:
  bool good_;
  bool endSeen_;
};

// Input from a C file stream: typed reads with scanf conversions.
class UIFileStream : public UIStream {
public:
  UIFileStream() : file_(nullptr), ownsFile_(false), last_(-1) {}
  explicit UIFileStream(FILE* f, bool ownsFile = false)
      : file_(f), ownsFile_(ownsFile), last_(-1) {}
  ~UIFileStream() override;

  // Opens path with the fopen mode (large-file open); the stream owns it.
  bool open(const KivString& path, const char* mode = "r");
  // Closes an owned file; good() tells whether closing succeeded.
  void close();
  FILE* file() const { return file_; }

  using UIStream::read;
  bool read(bool& v) override;
  bool read(int& v) override;
  bool read(short& v) override;
  bool read(long& v) override;
  bool read(unsigned int& v) override;
  bool read(unsigned short& v) override;
  bool read(unsigned long& v) override;
  bool read(float& v) override;
  bool read(double& v) override;
  bool read(unsigned char& v) override;
  bool read(signed char& v) override;
  bool putback(char c) override;
  void putbackSame() override;
  int get() override;
  bool get(char& c) override;
  using UIStream::get;
  int sgetn(char* buf, int n) override;
  bool seekg(long offset, UIOS::Cursor origin) override;
  bool ignoreN(int n) override;
  int peek() override;

private:
  template <class T> bool scan(const char* format, T& v);

  FILE* file_;
  bool ownsFile_;
  int last_;  // the character get() gave last, -1 after any other read
};

// Input from a byte range in memory, or from a text up to its first NUL.
// Reads never look beyond the range; the caller's bytes are never written.
class UIStrStream : public UIStream {
public:
  static constexpr unsigned long Unlimited = ~0UL;

  explicit UIStrStream(const char* text);          // up to the first NUL
  UIStrStream(const char* p, long n);              // n bytes; n < 0: up to the first NUL
  explicit UIStrStream(const KivString& s);        // the string's bytes (kept alive)

  using UIStream::read;
  bool read(bool& v) override;
  bool read(int& v) override;
  bool read(short& v) override;
  bool read(long& v) override;
  bool read(unsigned int& v) override;
  bool read(unsigned short& v) override;
  bool read(unsigned long& v) override;
  bool read(float& v) override;
  bool read(double& v) override;
  bool read(unsigned char& v) override;
  bool read(signed char& v) override;
  bool read(void*& v) override;
  long nofReadBytes() const override { return static_cast<long>(next_ - first_); }
  bool putback(char c) override;
  void putbackSame() override;
  int get() override;
  bool get(char& c) override;
  bool get(char* buf, int n, char delim) override;
  bool get(char* buf, int n, bool (*stop)(char)) override;
  bool get(KivString& s, char delim) override;
  bool ignoreN(int n) override;
  bool getAll(KivString& s) override;
  int peek() override;

  // The text up to the first byte of set (first n bytes; -1: all) or the
  // end; the position stops on that byte. Its index in set, or -1.
  int readUntilChars(KivString& s, const char* set, int n = -1);

private:
  bool atEnd(const char* p) const;
  long remaining(long cap) const;
  const char* numberStart(long& length) const;
  bool finishNumber(const char* start, const char* token, const char* stop);
  bool readSigned(long& v);
  bool readUnsigned(unsigned long& v);
  bool readReal(double& v);
  char* makePrivate();

  KivString keep_;      // the bytes of a KivString source, or the private copy
  const char* first_;
  const char* next_;
  const char* scanEnd_; // scratch: where the last number parse stopped
  unsigned long limit_; // byte count of the range, or Unlimited (text ends at NUL)
  bool own_;            // keep_ is a private copy that put-back may write
};

// Formatted text output. The base class writes nothing and answers false.
class UOStream {
public:
  UOStream() : good_(true), flags_(0), fill_(' '), width_(0) {}
  virtual ~UOStream();

  virtual bool printf(const char* format, ...);
  virtual bool write(bool v);
  virtual bool write(int v);
  virtual bool write(short v);
  virtual bool write(long v);
  virtual bool write(unsigned int v);
  virtual bool write(unsigned short v);
  virtual bool write(unsigned long v);
  virtual bool write(float v);
  virtual bool write(double v);
  virtual bool write(unsigned char v);
  virtual bool write(char v);
  virtual bool write(const char* v);
  virtual bool write(const void* v);
  virtual bool write(const KivString& v);
  virtual bool writeBytes(int n, const char* p);
  virtual long nofWrittenBytes() const;

  // Flags: flags(f) replaces all; setf clears the touched groups, then sets
  // f, and returns the previous flags; unsetf clears the given bits.
  int flags() const { return flags_; }
  int flags(int f) {
    int old = flags_;
    flags_ = f;
    return old;
  }
  int setf(int f);
  void unsetf(int f) { flags_ &= ~f; }
  // Fill character ('0' pads numbers with zeros, others are ignored) and the
  // width of the next formatted write (reset by it).
  char fill() const { return fill_; }
  char fill(char c) {
    char old = fill_;
    fill_ = c;
    return old;
  }
  int width() const { return width_; }
  int width(int w) {
    int old = width_;
    width_ = w;
    return old;
  }

  bool good() const { return good_; }
  void setGood(bool g) { good_ = g; }

  // printf formats of the next formatted write, built into fmtStr_ from the
  // flags, fill and width; each consumes the width.
  const char* format_i();
  const char* format_h();
  const char* format_l();
  const char* format_ui();
  const char* format_uh();
  const char* format_ul();
  const char* format_f();
  const char* format_d();
  const char* format_ld();
  const char* format_L();
  const char* format_uL();
  const char* format_c();
  const char* format_p();
  const char* format_s();
  // The text of a logical: "true"/"false" or "1"/"0", cut to a smaller width.
  KivString format_b(bool v);

  static KivString fmtStr_;

protected:
  bool good_;
  int flags_;
  char fill_;
  int width_;

private:
  const char* buildFormat(const char* length, const char* conversion);
  const char* intConversion(bool isSigned) const;
  const char* realConversion() const;
};

// Output to a C file stream.
class UOFileStream : public UOStream {
public:
  UOFileStream() : file_(nullptr), ownsFile_(false) {}
  explicit UOFileStream(FILE* f, bool ownsFile = false) : file_(f), ownsFile_(ownsFile) {
    good_ = f != nullptr;
  }
  ~UOFileStream() override;

  // Opens path with the fopen mode (large-file open); the stream owns it.
  bool open(const KivString& path, const char* mode = "w");
  // Flushes and closes an owned file; good() tells whether closing succeeded.
  void close();
  FILE* file() const { return file_; }
  bool ownsFile() const { return ownsFile_; }

  bool printf(const char* format, ...) override __attribute__((format(printf, 2, 3)));
  bool write(bool v) override;
  bool write(int v) override;
  bool write(short v) override;
  bool write(long v) override;
  bool write(unsigned int v) override;
  bool write(unsigned short v) override;
  bool write(unsigned long v) override;
  bool write(float v) override;
  bool write(double v) override;
  using UOStream::write;
  bool write(char v) override;
  bool write(const char* v) override;
  bool write(const void* v) override;
  bool write(const KivString& v) override;
  bool writeBytes(int n, const char* p) override;
  virtual bool vprintf(const char* format, va_list args);

private:
  bool put(const char* format, ...) __attribute__((format(printf, 2, 3)));

  FILE* file_;
  bool ownsFile_;
};

// Output appended to a KivString: the stream's own, or the caller's target.
class UOStrStream : public UOStream {
public:
  UOStrStream() : own_(""), text_(&own_) {}
  explicit UOStrStream(KivString& target) : text_(&target) {}
  UOStrStream(const UOStrStream&) = delete;
  UOStrStream& operator=(const UOStrStream&) = delete;

  const KivString& str() const { return *text_; }

  bool printf(const char* format, ...) override;
  bool write(bool v) override;
  bool write(int v) override;
  bool write(short v) override;
  bool write(long v) override;
  bool write(unsigned int v) override;
  bool write(unsigned short v) override;
  bool write(unsigned long v) override;
  bool write(float v) override;
  bool write(double v) override;
  using UOStream::write;
  bool write(char v) override;
  bool write(const char* v) override;
  bool write(const void* v) override;
  bool write(const KivString& v) override;
  bool writeBytes(int n, const char* p) override;
  long nofWrittenBytes() const override { return text_->length(); }

private:
  KivString own_;
  KivString* text_;
};

// Writes through the stream's text, integer and real writes, keeps the
// result in the stream's good flag and returns the stream.
UOStream& operator<<(UOStream& os, const char* text);
UOStream& operator<<(UOStream& os, int v);
UOStream& operator<<(UOStream& os, double v);

// Standard output and standard error; they never close the C streams.
extern UOFileStream Ucout;
extern UOFileStream Ucerr;

// One C stream, closed on destruction.
class UFile {
public:
  UFile() : file_(nullptr) {}
  ~UFile();
  UFile(const UFile&) = delete;
  UFile& operator=(const UFile&) = delete;

  // Opens path in mode (a "b" appended unless the mode ends with it).
  bool open(const KivString& path, const KivString& mode);
  // Closes an open file and forgets it; true only when closing failed.
  bool close();
  FILE* file() const { return file_; }
  bool isOpen() const { return file_ != nullptr; }

  // The rest of the open file; null beyond 2,147,483,646 bytes or on a short read.
  KivString readAll() const;
  static KivString readAll(const KivString& path);
  // One string per remaining line; n reserves, n < 0 starts null, n = 0 reads nothing.
  GVector<KivString> readLines(int n) const;

private:
  FILE* file_;
};

// Text of numeric vectors: flags 'S'/'s' size on/off (off by default),
// 'B'/'b' parentheses on/off (on by default); maxItems >= 0 shortens to
// maxItems - 1 elements, "..." and the last one.
bool printTo(const NumVector<int>& v, UOStream* os, const KivString& separator,
             const char* flags, int maxItems);
bool printTo(const NumVector<double>& v, UOStream* os, const KivString& separator,
             const char* flags, int maxItems);
KivString toString_old(const NumVector<int>& v, const KivString& separator, const char* flags,
                       int maxItems);
KivString toString_old(const NumVector<double>& v, const KivString& separator,
                       const char* flags, int maxItems);

#endif
