// Binary streams: OBinStream appends scalars, raw bytes, packed lengths and
// length-prefixed texts to a growing KivString; IBinStream reads them back
// from a byte range in memory it does not own, never past its end.
#ifndef VKB_BASE_IO_UBINSTREAM_H
#define VKB_BASE_IO_UBINSTREAM_H

#include <cstdint>  // for int64_t

#include "base/values/kivstring.h"

// Output stream: the string itself holds the bytes written so far, and its
// length is the offset of the next write. Callers copy it as a KivString.
class OBinStream : public KivString {
public:
  OBinStream();
  ~OBinStream();

  bool write1(unsigned char v);
  bool write1(signed char v);
  bool write(unsigned char v);
  bool write(signed char v);
  bool write(bool v);

  bool write2(unsigned short v);
  bool write2(short v);
  bool write(unsigned short v);
  bool write(short v);
  bool write2BE(short v);

  bool write4(int v);
  bool write4(unsigned int v);
  bool write(int v);
  bool write(unsigned int v);
  bool write4(float v);
  bool write4BE(int v);
  bool write4BE(unsigned int v);
  bool write4BE(float v);

  bool write(long v);           // low 32 bits, little-endian
  bool write(unsigned long v);  // low 32 bits, little-endian
  bool write8(long v);
  bool write8(unsigned long v);
  bool write8(double v);
  bool write8BE(long v);
  bool write8BE(double v);

  bool writeBytes(int n, const char* p);
  bool writePackedLength(int n);
  bool writePackedNull();
  bool writeStringVek(const KivString& s);
  bool writeCStringVek(const char* s);

  // Overwrite already written bytes at offset, length unchanged.
  bool modify1(long offset, unsigned char v);
  bool modify2(long offset, unsigned short v);
  bool modify4(long offset, unsigned int v);
  bool modify8(long offset, unsigned long v);
  bool modify4BE(long offset, unsigned int v);

  bool owns;  // clear: the byte buffer is left to whoever holds it at destruction
  static char buff_[16];

private:
  bool appendScratch(int width);
  bool modifyScratch(long offset, int width);
};

// Input stream over [first, first + size). A failed read still moves the
// position on, so every later read fails too.
class IBinStream {
public:
  explicit IBinStream(const KivString& s);
  IBinStream(const char* p, int64_t n);

  int64_t position() const { return next - first; }
  int64_t bytesLeft() const {
    int64_t left = size - position();
    return left > 0 ? left : 0;
  }
  bool skip(int64_t n);

  bool read1(unsigned char& v);
  bool read1(signed char& v);
  bool read(unsigned char& v);
  bool read(signed char& v);
  bool read(bool& v);

  bool read2(unsigned short& v);
  bool read2(short& v);
  bool read(unsigned short& v);
  bool read(short& v);

  bool read4(int& v);
  bool read4(unsigned int& v);
  bool read(int& v);
  bool read(unsigned int& v);
  bool read4(float& v);

  bool read(long& v);           // 4 bytes sign-extended
  bool read(unsigned long& v);  // 4 bytes zero-extended
  bool read8(long& v);
  bool read8(unsigned long& v);
  bool read8(double& v);

  bool read4BE(int& v);
  bool read4BE(unsigned int& v);
  bool read3MoreBE(unsigned int& v);
  bool readPackedLength(int& n, bool* isNull = nullptr);
  long sgetn(char* p, long n);

  const char* first;
  const char* next;
  int64_t size;

private:
  const char* take(int width);
};

#endif
