// Time spans as text for the prompt and the Time function; the overwrite
// confirmation.
#include "engine/util/lineedit_services.h"

#include <sys/stat.h>  // for stat

#include <cstdio>

#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/vars/vkvars.h"
#include "engine/util/filehelp.h"  // for dateofFile

char* vk_s_time(char* buffer, long long seconds) {
  if (seconds < 0) seconds = 0;
  std::snprintf(buffer, 48, "%02d:%02d:%02d", static_cast<int>(seconds / 3600),
                static_cast<int>(seconds / 60 % 60), static_cast<int>(seconds % 60));
  return buffer;
}

// ---- overwrite confirmation

namespace {

// Stores the answer in the logical setting l_out.
void storeConfirmAnswer(int yes) {
  int type = WD_UNKNOWN;
  S_VALO* lo = static_cast<S_VALO*>(fnimnaValue("l_out", &type));
  if (lo && type == WD_LOGICAL) lo->value = static_cast<unsigned char>(yes);
}

}  // namespace

int confirmOver(const char* path) {
  int yes = 1;
  struct stat st;
  if (sh && path && settingOn("l_confirm") && sh->keyboardInput && stat(path, &st) == 0)
    yes = vkConfirm(1, " Overwrite existing `%s' (%s)?", path, dateofFile(path));
  storeConfirmAnswer(yes);
  return yes;
}
