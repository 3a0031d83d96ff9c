// The largest block requested from operator new since the last reset, for
// the tests that a reader sizes nothing from a stored count before the
// bytes behind it are known to be there. allocwatch.cpp replaces the
// global operator new of the sequence test program to record it; blocks of
// plain elements come from malloc and are not seen.
#ifndef VKB_TESTS_ENGINE_SEQUENCE_ALIGN_ALLOCWATCH_H
#define VKB_TESTS_ENGINE_SEQUENCE_ALIGN_ALLOCWATCH_H

#include <cstddef>

namespace allocwatch {

void reset();
size_t largest();

}  // namespace allocwatch

#endif
