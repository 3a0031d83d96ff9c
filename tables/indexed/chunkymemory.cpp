// ChunkyMemory: equal-sized chunks kept in a temporary file. Writes go out
// in buffer-sized blocks; reads come in by chunk number or in runs of a
// buffer. File positions are 64-bit, so stores beyond 2 GiB read the right
// chunks.
#include "tables/indexed/chunkymemory.h"

#include <sys/types.h>  // for off_t

#include <cstring>  // for memcpy

#include "base/io/kivdir.h"

ChunkyMemory::ChunkyMemory()
    : readFile(nullptr), writeFile(nullptr), cursor(0), bufferSize(0), chunkSize(1) {}

ChunkyMemory::~ChunkyMemory() {
  if (readFile) fclose(readFile);
  if (writeFile) fclose(writeFile);
  if (!fileName.isNull()) KivDir::deleteFile(fileName.c_str());
}

bool ChunkyMemory::setSizes(int chunk, int size) {
  if (chunk <= 0 || size <= chunk || size % chunk != 0) return false;
  chunkSize = chunk;
  bufferSize = size;
  buffer.resize(size);
  buffer.resize(0);
  cursor = 0;
  return true;
}

// A store begun again gives up its previous file rather than leaving it
// behind in the temporary directory.
bool ChunkyMemory::writeBegin() {
  cursor = 0;
  KivString name = KivDir::tempFileName(KivString("tmp"), KivString(), false);
  if (name.isNull()) return false;
  if (writeFile) fclose(writeFile);
  writeFile = nullptr;
  if (readFile) fclose(readFile);
  readFile = nullptr;
  if (!fileName.isNull()) KivDir::deleteFile(fileName.c_str());
  fileName = name;
  buffer.resize(0);
  writeFile = fopen(fileName.c_str(), "wb");
  return writeFile != nullptr;
}

namespace chunkymemory {

// Writes and empties what the buffer holds; false on a short write.
bool flush(FILE* f, KivString& buffer) {
  const size_t n = static_cast<size_t>(buffer.length());
  const bool ok = n == 0 || fwrite(buffer.data(), 1, n, f) == n;
  buffer.resize(0);
  return ok;
}

}  // namespace chunkymemory

bool ChunkyMemory::writeChunks(int count, const unsigned char* bytes) {
  if (!writeFile || count < 0 || (count > 0 && !bytes)) return false;
  const long long n = static_cast<long long>(count) * chunkSize;
  if (n > bufferSize) {
    if (!chunkymemory::flush(writeFile, buffer)) return false;
    return fwrite(bytes, 1, static_cast<size_t>(n), writeFile) == static_cast<size_t>(n);
  }
  if (buffer.length() + n > bufferSize && !chunkymemory::flush(writeFile, buffer)) return false;
  const int have = buffer.length();
  buffer.resize(have + static_cast<int>(n));
  if (n > 0) memcpy(buffer.chars() + have, bytes, static_cast<size_t>(n));
  return true;
}

bool ChunkyMemory::writeEnd() {
  if (!writeFile) return false;
  bool ok = chunkymemory::flush(writeFile, buffer);
  ok = fclose(writeFile) == 0 && ok;
  writeFile = nullptr;
  return ok;
}

bool ChunkyMemory::readBegin() {
  if (fileName.isNull()) return false;
  if (readFile) fclose(readFile);
  readFile = fopen(fileName.c_str(), "rb");
  return readFile != nullptr;
}

// Requests beyond one buffer are refused: the buffer keeps its size.
bool ChunkyMemory::readChunks(int count, const int* indices) {
  if (!readFile || count < 0 || (count > 0 && !indices) || count > bufferSize / chunkSize)
    return false;
  buffer.resize(count * chunkSize);
  cursor = 0;
  for (int j = 0; j < count; ++j) {
    const off_t at = static_cast<off_t>(indices[j]) * chunkSize;
    if (indices[j] < 0 || fseeko(readFile, at, SEEK_SET) ||
        fread(buffer.chars() + j * chunkSize, 1, static_cast<size_t>(chunkSize), readFile) !=
            static_cast<size_t>(chunkSize)) {
      // Nothing of a failed request is handed out afterwards.
      buffer.resize(0);
      return false;
    }
  }
  return true;
}

bool ChunkyMemory::readFrom(int index, int count) {
  if (!readFile || index < 0 || count < -1) return false;
  const long long want = count == -1 ? bufferSize : static_cast<long long>(count) * chunkSize;
  const int n = static_cast<int>(want < bufferSize ? want : bufferSize);
  cursor = 0;
  buffer.resize(0);
  if (fseeko(readFile, static_cast<off_t>(index) * chunkSize, SEEK_SET)) return false;
  buffer.resize(n);
  const size_t got = n > 0 ? fread(buffer.chars(), 1, static_cast<size_t>(n), readFile) : 0;
  buffer.resize(static_cast<int>(got));
  return got > 0;
}

const void* ChunkyMemory::readNextChunk() {
  if (!readFile) return nullptr;
  if (buffer.length() - cursor < chunkSize) {
    buffer.resize(bufferSize);
    const size_t got = fread(buffer.chars(), 1, static_cast<size_t>(bufferSize), readFile);
    buffer.resize(static_cast<int>(got));
    cursor = 0;
  }
  if (buffer.length() - cursor < chunkSize) return nullptr;
  const char* p = buffer.data() + cursor;
  cursor += chunkSize;
  return p;
}

const void* ChunkyMemory::readChunk(int index) {
  if (!readFrom(index, 1)) return nullptr;
  return readNextChunk();
}

bool ChunkyMemory::readEnd() {
  if (!readFile) return false;
  fclose(readFile);
  readFile = nullptr;
  return true;
}
