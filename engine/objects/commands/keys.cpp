// The key table of the shell: names and default bindings.
#include "engine/objects/commands/keys.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "engine/shell/interp/vkshell.h"

namespace keys {

// Keys whose action is built in carry a text that begins with "#": a key
// with a text cannot be bound again.
struct S_DEFAULTKEY {
  // The name must be spelled exactly as itBindKey spells it, because the default is placed through
  // findKey; an entry that matches no name is skipped without a message.
  const char* name;
  // The key table points straight at this literal and keyOwned stays out of it, so the text is
  // never passed to free.
  const char* text;
};

const S_DEFAULTKEY kDefaults[] = {
    {"Ctrl-D", "# depth cueing"},
    {"Alt-D", "# depth cueing"},
    {"Ctrl-E", "# change grob/background solid color (next)"},
    {"Alt-E", "# change grob wire color (next)"},
    {"Ctrl-F", "# full screen (=set window full)"},
    {"Alt-F", "# full screen (=set window full)"},
    {"Ctrl-G", "# gui (graphical user interface) "},
    {"Alt-G", "# gui (graphical user interface) "},
    {"Ctrl-L", "# change residueLabelStyle next"},
    {"Alt-L", "# change residueLabelStyle previous"},
    {"Ctrl-U", "# unclip"},
    {"Ctrl-X", "# change grob style"},
};

// The format must take exactly one int, as %d and %c do; a longer result is cut to the size of the
// entry.
void name(int k, const char* format, int v) {
  std::snprintf(sh->keyName[k], sizeof sh->keyName[k], format, v);
}

}  // namespace keys

void itBindKey() {
  using namespace keys;
  for (int k = 0; k < S_VKSHELL_::VK_N_KEYS; k++) {
    sh->keyName[k][0] = 0;
    sh->keyText[k] = "";
  }
  // The six runs cover 0-11, 60-69, 70-95, 96-107, 108-117 and 118-143; Ctrl-D, for example, is
  // 118 + 3 = 121.
  for (int i = 0; i < 12; i++) name(i, "F%d", i + 1);
  for (int i = 0; i < 10; i++) name(60 + i, "Alt-%c", '0' + i);
  for (int i = 0; i < 26; i++) name(70 + i, "Alt-%c", 'A' + i);
  for (int i = 0; i < 12; i++) name(96 + i, "Ctrl-F%d", i + 1);
  for (int i = 0; i < 10; i++) name(108 + i, "Ctrl-%c", '0' + i);
  for (int i = 0; i < 26; i++) name(118 + i, "Ctrl-%c", 'A' + i);
  // This has to follow the naming loops, since findKey searches the names they write.
  for (const S_DEFAULTKEY& d : kDefaults) {
    int k = findKey(d.name);
    if (k >= 0) sh->keyText[k] = d.text;
  }
  sh->pendingKey = nullptr;
}

int bindKeyText(int k, const char* text) {
  char* copy = strdup(text);
  // The old text is freed only after the copy exists, so a failed allocation leaves the previous
  // binding intact.
  if (!copy) return 0;
  std::free(sh->keyOwned[k]);
  sh->keyOwned[k] = copy;
  sh->keyText[k] = copy;
  return 1;
}

void freeBoundKeys() {
  for (int k = 0; k < S_VKSHELL_::VK_N_KEYS; k++) {
    // The visible text is reset before its memory goes, so keyText never points at freed storage;
    // built-in texts are not owned and stay.
    if (sh->keyOwned[k] && sh->keyText[k] == sh->keyOwned[k]) sh->keyText[k] = "";
    std::free(sh->keyOwned[k]);
    sh->keyOwned[k] = nullptr;
  }
}

int findKey(const char* name) {
  if (!name || !name[0]) return -1;
  for (int k = 0; k < S_VKSHELL_::VK_N_KEYS; k++)
    if (std::strcmp(sh->keyName[k], name) == 0) return k;
  return -1;
}
