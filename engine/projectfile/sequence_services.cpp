// Least forms of services of the sequences and alignments subsystem that
// the writers call: header lines and Orig.names as the sequence readers
// would write them, and the comment texts of an alignment. Left out: the
// end-mark restoring of the full header writer (the description is never
// changed here) and the mask line, which the record does not hold.
#include "engine/projectfile/sequence_services.h"

#include <cstring>

#include "engine/shell/messages.h"
#include "engine/shell/nametable.h"
#include "engine/shell/vkvars.h"

namespace sequence_services {

const char kOrigMarker[] = " Orig.name: ";

// The Orig.name and where its marker begins, or false without one.
bool origName(const S_VASE* s, std::string* name, size_t* at) {
  if (!s || !s->de) return false;
  const char* m = std::strstr(s->de, kOrigMarker);
  if (!m) return false;
  const char* p = m + sizeof kOrigMarker - 1;
  while (*p == ' ') p++;
  size_t n = std::strcspn(p, " \t\r\n");
  if (n == 0) return false;
  name->assign(p, n);
  *at = static_cast<size_t>(m - s->de);
  return true;
}

}  // namespace sequence_services

std::string origSeqName(const S_VASE* s) {
  std::string name;
  size_t at = 0;
  if (sequence_services::origName(s, &name, &at)) return name;
  return s ? s->name : "";
}

void seqHeaderParts(const S_VASE* s, std::string* name, std::string* description, bool* has) {
  *name = s->name;
  description->clear();
  *has = s->de != nullptr;
  if (!s->de) return;
  *description = s->de;
  std::string orig;
  size_t at = 0;
  if (settingOn("SEQUENCE.restoreOrigNames") && sequence_services::origName(s, &orig, &at)) {
    *name = orig;
    description->resize(at);
  }
}

void wrsehd(const S_VASE* s) {
  if (!s) return;
  std::string name, description;
  bool has = false;
  seqHeaderParts(s, &name, &description, &has);
  if (has) wrou(">%s %s\n", name.c_str(), description.c_str());
  else wrou(">%s\n", name.c_str());
}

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
