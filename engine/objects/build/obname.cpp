// obNaConfirm: the name of a new object against the existing ones, asked
// for on the console when l_confirm is on.
#include "engine/objects/build/obname.h"

#include <unistd.h>  // for isatty

#include <cctype>
#include <cstdio>
#include <cstring>

#include "engine/objects/model/objtree.h"
#include "engine/shell/interp/cmwords.h"  // for KF_simple
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/pagegate.h"
#include "engine/shell/interp/vkshell.h"

namespace obname {

S_OB* named(const char* name) {
  for (S_OB* ob = sh->firstObject; ob; ob = ob->next)
    if (!std::strcmp(ob->name, name)) return ob;
  return nullptr;
}

// Only a console user is asked: never a page's script nor the plug-in.
bool mayPrompt() { return !sh->embedded && !pageInput() && isatty(0); }

// The typed answer cut at an illegal character or after 63 characters.
void takeAnswer(const char* answer, char* name) {
  int n = 0;
  for (; answer[n]; n++) {
    unsigned char c = static_cast<unsigned char>(answer[n]);
    if (n == 64) {
      wrer("[828] name truncated to %d characters (max.allowed)", 63);
      n = 63;
      break;
    }
    if (!std::isalnum(c) && c != '_') {
      wrer("[829] illegal character \"%c\", name truncated", c);
      break;
    }
  }
  if (n > 63) n = 63;
  std::memcpy(name, answer, static_cast<size_t>(n));
  name[n] = 0;
}

}  // namespace obname

const char* obNaConfirm(int deleteOld, const char* name) {
  static char out[64];
  std::snprintf(out, sizeof out, "%s", name ? name : "");
  if (!sh || !obname::named(out)) return out;
  if (settingOn("l_confirm") && obname::mayPrompt()) {
    for (;;) {
      std::fputc('\a', stderr);
      askString_g(out, " Object `%s' already exist. Edit the name, or <Enter> to overwrite, or q<Enter> to abort: ", out);
      const char* answer = sh->wkinst ? sh->wkinst : "";
      if (!std::strcmp(answer, "q")) {
        wrou(" Aborted at your request\n");
        return nullptr;
      }
      char typed[64];
      obname::takeAnswer(answer, typed);
      if (!typed[0] || !std::strcmp(typed, out)) break;
      std::snprintf(out, sizeof out, "%s", typed);
      if (!obname::named(out)) break;
    }
    if (settingOn("l_bug")) wrou(" obNaConfirm> confirmed name = \"%s\"\n", out);
  }
  if (S_OB* old = obname::named(out)) {
    if (deleteOld) {
      dtObject(old, KF_simple);
    } else {
      old->name[0] = 0;
    }
  }
  return out;
}
