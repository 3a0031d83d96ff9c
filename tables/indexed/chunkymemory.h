// ChunkyMemory: a large array of equal-sized chunks kept in a temporary
// file, appended once through a write buffer and read back by number or in
// runs through a read buffer.
#ifndef VKB_TABLES_INDEXED_CHUNKYMEMORY_H
#define VKB_TABLES_INDEXED_CHUNKYMEMORY_H

#include <cstdio>  // for FILE

#include "base/values/kivstring.h"

class ChunkyMemory {
public:
  ChunkyMemory();
  // Closes both files and deletes the temporary file.
  ~ChunkyMemory();
  ChunkyMemory(const ChunkyMemory&) = delete;
  ChunkyMemory& operator=(const ChunkyMemory&) = delete;

  // 0 < chunkSize < bufferSize, bufferSize a multiple of chunkSize.
  bool setSizes(int chunkSize, int bufferSize);
  bool writeBegin();
  bool writeChunks(int count, const unsigned char* bytes);
  bool writeEnd();
  bool readBegin();
  // The chunks of the given numbers, in that order, into the buffer.
  bool readChunks(int count, const int* indices);
  // count chunks from chunk index (-1: a whole buffer) into the buffer.
  bool readFrom(int index, int count);
  const void* readNextChunk();
  const void* readChunk(int index);
  bool readEnd();

  KivString fileName;
  FILE* readFile;
  FILE* writeFile;
  int cursor;
  int bufferSize;
  int chunkSize;
  KivString buffer;
};

#endif
