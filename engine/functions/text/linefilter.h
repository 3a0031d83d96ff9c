// The line filter of the loaders: the lines of a descriptor that a pattern
// selects, a range of them, joined into one text.
#ifndef VKB_ENGINE_FUNCTIONS_TEXT_LINEFILTER_H
#define VKB_ENGINE_FUNCTIONS_TEXT_LINEFILTER_H

#include <cstdint>

// The lines of fd from its position (it stays open): with a pattern only
// the non-empty lines it matches somewhere are selected; selected lines
// first..last (from 0; last -1: to the end) joined by single line feeds.
// A malloc'd text owned by the caller, its length in *outLength (may be
// null); null only when memory ran out.
char* readBufferFilter(int fd, const char* pattern, int first, int last, int64_t* outLength);

#endif
