// Buffered descriptor input and output: KivIn reads POSIX descriptors
// through an 8 KB buffer with the system's line-end rules (LF, CR, CR LF,
// NUL); KivOut writes through one. StringKivIn and StringKivOut are the
// string-backed variants. The transfer itself is a replaceable function.
#ifndef VKB_BASE_IO_KIVFD_H
#define VKB_BASE_IO_KIVFD_H

#include <cstdint>  // for int64_t byte counts

#include "base/values/kivstring.h"  // the source name and delete path are held by value

class KivIn {
public:
  typedef int (*ReadFunction)(int fd, void* buf, int n);
  static constexpr int kBufferSize = 8192;

  // Descriptor 0, not owned, block mode on.
  KivIn();
  // The given descriptor, owned when owned is non-zero; block mode unless fd is 0.
  KivIn(int fd, int owned, bool flag);
  // "stdin": descriptor 0, one byte per refill; otherwise path opened
  // read-only and owned. A path that cannot be opened leaves fd() at -1.
  KivIn(const char* path, int mode, bool flag);
  virtual ~KivIn();

  KivIn(const KivIn&) = delete;
  KivIn& operator=(const KivIn&) = delete;

  // Raw transfer through the read function; adds the count to the total.
  virtual int read(void* buf, int n);
  virtual int64_t size() const;        // the descriptor's file size, 0 when unknown
  virtual int64_t currentPos() const;  // bytes consumed by the reader so far
  virtual bool atEnd() const;          // currentPos() >= size()

  // The next byte; false at the end, on an error, or (acceptEOT 0) at a
  // byte 4, which stays unread.
  bool readChar(char& c, int acceptEOT);
  // Steps back one byte if the buffer still holds it; always true.
  bool unreadChar();
  // readChar accepting byte 4, dropping comments when comment mode is on.
  bool readCh(char& c);

  // The line and block readers clear their target first and return false
  // only when not even one character could be read (or at a section
  // marker "#>" with stopAtMarker).
  bool readString(KivString& line, bool stopAtMarker, bool skipBlank, bool quoted);
  bool readString(const char* stops, KivString& out);
  bool readStrings(KivString& text, const char* stopLine);  // always true
  bool readIntoString(KivString& text);
  bool readStringBinary(KivString& text);
  bool readString0(KivString& text);

  int fd() const { return fd_; }
  bool isOpen() const { return fd_ >= 0; }
  const KivString& name() const { return name_; }
  void setName(const KivString& name) { name_ = name; }
  // A file deleted when the reader is destroyed (empty: none).
  void setDeletePath(const KivString& path) { deletePath_ = path; }
  void setReadFunction(ReadFunction f) { readFunction_ = f; }
  void setCommentMode(bool on) { commentMode_ = on; }
  char lastChar() const { return lastChar_; }

protected:
  int64_t totalRead_;  // bytes the read function has delivered so far

private:
  void init(int fd, bool owned, bool blockMode);
  bool refill();
  bool takeChar(char& c, bool acceptEOT);
  void skipComment();
  void consumeLineFeed();
  void readLineRest(KivString& line, bool quoted, bool inQuotes);
  bool readLine(KivString& line, bool stopAtMarker, bool quoted);
  bool readRest(KivString& text, bool any);

  ReadFunction readFunction_;
  bool owned_;
  int fd_;
  // storage_[0] keeps the last byte of the previous fill so that two bytes
  // can be put back across a refill; the current fill starts at [1].
  char storage_[kBufferSize + 1];
  int begin_;  // first byte that can still be put back (0 or 1)
  int pos_;    // next byte
  int end_;    // one past the last byte of the fill
  bool blockMode_;
  bool commentMode_;
  bool inQuotes_;  // comment mode: inside double quotes on the current line
  KivString deletePath_;
  char lastChar_;
  bool flag_;  // passed by the constructors, no effect on reading
  KivString name_;
};

// Reads the bytes of a string it holds; size() is the string's length.
class StringKivIn : public KivIn {
public:
  explicit StringKivIn(const KivString& text);
  ~StringKivIn() override;

  int read(void* buf, int n) override;
  int64_t size() const override;

  const KivString& text() const { return text_; }

private:
  KivString text_;
};

class KivOut {
public:
  typedef int (*WriteFunction)(int fd, const void* buf, int n);
  static constexpr int kBufferSize = 8192;

  // Opens path read-write, created or truncated, mode 0664; owned when
  // owned is non-zero. fd() is -1 when it could not be opened, and every
  // write then fails with -1.
  KivOut(const char* path, int owned);
  // An open descriptor, owned when owned is non-zero.
  KivOut(int fd, int owned);
  virtual ~KivOut();  // writes out the buffer, closes an owned descriptor

  KivOut(const KivOut&) = delete;
  KivOut& operator=(const KivOut&) = delete;

  // n for buffered writes, else the write function's result; -1 once a
  // transfer has failed (a full disk, a closed pipe): what was buffered
  // then is lost, and so is every later write.
  virtual int write(const void* p, int n);
  virtual int write(char c);
  virtual void startMore();
  virtual void stopMore();

  // Writes out the buffer and closes an owned descriptor: false when any
  // transfer or the close failed, so that the writer can say so. Later
  // writes fail.
  bool close();
  // A transfer failed (or the descriptor never opened); errno of the
  // failure in error().
  bool failed() const { return failed_; }
  int error() const { return error_; }

  bool isStdOut() const { return fd_ == 1; }
  int fd() const { return fd_; }
  bool isOpen() const { return fd_ >= 0; }
  void setWriteFunction(WriteFunction f) { writeFunction_ = f; }

protected:
  // Non-zero: block writes write nothing and answer suppressedResult_ == 0.
  int suppressed_;
  int suppressedResult_;

private:
  bool flushBuffer();
  int writeThrough(const char* p, int n);

  bool fail(int result);

  char buffer_[kBufferSize];
  int count_;
  WriteFunction writeFunction_;
  int fd_;
  bool owned_;
  bool failed_ = false;
  int error_ = 0;
};

// Appends everything written to a string; deletes it at the end when owned.
class StringKivOut : public KivOut {
public:
  // A null target makes the writer own a new empty string.
  explicit StringKivOut(KivString* target, bool owned = false);
  ~StringKivOut() override;

  int write(const void* p, int n) override;
  int write(char c) override;
  void startMore() override;
  void stopMore() override;

  KivString& target() { return *target_; }

private:
  KivString* target_;
  bool ownsTarget_;
};

// Kept for the callers that ask before overwriting: answers the empty string.
KivString ask_and_clear(KivOut& out, const KivString& question, char* answer);

#endif
