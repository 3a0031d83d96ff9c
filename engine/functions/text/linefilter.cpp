// The line filter. Lines end at LF, CR, CR LF or NUL; a line feed joins a
// line to what was taken before it, so empty lines before the first
// non-empty one drop out while empty lines inside remain.
#include "engine/functions/text/linefilter.h"

#include <cstdlib>
#include <cstring>
#include <string>

#include "base/io/kivfd.h"
#include "base/io/kivregex.h"
#include "base/values/kivstring.h"
#include "engine/shell/interp/nametable.h"
#include "engine/util/rdots.h"

char* readBufferFilter(int fd, const char* pattern, int first, int last, int64_t* outLength) {
  KivRegex regex;
  if (pattern) regex = KivRegex(KivString(pattern), 0);
  KivIn in(fd, 0, true);
  const int64_t kStep = 8192;
  bool progress = settingOn("l_info");
  int shown = 0;
  if (progress) rdots("Reading", static_cast<int>(in.size() / kStep) + 1);
  std::string result;
  KivString line;
  for (int number = 0; in.readString(line, false, false, false);) {
    if (progress)
      while (shown < in.currentPos() / kStep) rdots(".", ++shown);
    if (pattern && (line.isEmpty() || !regex.match(line))) continue;
    if (number >= first) {
      if (!result.empty()) result += '\n';
      result.append(line.data(), static_cast<size_t>(line.length()));
    }
    if (last != -1 && number >= last) break;
    number++;
  }
  if (progress) rdots("\n", -1);
  char* text = static_cast<char*>(malloc(result.size() + 1));
  if (!text) return nullptr;
  memcpy(text, result.data(), result.size());
  text[result.size()] = 0;
  if (outLength) *outLength = static_cast<int64_t>(result.size());
  return text;
}
