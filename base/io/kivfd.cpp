// KivIn and KivOut: buffered reading and writing of POSIX descriptors, the
// line readers with their LF / CR / CR LF / NUL line ends and the section
// marker "#>", and the string-backed StringKivIn and StringKivOut.
#include "base/io/kivfd.h"

#include <cerrno>   // for EINTR
#include <cstring>  // for memcpy, memchr, strcmp, strlen

#include <fcntl.h>   // for open
#include <unistd.h>  // for read, write, close, unlink

#include "base/io/kivdir.h"

namespace {

constexpr char kEndOfTransmission = 4;  // as typed at a terminal

int posixRead(int fd, void* buf, int n) { return static_cast<int>(::read(fd, buf, static_cast<size_t>(n))); }

int posixWrite(int fd, const void* buf, int n) {
  return static_cast<int>(::write(fd, buf, static_cast<size_t>(n)));
}

bool endsLine(char c) { return c == 0 || c == '\n' || c == '\r'; }

}  // namespace

// ---- KivIn -------------------------------------------------------------

KivIn::KivIn() { init(0, false, true); }

KivIn::KivIn(int fd, int owned, bool flag) {
  init(fd, owned != 0, fd != 0);
  flag_ = flag;
}

KivIn::KivIn(const char* path, int, bool flag) {
  if (path && std::strcmp(path, "stdin") == 0) {
    init(0, false, false);  // never read an interactive input ahead
  } else {
    int fd = path ? ::open(path, O_RDONLY | O_CLOEXEC) : -1;
    init(fd, true, true);
  }
  flag_ = flag;
  if (path) name_ = KivString(path);
}

void KivIn::init(int fd, bool owned, bool blockMode) {
  totalRead_ = 0;
  readFunction_ = posixRead;
  owned_ = owned;
  fd_ = fd;
  storage_[0] = 0;
  begin_ = pos_ = end_ = 1;
  blockMode_ = blockMode;
  commentMode_ = false;
  inQuotes_ = false;
  lastChar_ = 0;
  flag_ = false;
}

KivIn::~KivIn() {
  if (owned_ && fd_ >= 0) ::close(fd_);
  if (!deletePath_.isEmpty()) {
    KivString path(deletePath_.data(), deletePath_.length());  // terminated copy
    ::unlink(path.c_str());
  }
}

int KivIn::read(void* buf, int n) {
  if (fd_ < 0 || !readFunction_ || n <= 0) return 0;
  int got;
  do {
    got = readFunction_(fd_, buf, n);
  } while (got < 0 && errno == EINTR);
  if (got <= 0) return got;
  if (got > n) got = n;  // a read function never makes the buffer longer than asked
  totalRead_ += got;
  return got;
}

int64_t KivIn::size() const {
  if (fd_ < 0) return 0;
  int64_t n = KivDir::fileSize(fd_);
  return n < 0 ? 0 : n;
}

int64_t KivIn::currentPos() const { return totalRead_ - (end_ - pos_); }

bool KivIn::atEnd() const { return currentPos() >= size(); }

// The last byte of the fill moves to storage_[0] so that a caller that read
// it and one byte of the next fill can put both back ("#>" across fills).
bool KivIn::refill() {
  int want = blockMode_ ? kBufferSize : 1;
  bool hadFill = end_ > 1;
  char last = storage_[end_ - 1];
  int got = read(storage_ + 1, want);
  if (got <= 0) return false;
  if (got > want) got = want;
  storage_[0] = last;
  begin_ = hadFill ? 0 : 1;
  pos_ = 1;
  end_ = 1 + got;
  return true;
}

bool KivIn::takeChar(char& c, bool acceptEOT) {
  if (pos_ >= end_ && !refill()) return false;
  char b = storage_[pos_];
  if (!acceptEOT && b == kEndOfTransmission) return false;
  ++pos_;
  lastChar_ = b;
  c = b;
  return true;
}

bool KivIn::readChar(char& c, int acceptEOT) { return takeChar(c, acceptEOT != 0); }

bool KivIn::unreadChar() {
  if (pos_ > begin_) --pos_;
  return true;
}

// Drops the rest of a comment line and its line end.
void KivIn::skipComment() {
  char c;
  while (takeChar(c, true)) {
    if (c == '\r') consumeLineFeed();
    if (endsLine(c)) break;
  }
  inQuotes_ = false;
}

bool KivIn::readCh(char& c) {
  if (!takeChar(c, true)) return false;
  while (commentMode_) {
    if (c == '"') {
      inQuotes_ = !inQuotes_;
    } else if (endsLine(c)) {
      inQuotes_ = false;
    } else if (c == '#' && !inQuotes_) {
      char next;
      if (takeChar(next, true)) {
        unreadChar();
        if (next == '>') return true;  // a section marker is not a comment
      }
      skipComment();
      if (!takeChar(c, true)) return false;
      continue;  // the first byte after the comment may start another
    }
    break;
  }
  return true;
}

// After a CR: a directly following LF belongs to the line end.
void KivIn::consumeLineFeed() {
  char c;
  if (takeChar(c, false) && c != '\n') unreadChar();
}

void KivIn::readLineRest(KivString& line, bool quoted, bool inQuotes) {
  char c;
  while (takeChar(c, true)) {
    if (!inQuotes && endsLine(c)) {
      if (c == '\r') consumeLineFeed();
      return;
    }
    if (quoted && c == '"') inQuotes = !inQuotes;
    line.append(c);
  }
}

// One line into the cleared line; false at the end or at a section marker.
bool KivIn::readLine(KivString& line, bool stopAtMarker, bool quoted) {
  char c;
  if (!takeChar(c, true)) return false;
  if (quoted) {
    while (endsLine(c))  // empty lines before a quoted line are skipped
      if (!takeChar(c, true)) return false;
  } else if (endsLine(c)) {
    if (c == '\r') consumeLineFeed();
    return true;  // an empty line
  }
  line.append(c);
  if (!quoted && stopAtMarker && c == '#') {
    char next;
    if (takeChar(next, true)) {
      unreadChar();
      if (next == '>') {
        unreadChar();  // the caller reads the marker line again
        line.clear();
        return false;
      }
    }
  }
  readLineRest(line, quoted, quoted && c == '"');
  return true;
}

bool KivIn::readString(KivString& line, bool stopAtMarker, bool skipBlank, bool quoted) {
  line.clear();
  if (!readLine(line, stopAtMarker, quoted)) return false;
  while (skipBlank && !line.isEmpty() && line.isAllSpace()) {
    line.clear();
    if (!readLine(line, stopAtMarker, false)) return false;
  }
  return true;
}

bool KivIn::readString(const char* stops, KivString& out) {
  out.clear();
  char c;
  if (!readCh(c)) return false;
  size_t nStops = stops ? std::strlen(stops) : 0;
  if (nStops == 0) {
    out.append(c);
    return true;
  }
  do {
    if (std::memchr(stops, c, nStops)) return true;
    out.append(c);
  } while (readCh(c));
  return true;
}

bool KivIn::readStrings(KivString& text, const char* stopLine) {
  text.clear();
  KivString line;
  while (readString(line, false, false, false)) {
    if (line.isEmpty() || (stopLine && line == stopLine)) break;
    text.append('\n');
    text += line;
  }
  return true;
}

// Appends every remaining byte; true when any was read before or here.
bool KivIn::readRest(KivString& text, bool any) {
  if (commentMode_) {
    char c;
    while (readCh(c)) {
      text.append(c);
      any = true;
    }
    return any;
  }
  text.unlink();
  do {
    if (pos_ < end_) {
      text.quickAdd(storage_ + pos_, end_ - pos_);
      lastChar_ = storage_[end_ - 1];
      pos_ = end_;
      any = true;
    }
  } while (refill());
  return any;
}

bool KivIn::readIntoString(KivString& text) {
  text.clear();
  return readRest(text, false);
}

bool KivIn::readStringBinary(KivString& text) {
  text.clear();
  bool any = false;
  char c;
  if (takeChar(c, false)) {
    any = true;
    if (c != '\n') text.append(c);
  }
  return readRest(text, any);
}

bool KivIn::readString0(KivString& text) {
  text.clear();
  char c;
  if (!takeChar(c, true)) return false;
  do {
    if (c == 0) return true;
    text.append(c);
  } while (takeChar(c, true));
  return true;
}

// ---- StringKivIn -------------------------------------------------------

StringKivIn::StringKivIn(const KivString& text) : KivIn(-1, 0, false), text_(text) {}

StringKivIn::~StringKivIn() {}

int StringKivIn::read(void* buf, int n) {
  int64_t left = text_.length() - totalRead_;
  if (n <= 0 || left <= 0) return 0;
  int take = left < n ? static_cast<int>(left) : n;
  std::memcpy(buf, text_.data() + totalRead_, static_cast<size_t>(take));
  totalRead_ += take;
  return take;
}

int64_t StringKivIn::size() const { return text_.length(); }

// ---- KivOut ------------------------------------------------------------

KivOut::KivOut(const char* path, int owned)
    : suppressed_(0),
      suppressedResult_(0),
      count_(0),
      writeFunction_(posixWrite),
      fd_(path ? ::open(path, O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0664) : -1),
      owned_(owned != 0) {}

KivOut::KivOut(int fd, int owned)
    : suppressed_(0),
      suppressedResult_(0),
      count_(0),
      writeFunction_(posixWrite),
      fd_(fd),
      owned_(owned != 0) {}

KivOut::~KivOut() { close(); }

bool KivOut::close() {
  if (fd_ < 0) return !failed_ && count_ == 0;
  flushBuffer();
  if (owned_) {
    if (::close(fd_) != 0 && !failed_) fail(-1);
    fd_ = -1;
  }
  return !failed_;
}

// Records a failed transfer (errno, or EIO for one that wrote nothing).
bool KivOut::fail(int result) {
  if (!failed_) error_ = result < 0 && errno ? errno : EIO;
  failed_ = true;
  return false;
}

// Hands all n bytes to the write function, resuming after partial writes;
// the bytes written, or the failing result when none were.
int KivOut::writeThrough(const char* p, int n) {
  int done = 0;
  while (done < n) {
    int r = writeFunction_(fd_, p + done, n - done);
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) return done > 0 ? done : r;
    done += r < n - done ? r : n - done;
  }
  return done;
}

bool KivOut::flushBuffer() {
  if (count_ == 0) return !failed_;
  int n = count_;
  count_ = 0;
  if (failed_ || fd_ < 0) return false;
  int r = writeThrough(buffer_, n);
  return r == n || fail(r);
}

int KivOut::write(const void* p, int n) {
  if (suppressed_) return suppressedResult_ == 0;
  if (n == 0) return 0;
  if (n < 0 || !p || fd_ < 0 || failed_) return -1;
  const char* bytes = static_cast<const char*>(p);
  if (isStdOut()) {
    int r = writeThrough(bytes, n);
    return r == n || fail(r) ? r : -1;
  }
  if (n < kBufferSize) {
    if (count_ > 0 && count_ + n > kBufferSize - 1 && !flushBuffer()) return -1;
    std::memcpy(buffer_ + count_, bytes, static_cast<size_t>(n));
    count_ += n;
    return n;
  }
  if (!flushBuffer()) return -1;
  int r = writeThrough(bytes, n);
  return r == n || fail(r) ? r : -1;
}

int KivOut::write(char c) { return write(&c, 1); }

void KivOut::startMore() {}
void KivOut::stopMore() {}

// ---- StringKivOut ------------------------------------------------------

StringKivOut::StringKivOut(KivString* target, bool owned)
    : KivOut(-1, 0), target_(target), ownsTarget_(owned) {
  if (!target_) {
    target_ = new KivString("");
    ownsTarget_ = true;
  }
}

StringKivOut::~StringKivOut() {
  if (ownsTarget_) delete target_;
}

int StringKivOut::write(const void* p, int n) {
  if (n == 0) return 0;
  if (n < 0 || !p) return -1;
  target_->unlink();
  target_->quickAdd(static_cast<const char*>(p), n);
  return n;
}

int StringKivOut::write(char c) {
  target_->append(c);
  return 1;
}

void StringKivOut::startMore() {}
void StringKivOut::stopMore() {}

KivString ask_and_clear(KivOut&, const KivString&, char*) { return KivString(""); }
