// The tether window: five lines of the tether alignment around the
// shell's current residue (match characters, the two sequences, the
// molecule's secondary structure, positions with the feature mask), which
// the display shows while tethers are dragged. The window scrolls by
// half-windows with some slack, so that a cursor moving back and forth at
// a border does not make it jump.
#include <cstdio>
#include <cstring>

#include "engine/objects/model/objtree.h"
#include "engine/sequence/align/mcali.h"
#include "engine/shell/interp/gfstate.h"
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/scratch.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/vars/seqextras.h"
#include "engine/shell/vars/vkvars.h"
#include "engine/util/reshelp.h"  // cons2Char

namespace tzwindow {

enum { LINES = 5, LINE = 100, SHOWN = 99, NUMBERED = 96, LABEL_AT = 80, LABEL_ROOM = 16 };

char window[LINES * LINE];
int previousStart = 0;  // first column of the previous window

// The first column of the window around column k.
int startColumn(int k, int previous) {
  auto atLeast0 = [](int v) { return v < 0 ? 0 : v; };
  const int o0 = atLeast0(k / 50 * 50 - 25);
  if (previous < o0) return atLeast0((k - 10) / 50 * 50 - 25);
  if (previous > o0) return atLeast0((k + 10) / 50 * 50 - 25);
  return previous;
}

char* line(int n) { return window + n * LINE; }

// Writes text into line n from position pos, up to the line's end.
void put(int n, int pos, const char* text) {
  for (; *text && pos < SHOWN; text++, pos++) line(n)[pos] = *text;
}

// Whether b lies further along the template than a.
bool follows(const S_RE* a, const S_RE* b) {
  for (const S_RE* t = a->next; t; t = t->next)
    if (t == b) return true;
  return false;
}

// The step to the next tethered residue after the cursor: "<n d>" under
// the cursor when its partner jumps (n 1: not to the next template
// residue; n > 1: further along the template).
void markStep(S_RE* const* partners, int count, int cursor, int pos) {
  const S_RE* pp = partners[cursor];
  if (!pp) return;
  int n = 1;
  while (cursor + n < count && !partners[cursor + n]) n++;
  if (cursor + n >= count) return;
  const S_RE* qp = partners[cursor + n];
  if ((n == 1 && pp->next != qp) || (n > 1 && follows(pp, qp))) {
    char text[48];
    std::snprintf(text, sizeof text, "<%d %.1f>", n, mcali::refDistance(pp, qp));
    put(4, pos, text);
  }
}

}  // namespace tzwindow

const char* stTzAlignment(int score) {
  using namespace tzwindow;
  S_RE* current = sh && sh->ext ? sh->ext->cursorResidue : nullptr;
  if (!current) return nullptr;
  S_ML* ml = current->ml;
  const int n = mcali::residueCount(ml);
  S_RE** list = static_cast<S_RE**>(banew(2 * sizeof(S_RE*) * static_cast<size_t>(n > 0 ? n : 1)));
  if (!list) return wrer("[673] out of buffer space"), nullptr;
  S_RE** partners = list + n;
  const int count = mcali::seqResidues(ml, list, partners);
  int cursor = -1, tethered = 0;
  S_ML* templ = nullptr;
  for (int k = 0; k < count; k++) {
    if (list[k] == current) cursor = k;
    if (partners[k]) {
      tethered++;
      if (!templ) templ = partners[k]->ml;
    }
  }
  S_VASE *seq = nullptr, *tseq = nullptr;
  S_RE** tmpl = nullptr;
  const char* result = nullptr;
  if (!templ) {
    if (settingOn("l_bug"))
      wrwarn(" Warning> [36] no tethers for a_%s.%s\n  Hint: set tether ms_1 ms_2 ali_\n", ml->ob->name, ml->name);
  } else if (cursor >= 0 && mcali::linkedSequences(ml, templ, &seq, &tseq)) {
    const int nt = mcali::residueCount(templ);
    tmpl = static_cast<S_RE**>(banew(sizeof(S_RE*) * static_cast<size_t>(nt > 0 ? nt : 1)));
    if (!tmpl) wrer("[673] out of buffer space");
  }
  if (tmpl) {
    const int nt = mcali::seqResidues(templ, tmpl, nullptr);
    const int width = tseq->length + seq->length - tethered;
    mcali::TzColumns walk{list, count, tmpl, nt};
    int i = 0, j = 0, k = 0, kCursor = -1;
    bool ok = true;
    for (; walk.next(&i, &j); k++) {
      if (i >= seq->length || j >= tseq->length) {
        wrer("[674] illegal pattern of tethers. Hint: use option 'only' in the 'set tether' command le=%d, i=%d "
             "j=%d k=%d li=%d lj=%d",
             width, i, j, k, seq->length, tseq->length);
        ok = false;
        break;
      }
      if (i == cursor) kCursor = k;
    }
    if (ok && kCursor < 0) {
      wrer("[675] kcursor undefined?");
      ok = false;
    }
    if (ok) {
      const int o = startColumn(kCursor, previousStart);
      std::memset(window, ' ', sizeof window);
      for (int l = 0; l < LINES; l++) line(l)[SHOWN] = '\n';
      window[sizeof window - 1] = 0;
      const char* mask = seq->seex ? seq->seex->ftmask : nullptr;
      const int maskLength = mask ? static_cast<int>(std::strlen(mask)) : 0;
      mcali::TzColumns cols{list, count, tmpl, nt};
      for (k = 0; ok && cols.next(&i, &j) && k < o + SHOWN; k++) {
        if (i >= seq->length || j >= tseq->length) {
          wrer("[676] illegal pattern of tethers");
          ok = false;
        }
        if (!ok || k < o) continue;
        const int pos = k - o;
        const char a = i >= 0 ? seq->se[i] : '-', b = j >= 0 ? tseq->se[j] : '-';
        if (i >= 0 && j >= 0) line(0)[pos] = cons2Char(a, b);
        line(1)[pos] = a;
        line(2)[pos] = b;
        if (i < 0) continue;
        line(3)[pos] = list[i]->ss ? list[i]->ss : ' ';
        if (i % 10 == 0 && pos < NUMBERED) {
          char number[16];
          std::snprintf(number, sizeof number, "%d", i);
          put(4, pos, number);
        }
        if (i < maskLength && mask[i] != '_') line(4)[pos] = mask[i];
      }
      if (ok) {
        line(3)[kCursor - o] = sh->ext->cursorChar;
        markStep(partners, count, cursor, kCursor - o);
        previousStart = o;
        if (score) {
          char label[LABEL_ROOM];
          const double e = aliScore(ml, label);
          std::memcpy(line(4) + LABEL_AT, label, std::strlen(label) + 1);
          if (settingOn("l_bug"))
            wrou(" stTzAlignment> alignment formed i=%d j=%d Score=%.1f Comment=%s\n", walk.i, walk.j, e, label);
        }
        result = window;
      }
    }
  }
  bfree(list);
  return result;
}
