// The bracket swap of HTML text.
#include "engine/io/read/htmlswap.h"

int html_scramble(char* text) {
  if (!text) return 0;
  for (char* p = text; *p; p++) {
    // One switch per character keeps a bracket just written from being swapped back: "<a[1]>"
    // becomes "[a<1>]".
    switch (*p) {
      case '<': *p = '['; break;
      case '>': *p = ']'; break;
      case '[': *p = '<'; break;
      case ']': *p = '>'; break;
      default: break;
    }
  }
  return 1;
}

int html_unscramble(char* text) { return html_scramble(text); }
