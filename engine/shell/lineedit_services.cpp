// Time spans as text for the prompt and the Time function.
#include "engine/shell/lineedit_services.h"

#include <cstdio>

char* vk_s_time(char* buffer, long long seconds) {
  if (seconds < 0) seconds = 0;
  std::snprintf(buffer, 48, "%02d:%02d:%02d", static_cast<int>(seconds / 3600),
                static_cast<int>(seconds / 60 % 60), static_cast<int>(seconds % 60));
  return buffer;
}
