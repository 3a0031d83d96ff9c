// The conditional information callback and the assertion handler of the
// library classes: texts are arguments of the formats, never formats, so a
// percent sign or a leading "[N]" reaches the channel unchanged.
#include "learn/cluster/vkmessages.h"

#include "base/io/debug_env.h"
#include "base/values/kivstring.h"
#include "engine/functions/science/smalldisplay.h"  // beepMorse
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/nametable.h"  // for settingOn

int wrou_cond_strz(const char* text) {
  if (!settingOn("l_info")) return 1;
  return wrou_info_strz(text);
}

int assert_wrer_strz(const char* text) {
  beepMorse(KivString("ERROR").morseCode());
  return wrer("!!!ASSERTION FAILED %s\n", text ? text : "");
}

namespace vkmessages {
// The base library's error stream hands over a text as an untyped pointer.
void assertionStream(const void* text) { assert_wrer_strz(static_cast<const char*>(text)); }
}  // namespace vkmessages

int export_vekhome_to_kivutils(const char* home) {
  debug_env_SetErrorStream(vkmessages::assertionStream);
  return debug_env_SetExecHome(home);
}
