// Least form of the key-binding lookup.
#include "graphics/keymap_services.h"

#include "engine/shell/vkshell.h"

// The whole lookup; what runs the pending command is the command loop's,
// which does not read it yet.
void vkBindKeyExec(int ctrl, int alt, int kind, int key) {
  if (!sh || key < 0) return;
  const int base = kind == 2 ? 12 : kind == 3 ? 22 : 0;
  const int limit = kind == 2 ? 10 : kind == 3 ? 26 : 12;
  if (key >= limit) return;
  const int entry = key + base + (alt ? 48 : 0) + (ctrl ? 96 : 0);
  if (entry >= S_VKSHELL_::VK_N_KEYS) return;
  const char* text = sh->keyText[entry];
  if (text && text[0]) sh->pendingKey = text;
}
