// Self-closing C file streams (AUTO_FILE) that report every failure as a
// KivError 4674 naming the operation and the file, the record files built
// on them (fixed-size RecordFile, byte-wise CharFile, VarrecordFile with
// sized variable records), and whole files into and out of strings.
#ifndef VKB_BASE_IO_KIVIO_H
#define VKB_BASE_IO_KIVIO_H

#include <cstdint>  // for uint64_t record sizes and counts

#include "base/values/kivstring.h"  // the path is held by value

// The code of every KivError thrown by the files of this header.
constexpr unsigned short kKivIoErrorCode = 4674;

class AUTO_FILE {
public:
  static constexpr unsigned long kBufferSize = 2097152;

  // Opens path with the C library's mode text. removeOnClose needs a mode
  // with "w": the file is deleted when the object is destroyed.
  AUTO_FILE(const KivString& path, const KivString& mode, bool removeOnClose);
  virtual ~AUTO_FILE();

  AUTO_FILE(const AUTO_FILE&) = delete;
  AUTO_FILE& operator=(const AUTO_FILE&) = delete;

  // Ready to be read again from the start.
  virtual void startPass(const KivString& name);

  // Throws KivError 4674: "Cannot " + op + " file " + the quoted path.
  [[noreturn]] void throwOperation(const KivString& op) const;

  FILE* file() const { return file_; }
  const KivString& path() const { return path_; }

private:
  void setBuffer(unsigned long size);
  void closeFile();

  KivString path_;
  bool removeOnClose_;
  FILE* file_;
  unsigned long bufferSize_;
  char* buffer_;  // the stream's buffer, owned here, freed after the close
};

// Fixed-size records addressed by number; the stream is positioned at the
// current record before every read and write that needs it.
class RecordFile : public AUTO_FILE {
public:
  // "w+b" when create is set, else "r+b"; an existing file holds
  // size / recordSize records (a partial last record does not count).
  RecordFile(const KivString& path, bool create, bool removeOnClose, unsigned long recordSize);

  unsigned long getCurPos() const;
  void setCurPos(unsigned long n);  // n may be the count (the end)
  void seek(unsigned long n);
  // Writes the first recordSize bytes of rec at the current record.
  void write(const KivString& rec);
  // Replaces rec by the current record.
  void read(KivString& rec);
  void startPass(const KivString& name) override;

  unsigned long recordSize() const { return recordSize_; }
  unsigned long recordCount() const { return count_; }

protected:
  // n records at the current one, which advances by n.
  void writeRecords(const char* p, uint64_t n, const char* failure);
  void readRecords(char* p, uint64_t n);
  uint64_t recordsLeft() const { return cur_ < count_ ? count_ - cur_ : 0; }

private:
  enum LastOperation { None, Read, Write };
  void position(LastOperation next);

  uint64_t recordSize_;
  uint64_t count_;
  uint64_t cur_;
  LastOperation last_;
  bool positioned_;  // the stream stands at the current record
};

// A record file of single bytes.
class CharFile : public RecordFile {
public:
  CharFile(const KivString& path, bool create, bool removeOnClose);

  void writeChars(const KivString& bytes);
  KivString readChars(unsigned long n);
};

// Variable records: an 8-byte capacity, an 8-byte length (host byte order)
// and capacity bytes of content of which length are in use.
class VarrecordFile : public CharFile {
public:
  VarrecordFile(const KivString& path, bool create, bool removeOnClose);

  // Appends at the end; before the end rewrites the record in place when
  // the text fits its capacity. Either way the position ends after the record.
  void writeContents(const KivString& text);
  // The current record's content; the position ends after the record.
  KivString readContents();
  void writeSize(unsigned long n);
  unsigned long readSize();

private:
  unsigned long checkedRecordCapacity(unsigned long start);
};

// The whole file at path: null for a null or empty path; throws KivError
// 4674 when the file cannot be opened or read. (KivString::readBytes of a path.)
KivString kivReadBytes(const KivString& path);
// Writes bytes to a new temporary file ("tmp" and six unique characters in
// the temporary directory, mode 0600) and returns its path; throws KivError
// 4674 on failure. (KivString::writeBytes without arguments.)
KivString kivWriteBytes(const KivString& bytes);

#endif
