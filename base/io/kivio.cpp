// AUTO_FILE and the record files on it: every failure becomes a KivError
// 4674 "Cannot <operation> file "<path>"". Record positions are kept in
// records and the stream is moved to them before the next read or write.
// Also whole files into and out of strings.
#include "base/io/kivio.h"

#include <climits>  // for INT_MAX, INT64_MAX
#include <cstdio>   // for fopen, fclose, setvbuf, fseeko, fread, fwrite, rewind
#include <cstring>  // for memcpy, memchr
#include <new>      // for std::nothrow, std::bad_alloc

#include "base/io/kivdir.h"
#include "base/io/kiverror.h"

namespace {

// Largest record a KivString can hold with room to spare.
constexpr uint64_t kMaxRecordSize = 1u << 30;
// Largest whole file that fits in one string.
constexpr int64_t kMaxFileBytes = INT_MAX - 1;
// Capacity and length fields in front of every variable record.
constexpr uint64_t kSizeField = 8;
constexpr uint64_t kVarHeader = 2 * kSizeField;

}  // namespace

// ---- AUTO_FILE ---------------------------------------------------------

AUTO_FILE::AUTO_FILE(const KivString& path, const KivString& mode, bool removeOnClose)
    : path_(path.data(), path.length()),
      removeOnClose_(false),
      file_(nullptr),
      bufferSize_(0),
      buffer_(nullptr) {
  KivString modeText(mode.data(), mode.length());
  bool embeddedNul = std::memchr(path_.data(), 0, static_cast<size_t>(path_.length())) != nullptr;
  if (!embeddedNul) file_ = std::fopen(path_.c_str(), modeText.c_str());
  if (!file_) throwOperation("open");
  if (removeOnClose && modeText.index('w') < 0) {
    closeFile();  // no destructor runs after a throwing constructor
    throwOperation("make temporary");
  }
  removeOnClose_ = removeOnClose;
  setBuffer(kBufferSize);
}

AUTO_FILE::~AUTO_FILE() {
  closeFile();
  if (removeOnClose_) std::remove(path_.c_str());
}

void AUTO_FILE::closeFile() {
  if (file_) std::fclose(file_);
  file_ = nullptr;
  delete[] buffer_;  // only after the close has flushed through it
  buffer_ = nullptr;
}

void AUTO_FILE::setBuffer(unsigned long size) {
  buffer_ = new (std::nothrow) char[size];
  if (buffer_ && std::setvbuf(file_, buffer_, _IOFBF, size) == 0) {
    bufferSize_ = size;
    return;
  }
  closeFile();
  if (removeOnClose_) std::remove(path_.c_str());
  throwOperation("allocate buffer for");
}

void AUTO_FILE::startPass(const KivString&) { std::rewind(file_); }

void AUTO_FILE::throwOperation(const KivString& op) const {
  KivString text = KivString("Cannot ") + op + KivString(" file ") + path_.dressed();
  throw KivError(kKivIoErrorCode, text, KivString());
}

// ---- RecordFile --------------------------------------------------------

RecordFile::RecordFile(const KivString& path, bool create, bool removeOnClose,
                       unsigned long recordSize)
    : AUTO_FILE(path, create ? "w+b" : "r+b", removeOnClose),
      recordSize_(recordSize),
      count_(0),
      cur_(0),
      last_(None),
      positioned_(true) {
  if (recordSize_ == 0 || recordSize_ > kMaxRecordSize)
    throwOperation("use an unusable record size for");
  int64_t size = KivDir::fileSize(file());
  if (size < 0) throwOperation("get the size of");
  count_ = static_cast<uint64_t>(size) / recordSize_;
}

unsigned long RecordFile::getCurPos() const {
  if (cur_ > count_) throwOperation("get the position after the end of");
  return cur_;
}

void RecordFile::setCurPos(unsigned long n) {
  if (n > count_) throwOperation("set position after end of");
  if (n > static_cast<uint64_t>(INT64_MAX) / recordSize_)
    throwOperation("set a too large position for");
  if (n != cur_) positioned_ = false;
  cur_ = n;
}

void RecordFile::seek(unsigned long n) {
  setCurPos(n);
  uint64_t offset = cur_ * recordSize_;
  if (fseeko(file(), static_cast<off_t>(offset), SEEK_SET) != 0) {
    positioned_ = false;
    throwOperation(KivString("position at offset ") + ui64toa(offset) + KivString(" for"));
  }
  positioned_ = true;
  last_ = None;
}

// The C library needs a seek between a read and a write; a seek is also
// due whenever the current record was moved without moving the stream.
void RecordFile::position(LastOperation next) {
  if (!positioned_ || (last_ != None && last_ != next)) seek(cur_);
  last_ = next;
}

void RecordFile::writeRecords(const char* p, uint64_t n, const char* failure) {
  if (n == 0) return;
  position(Write);
  uint64_t bytes = n * recordSize_;
  if (std::fwrite(p, 1, bytes, file()) != bytes) {
    std::clearerr(file());
    positioned_ = false;  // the stream stands somewhere inside the records
    throwOperation(failure);
  }
  cur_ += n;
  if (cur_ > count_) count_ = cur_;
}

void RecordFile::readRecords(char* p, uint64_t n) {
  if (n > recordsLeft()) throwOperation("read after the end of");
  if (n == 0) return;
  position(Read);
  uint64_t bytes = n * recordSize_;
  if (std::fread(p, 1, bytes, file()) != bytes) {
    std::clearerr(file());
    positioned_ = false;
    throwOperation("read");
  }
  cur_ += n;
}

void RecordFile::write(const KivString& rec) {
  if (static_cast<uint64_t>(rec.length()) < recordSize_)
    throwOperation("write a too short record into");
  writeRecords(rec.data(), 1, "write into");
}

void RecordFile::read(KivString& rec) {
  if (recordsLeft() == 0) throwOperation("read after the end of");
  KivString next(static_cast<int>(recordSize_), '\0');
  readRecords(next.chars(), 1);
  rec = next;
}

void RecordFile::startPass(const KivString& name) {
  AUTO_FILE::startPass(name);
  cur_ = 0;
  last_ = None;
  positioned_ = true;
}

// ---- CharFile ----------------------------------------------------------

CharFile::CharFile(const KivString& path, bool create, bool removeOnClose)
    : RecordFile(path, create, removeOnClose, 1) {}

void CharFile::writeChars(const KivString& bytes) {
  writeRecords(bytes.data(), static_cast<uint64_t>(bytes.length()), "write into");
}

// The count is checked against the bytes left before anything is allocated.
KivString CharFile::readChars(unsigned long n) {
  if (n > recordsLeft()) throwOperation("read after the end of");
  if (n >= static_cast<unsigned long>(INT_MAX)) throw std::bad_alloc();
  KivString bytes(static_cast<int>(n), '\0');
  if (n > 0) readRecords(bytes.chars(), n);
  return bytes;
}

// ---- VarrecordFile -----------------------------------------------------

VarrecordFile::VarrecordFile(const KivString& path, bool create, bool removeOnClose)
    : CharFile(path, create, removeOnClose) {}

void VarrecordFile::writeSize(unsigned long n) {
  char field[kSizeField];
  std::memcpy(field, &n, kSizeField);
  writeRecords(field, kSizeField, "write into");
}

unsigned long VarrecordFile::readSize() {
  char field[kSizeField];
  readRecords(field, kSizeField);
  unsigned long n;
  std::memcpy(&n, field, kSizeField);
  return n;
}

// Reads the capacity of the record at start, which must end within the
// file; a stored capacity is never trusted beyond the bytes that remain.
unsigned long VarrecordFile::checkedRecordCapacity(unsigned long start) {
  unsigned long capacity = readSize();
  uint64_t left = recordsLeft();
  if (left < kSizeField || capacity > left - kSizeField) {
    seek(start);
    throwOperation("read record with corrupted size for");
  }
  return capacity;
}

void VarrecordFile::writeContents(const KivString& text) {
  unsigned long length = static_cast<unsigned long>(text.length());
  unsigned long start = getCurPos();
  if (start >= recordCount()) {
    writeSize(length);
    writeSize(length);
    writeChars(text);
    return;
  }
  unsigned long capacity = checkedRecordCapacity(start);
  if (length > capacity) {
    seek(start);
    throwOperation("write long record in the middle of the");
  }
  writeSize(length);
  writeChars(text);
  seek(start + kVarHeader + capacity);  // past the slack: the next record stays intact
}

KivString VarrecordFile::readContents() {
  unsigned long start = getCurPos();
  unsigned long capacity = checkedRecordCapacity(start);
  unsigned long length = readSize();
  if (length > capacity) {
    seek(start);
    throwOperation("read record with corrupted size for");
  }
  KivString content = readChars(length);
  seek(start + kVarHeader + capacity);  // the next record, not this one's slack
  return content;
}

// ---- Whole files -------------------------------------------------------

KivString kivReadBytes(const KivString& path) {
  if (path.isEmpty()) return KivString();
  AUTO_FILE in(path, "rb", false);
  int64_t size = KivDir::fileSize(in.file());
  if (size < 0 || size > kMaxFileBytes) in.throwOperation("read");
  KivString bytes("");
  if (size > 0) bytes.readBytesGreedy(in.file(), static_cast<int>(size));
  if (std::ferror(in.file())) in.throwOperation("read");
  return bytes;  // a short read keeps the bytes that arrived
}

KivString kivWriteBytes(const KivString& bytes) {
  KivString path = KivDir::tempFileName("tmp", KivString(), false);
  if (path.isNull()) {
    KivString pattern = KivDir::temporary() + KivString("/tmpXXXXXX");
    throw KivError(kKivIoErrorCode,
                   KivString("Cannot make temporary file ") + pattern.dressed(), KivString());
  }
  try {
    AUTO_FILE out(path, "wb", false);
    if (!bytes.writeBytes(out.file()) || std::fflush(out.file()) != 0) out.throwOperation("write");
  } catch (...) {
    KivDir::deleteFile(path.c_str());
    throw;
  }
  return path;
}

// ---- KivString's whole-file operations --------------------------------------

KivString KivString::readBytes(const KivString& path) { return kivReadBytes(path); }

KivString KivString::writeBytes() const { return kivWriteBytes(*this); }
