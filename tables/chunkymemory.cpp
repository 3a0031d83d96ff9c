// ChunkyMemory: chunks kept in a temporary file behind one buffer.
#include "tables/chunkymemory.h"

ChunkyMemory::ChunkyMemory()
    : readFile(nullptr), writeFile(nullptr), cursor(0), bufferSize(0), chunkSize(1) {}
ChunkyMemory::~ChunkyMemory() {}
bool ChunkyMemory::setSizes(int, int) { return false; }
bool ChunkyMemory::writeBegin() { return false; }
bool ChunkyMemory::writeChunks(int, const unsigned char*) { return false; }
bool ChunkyMemory::writeEnd() { return false; }
bool ChunkyMemory::readBegin() { return false; }
bool ChunkyMemory::readChunks(int, const int*) { return false; }
bool ChunkyMemory::readFrom(int, int) { return false; }
const void* ChunkyMemory::readNextChunk() { return nullptr; }
const void* ChunkyMemory::readChunk(int) { return nullptr; }
bool ChunkyMemory::readEnd() { return false; }
