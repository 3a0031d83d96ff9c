// The recording error channel of testerrors.h.
#include "tests/engine/util/testerrors.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

std::string gErrors;

int winErrorMessagePopup(const char* format, va_list args) {
  if (std::strcmp(format, "INIT_WROU") == 0) return 1;
  char text[4096];
  std::vsnprintf(text, sizeof text, format, args);
  gErrors += text;
  std::fputs(text, stderr);
  return 1;
}
