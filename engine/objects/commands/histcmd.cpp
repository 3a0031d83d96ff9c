// The history command: the command lines entered before it, from the end of
// the start-up script, the last n lines or all of them.
#include "engine/objects/commands/keycmds.h"

#include <cstring>

#include "engine/shell/interp/cmwords.h"
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/interp/vocabulary.h"

namespace histcmd {

// Loop ends that a script repeats legitimately: listed every time.
bool keepsRepeats(const char* text) {
  return std::strcmp(text, "endfor") == 0 || std::strcmp(text, "endif") == 0 ||
         std::strcmp(text, "endwhile") == 0;
}

// The entry after the start-up marker, or the oldest entry without one.
S_HISTORY* afterStartup() {
  for (S_HISTORY* h = sh->historyFirst; h && h != sh->historyCurrent; h = h->next)
    if (h->text && std::strstr(h->text, "...VEK startup")) return h->next;
  return sh->historyFirst;
}

// The entry n entries before the current one, or the oldest one.
S_HISTORY* lastLines(int n) {
  S_HISTORY* h = sh->historyCurrent;
  for (int i = 0; i < n && h && h->prev; i++) h = h->prev;
  return h;
}

// Whether h repeats the next entry's text (the current entry excepted).
bool repeatsNext(const S_HISTORY* h) {
  const S_HISTORY* next = h->next;
  if (!next || next == sh->historyCurrent || !h->text || !next->text) return false;
  return std::strcmp(h->text, next->text) == 0 && !keepsRepeats(h->text);
}

}  // namespace histcmd

int vkHistory() {
  sh->pageRequest = 1;
  int all = gecmop(cm_all);
  int number = gecmop(cm_number);
  int unique = gecmop(cm_unique);
  int full = gecmop(cm_full);
  bool dropRepeats = unique || !full;
  int n = gecmii(0);
  S_HISTORY* start;
  if (n < 0) return wrer("[944] wrong syntax. Usage: history [ i_NofLines | all ]");
  if (n > 0) {
    start = histcmd::lastLines(n);
  } else if (all) {
    if (gecmar(-1)) return wrer("[945] wrong syntax. Usage: history [ i_NofLines | all ]");
    start = sh->historyFirst;
  } else {
    start = histcmd::afterStartup();
  }
  for (S_HISTORY* h = start; h && h != sh->historyCurrent; h = h->next) {
    if (dropRepeats && histcmd::repeatsNext(h)) continue;
    const char* text = h->text ? h->text : "";
    if (number) {
      if (wrou("%-4d %2d: %s\n", h->number, h->depth, text)) break;
    } else if (full || h->keyboard) {
      if (wrou(" %s\n", text)) break;
    }
  }
  return 1;
}
