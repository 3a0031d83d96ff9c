// Shared by the function handlers: a text made the function word's value as
// a new scratch string, values copied into new scratch arrays, and a pointer
// carried in an argument's integer slot.
#ifndef VKB_ENGINE_FUNCTIONS_OBJECTS_FNRESULT_H
#define VKB_ENGINE_FUNCTIONS_OBJECTS_FNRESULT_H

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

struct S_CMWD;
struct S_VADBAY;
struct S_VAIIAY;
struct S_VAMT;

// The n bytes of text, NUL-terminated, as the word's value; 0 when the
// scratch space is exhausted (after the allocator's message). A null text
// gives the empty string.
int fnStringResult(S_CMWD* w, const char* text, size_t n);
inline int fnStringResult(S_CMWD* w, const char* text) {
  return text ? fnStringResult(w, text, std::strlen(text)) : fnStringResult(w, "", 0);
}

// A new scratch integer (real) array holding the values; null when the
// scratch space is exhausted (after the allocator's message).
S_VAIIAY* fnIntArray(const std::vector<int>& v);
S_VADBAY* fnRealArray(const std::vector<double>& v);

// A new rows x cols scratch matrix made the word's value; null when the
// scratch space is exhausted (after the allocator's message).
S_VAMT* fnMatrixResult(S_CMWD* w, int rows, int cols);

// The record an argument word's integer slot points at.
template <typename T>
T fnSlotPointer(long long v) {
  return reinterpret_cast<T>(static_cast<intptr_t>(v));
}

#endif
