// Progress lines: rdots writes its title and marks to the shell's message
// stream while l_info is on and reports interrupt requests; cdots writes
// through wrou and counts the steps left in the shell record. The state of
// both lines is process-wide and not nested.
#include "engine/util/rdots.h"

#include <cmath>    // for floor
#include <cstdio>   // for fprintf, fputc, fflush
#include <cstring>  // for strlen
#include <ctime>    // for clock

#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/pagebudget.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/vars/vkvars.h"

int vxWaitForGUI = 0;

namespace {

// Columns a progress line fills, counted from the start of the line.
const int kLineWidth = 65;
const char kInfoPrefix[] = " Info> ";

struct RdotsLine {
  double start = 0;       // processor seconds at the title
  int printed = 0;        // marks so far
  double unitPrice = 0;   // marks per step
  int room = 0;           // marks that fit after the title
  bool marksOff = false;  // title given with n = -2
};
RdotsLine line;

struct CdotsLine {
  int titleLength = 0;
  double stepsPerMark = 1;
  char mark = '.';
};
CdotsLine counted;

FILE* messageStream() { return sh->fper ? sh->fper : stderr; }
FILE* outputStream() { return sh->fpou ? sh->fpou : stdout; }

bool infoOn() {
  int type = 0;
  void* r = fnimnaValue("l_info", &type);
  return type == WD_LOGICAL ? static_cast<S_VALO*>(r)->value != 0 : true;
}

bool showCommandTimes() {
  int type = 0;
  S_VAPREF* p = static_cast<S_VAPREF*>(fnimnaValue("TOOLS.showCommandTimes", &type));
  if (type != WD_PREFERENCE || p->current < 0 || p->current >= p->nItems ||
      p->current >= PREF_MAX_ITEMS || !p->items[p->current])
    return false;
  return std::strcmp(p->items[p->current], "on") == 0;
}

double processorSeconds() { return static_cast<double>(std::clock()) / 1000000.0; }

void flushIfTerminal(FILE* stream) {
  if (sh->isTerminal) std::fflush(stream);
}

void rdotsTitle(const char* text, int n) {
  // The output printed so far goes out first: where both channels end in
  // one pipe or file (vkb s.vek 2>&1 | tee log), the progress line would
  // otherwise overtake the buffered lines printed before it.
  if (messageStream() != outputStream()) std::fflush(outputStream());
  std::fprintf(messageStream(), "%s%s ", kInfoPrefix, text);
  line.printed = 0;
  int used = static_cast<int>(std::strlen(kInfoPrefix) + std::strlen(text));
  line.room = kLineWidth - used;
  line.unitPrice = n > 0 ? static_cast<double>(kLineWidth - used) / n : 0;
}

void rdotsStep(const char* text, int n) {
  if (line.marksOff) return;
  // A step beyond the total never draws past the end of the line.
  double t = n * line.unitPrice;
  int target = t >= line.room ? line.room : t > 0 ? static_cast<int>(t) : 0;
  FILE* out = messageStream();
  for (char mark = *text ? *text : '.'; line.printed < target; mark = '.') {
    std::fputc(mark, out);
    ++line.printed;
  }
}

}  // namespace

int rdots(const char* text, int n) {
  if (!sh) return 0;
  int result = (sh->userInterrupt || sh->quitRequest || pageOutOfTime()) ? 1 : 0;
  bool info = infoOn();
  if (n == -1) {
    sh->userInterrupt = 0;
    if (info) {
      if (showCommandTimes())
        std::fprintf(outputStream(), "(%.2f s)", processorSeconds() - line.start);
      done(text);
      return result;
    }
  }
  bool title = std::strlen(text) >= 2;
  if (title) {
    line.start = processorSeconds();
    line.marksOff = n == -2;
    if (n == -2) n = 50;
  } else {
    vxWaitForGUI = 1;
  }
  if (!info) return result;
  if (title)
    rdotsTitle(text, n);
  else
    rdotsStep(text, n);
  flushIfTerminal(messageStream());
  return result;
}

void done(const char* text) {
  wrou("%s", text);
  if (!sh) return;
  std::fflush(outputStream());
  sh->userInterrupt = 0;
}

void cdots(const char* text, int n) {
  if (!sh) return;
  int length = static_cast<int>(std::strlen(text));
  if (length >= 2) {
    sh->nrdots = sh->nrdotsleft = n;
    counted.titleLength = length;
    int width = kLineWidth - length > 0 ? kLineWidth - length : 1;
    double perMark = static_cast<double>(n) / width;
    counted.stepsPerMark = perMark > 1 ? perMark : 1;
    if (text[0] == '[') {
      wrou("%s [", text + 1);
      for (int i = 0; i < kLineWidth - length; ++i) wrou(" ");
      wrou("]");
      for (int i = 0; i < kLineWidth + 1 - length; ++i) wrou("\b");
    } else {
      wrou("%s ", text);
    }
    flushIfTerminal(outputStream());
    counted.mark = '.';
    return;
  }
  --sh->nrdotsleft;
  if (text[0] && text[0] != '.') counted.mark = text[0];
  double left = sh->nrdotsleft;
  double perMark = counted.stepsPerMark;
  if (sh->nrdotsleft >= 0 && left - perMark * std::floor(left / perMark) < 1) {
    wrou("%c", counted.mark);
    counted.mark = '.';
    flushIfTerminal(outputStream());
  }
}
