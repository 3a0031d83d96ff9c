// Byte-order reversing reads and writes on POSIX descriptors: single
// scalars through a small scratch area, whole arrays reversed in place,
// and the two fixed index-entry layouts.
#include "engine/util/byteorder.h"

#include <errno.h>
#include <unistd.h>

#include <algorithm>  // for std::reverse

#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/vkshell.h"

namespace {

// Reads up to n bytes, continuing after short reads and interrupted calls;
// the count read (less than n at the end of the file) or -1 on an error.
long long readFull(int fd, unsigned char* to, long long n) {
  long long got = 0;
  while (got < n) {
    ssize_t r = read(fd, to + got, static_cast<size_t>(n - got));
    if (r < 0 && errno == EINTR) continue;
    if (r < 0) return got > 0 ? got : -1;
    if (r == 0) break;
    got += r;
  }
  return got;
}

// The message pair of a size class: "[first] Interrupted" or
// "[second] could only read ...".
int reportShort(int first, int second, long long got, long long asked) {
  if (sh && sh->userInterrupt) return wrer("[%d] Interrupted", first);
  return wrer("[%d] could only read %lld[of %lld] bytes", second, got, asked);
}

void reverseElements(unsigned char* p, long long nbytes, int size) {
  for (long long i = 0; i + size <= nbytes; i += size) std::reverse(p + i, p + i + size);
}

}  // namespace

int vkrd(int fd, void* to, int size) {
  static unsigned char scratch[8];
  if (size < 1 || size > 8) return 0;
  if (readFull(fd, scratch, size) != size) return 0;
  unsigned char* out = static_cast<unsigned char*>(to);
  for (int i = 0; i < size; i++) out[i] = scratch[size - 1 - i];
  return 1;
}

long vkwr(int fd, const void* from, int size) {
  static unsigned char scratch[8];
  if (size < 1 || size > 8) return -1;
  const unsigned char* in = static_cast<const unsigned char*>(from);
  for (int i = 0; i < size; i++) scratch[i] = in[size - 1 - i];
  return static_cast<long>(write(fd, scratch, size));
}

int vkrdChunk(int fd, void* buffer, int elementSize, long long nbytes) {
  int first, second;
  switch (elementSize) {
    case 0: case 1: first = 1839; second = 1840; break;
    case 2: first = 1841; second = 1842; break;
    case 4: case 8: first = 1843; second = 1844; break;
    case 6: first = 1845; second = 1846; break;
    default: first = 1847; second = 1848; break;
  }
  if (nbytes < 0 || elementSize < 0) return reportShort(first, second, 0, nbytes);
  unsigned char* p = static_cast<unsigned char*>(buffer);
  long long got = readFull(fd, p, nbytes);
  if (got != nbytes) return reportShort(first, second, got, nbytes);
  if (elementSize > 1) reverseElements(p, nbytes, elementSize);
  return 1;
}

namespace {

// Reads a pair of big-endian values of sizes a and b stored one after the
// other.
int readPair(int fd, void* va, int a, void* vb, int b) {
  unsigned char raw[12];
  long long got = readFull(fd, raw, a + b);
  if (got != a + b) return reportShort(1837, 1838, got, a + b);
  unsigned char* pa = static_cast<unsigned char*>(va);
  unsigned char* pb = static_cast<unsigned char*>(vb);
  for (int i = 0; i < a; i++) pa[i] = raw[a - 1 - i];
  for (int i = 0; i < b; i++) pb[i] = raw[a + b - 1 - i];
  return 1;
}

}  // namespace

int vkrdChunk84(int fd, void* value8, void* value4) {
  return readPair(fd, value8, 8, value4, 4);
}

int vkrdChunk42(int fd, void* value4, void* value2) {
  return readPair(fd, value4, 4, value2, 2);
}

long long readAt(int fd, void* to, long long n, long long offset) {
  unsigned char* into = static_cast<unsigned char*>(to);
  long long done = 0;
  while (done < n) {
    ssize_t r = pread(fd, into + done, static_cast<size_t>(n - done), static_cast<off_t>(offset + done));
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) break;
    done += r;
  }
  return done;
}

unsigned long long bigEndian(const unsigned char* p, int n) {
  unsigned long long v = 0;
  for (int k = 0; k < n; k++) v = v << 8 | p[k];
  return v;
}
