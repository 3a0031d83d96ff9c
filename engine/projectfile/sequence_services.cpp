// Least forms of services of the sequences and alignments subsystem that
// the writers call: the comment texts of an alignment. Left out: the mask
// line, which the record does not hold.
#include "engine/projectfile/sequence_services.h"

#include <cstring>

#include "engine/shell/messages.h"
#include "engine/shell/nametable.h"
#include "engine/shell/vkvars.h"

char* tralde(const S_VAAL* a, char* buffer, int line, int start, int n) {
  if (line < 1 || line > 3) return buffer;
  const char* text = !a ? nullptr : line == 1 ? a->text1 : line == 2 ? a->text2 : a->text3;
  if (!text || start < 0 || n < 1) return nullptr;
  int length = static_cast<int>(std::strlen(text));
  if (start >= length) return nullptr;
  int k = n < length - start ? n : length - start;
  std::memcpy(buffer, text + start, static_cast<size_t>(k));
  buffer[k] = 0;
  return buffer;
}

char* tralms(const S_VAAL*, char*, int, int) { return nullptr; }
