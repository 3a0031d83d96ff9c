// The sequence writers of the show command: FASTA with its ">" (secondary
// structure), ">>" (site marks) and ">#" (accessibility digits) rows, the
// SwissProt entry with its DE, DR and FT lines, the sites as FT lines or a
// numbered list, alignments ("#>ali" or a group as FASTA records) and the
// profile columns.
#include "engine/io/write/showseq.h"

#include <unistd.h>

#include <cfloat>
#include <cstdio>
#include <cstring>
#include <string>

#include "engine/objects/model/objtree.h"
#include "engine/projectfile/seqlines.h"
#include "engine/shell/interp/cmwords.h"
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/scratch.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/interp/vocabulary.h"
#include "engine/shell/vars/seqextras.h"
#include "engine/shell/vars/vkvars.h"
#include "engine/util/lineedit.h"

namespace showseq {

// A word of the show command: given (taken out by the class words) or
// still in the command.
bool commandWord(int code) { return sh->keywordGiven[code] || fncmop(code); }

// A text of exactly n characters, else null.
const char* rowOf(const char* text, int n) {
  return text && static_cast<int>(std::strlen(text)) == n ? text : nullptr;
}

const S_SEEX* extras(const S_VASE* s) { return s->seex; }

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// Where the next piece of a wrapped text starts: the last white space
// among positions 2 to most + 1 (1-based) ends the piece; none: most
// characters.
size_t cutAt(const std::string& rest, size_t most) {
  for (size_t i = most; i >= 1; i--)
    if (i < rest.size() && isBlank(rest[i])) return i;
  return most;
}

// DE lines of at most 72 characters.
void descriptionLines(const char* de) {
  std::string rest = de;
  while (rest.size() > 72) {
    size_t cut = cutAt(rest, 72);
    wrou("DE   %s\n", rest.substr(0, cut).c_str());
    rest = rest.substr(cut < rest.size() && isBlank(rest[cut]) ? cut + 1 : cut);
  }
  wrou("DE   %s\n", rest.c_str());
}

// The pieces of an FT text of at most 41 characters: cut at the last white
// space among positions 2 to 42, blanks skipped before the next piece;
// without one 41 characters, but a run of hyphens reaching the 41st
// character starts the next piece.
std::string nextFtPiece(std::string& rest) {
  if (rest.size() <= 41) {
    std::string piece = rest;
    rest.clear();
    return piece;
  }
  size_t cut = 0;
  for (size_t i = 41; i >= 1; i--)
    if (isBlank(rest[i])) {
      cut = i;
      break;
    }
  std::string piece;
  if (cut) {
    piece = rest.substr(0, cut);
    size_t next = cut;
    while (next < rest.size() && isBlank(rest[next])) next++;
    rest = rest.substr(next);
    return piece;
  }
  cut = 41;
  if (rest[40] == '-') {
    size_t start = 40;
    while (start > 0 && rest[start - 1] == '-') start--;
    if (start > 1) cut = start;
  }
  piece = rest.substr(0, cut);
  rest = rest.substr(cut);
  return piece;
}

// The 14-character position field " %6d %6d". The site records keep no
// uncertain ends, so no "<" or ">" is set.
std::string positions(int start, int end) {
  char field[32];
  std::snprintf(field, sizeof field, " %6d %6d", start, end);
  return field;
}

void siteLine(const S_SWFT* f, int number, int list, int start, int end) {
  std::string at = positions(start, end);
  const char* text = f->de && f->de[0] ? f->de : nullptr;
  if (list) {
    if (text) wrou("%3d FT   %-8s%14s       %s\n", number, f->key, at.c_str(), text);
    else wrou("%3d FT   %-8s%14s\n", number, f->key, at.c_str());
    return;
  }
  if (!text) {
    wrou("FT   %-8s%14s\n", f->key, at.c_str());
    return;
  }
  std::string rest = text;
  wrou("FT   %-8s%14s       %s\n", f->key, at.c_str(), nextFtPiece(rest).c_str());
  while (!rest.empty()) wrou("FT                                %s\n", nextFtPiece(rest).c_str());
}

// FT lines from the secondary-structure string: one per run of a letter
// other than "_".
void structureLines(const char* ss) {
  int n = static_cast<int>(std::strlen(ss));
  for (int i = 0; i < n;) {
    int j = i;
    while (j + 1 < n && ss[j + 1] == ss[i]) j++;
    char c = ss[i];
    if (c != '_') {
      const char* key = std::strchr("GHI", c) ? "HELIX" : c == '.' ? "TURN" : "STRAND";
      wrou("FT   %-8s  %5d  %5d\n", key, i + 1, j + 1);
    }
    i = j + 1;
  }
}

bool interactive() {
  FILE* out = sh->fpou ? sh->fpou : stdout;
  return isatty(fileno(out)) != 0;
}

float cell(const S_VAPF* p, int row, int slot) {
  return p->mx[row][slot];
}

}  // namespace showseq

using namespace showseq;

char* translateAccessibility(const char* text) {
  size_t n = text ? std::strlen(text) : 0;
  char* out = bsnew(n);
  if (!out) return nullptr;
  for (size_t i = 0; i < n; i++) {
    int digit = static_cast<int>((static_cast<unsigned char>(text[i]) - 33) / 93.99 * 10);
    if (digit < 0) digit = 0;
    if (digit > 9) digit = 9;
    out[i] = static_cast<char>('0' + digit);
  }
  out[n] = 0;
  return out;
}

int shSequence(const S_VASE* s) {
  if (!s) return 1;
  if (commandWord(cm_swiss)) return shSeqSwiss(s);
  if (s->de) wrou(">%s %s\n", s->name, s->de);
  else wrou(">%s\n", s->name);
  int line = static_cast<int>(settingInteger("sequenceLine", 60));
  if (line <= 15) line = fnwwsz() - 15;
  int group = static_cast<int>(settingInteger("sequenceBlock", 10));
  if (group <= 0) group = line;
  int numbers = commandWord(cm_number);
  int n = s->length;
  wrfmse(s->se, n, line, group, numbers, 0);
  const S_SEEX* x = extras(s);
  if (!x) return 1;
  if (settingOn("l_showSstructure") && rowOf(x->ss, n)) {
    wrou(">\n");
    wrfmse(x->ss, n, line, group, numbers, 0);
  }
  if (settingOn("l_showSites") && rowOf(x->ftmask, n)) {
    wrou(">>\n");
    wrfmse(x->ftmask, n, line, group, numbers, 0);
  }
  if (settingOn("l_showAccessibility") && rowOf(x->ac, n)) {
    wrou(">#\n");
    if (const char* digits = translateAccessibility(x->ac)) wrfmse(digits, n, line, group, numbers, 0);
  }
  return 1;
}

int shSiteSwiss(const S_VASE* s, int list) {
  const S_SWFT* first = s && s->seex ? s->seex->sites : nullptr;
  if (!first) return 0;
  if (list) wrou("----------- sites for %s --------------\n", s->name);
  int found = 0, number = 1;
  for (const S_SWFT* f = first; f; f = f->next, number++) {
    if (f->ftclass == 0) found = 1;
    int c = sitePoints(f);
    if (c == 0) {
      siteLine(f, number, list, f->from, f->to);
      continue;
    }
    const int at[4] = {f->from, f->to, f->pos3, f->pos4};
    for (int i = 0; i < c; i++) {
      if (i < 4) siteLine(f, number, list, at[i], at[i]);
      else siteLine(f, number, list, f->from, f->to);
    }
  }
  return found;
}

int shSeqSwiss(const S_VASE* s) {
  if (!s) return 1;
  wrou("ID   %s\n", s->name);
  if (s->de && s->de[0]) descriptionLines(s->de);
  const S_SEEX* x = extras(s);
  if (x && x->text2 && x->xref == 1) {
    const char* p = x->text2;
    while (const char* end = std::strchr(p, '\n')) {
      wrou("DR   %.*s\n", static_cast<int>(end - p), p);
      p = end + 1;
    }
  }
  int n = s->length;
  if (!shSiteSwiss(s, 0) && x && rowOf(x->ss, n)) structureLines(x->ss);
  wrou("SQ   SEQUENCE %5d AA;", n);
  for (int i = 0; i < n && s->se && s->se[i]; i++) {
    if (i % 60 == 0) wrou("\n     %c", s->se[i]);
    else if (i % 10 == 0) wrou(" %c", s->se[i]);
    else wrou("%c", s->se[i]);
  }
  wrou("\n//\n");
  return 1;
}

int shAlignment(const S_VAAL* a, int mode) {
  if (!a) return 1;
  if (a->length > 1 || (a->setting & 4)) {
    int block = 0, chunk = 0;
    if (!interactive()) {
      block = static_cast<int>(settingInteger("sequenceLine", 60));
      chunk = static_cast<int>(settingInteger("sequenceBlock", 10));
    }
    wrfmal(a, block, chunk, mode);
    return 1;
  }
  if (settingOn("l_warn")) {
    if (a->nseq <= 2)
      wrwarn(" Warning> [327] %s is not an alignment, it is a group of sequences. Use function Align()\n",
             a->name);
    else
      wrwarn(" Warning> [326] %s is not an alignment, it is a group of sequences. Use align %s\n",
             a->name, a->name);
  }
  for (int k = 0; k < a->nseq && a->se; k++) {
    const S_VASE* s = a->se[k];
    if (s && s->se && s->se[0]) wrou(">%s %s\n%s\n", s->name, s->de ? s->de : "", s->se);
  }
  return 1;
}

int shProfile(const S_VAPF* p) {
  if (!p) return 1;
  sh->pageRequest = 1;
  int n = p->mx ? p->length : 0;
  wrou(" (Peptide) PROFILE OF %s Length: %d\n\n", p->name, p->length);
  wrou("Buried Group Weighting =   1.0\n");
  wrou("Gap Penalties for Coil Regions = 100\n");
  wrou("Coil Region Weighting =   1.0\n\n");
  wrou("Cons");
  for (int k = 0; k < 27; k++)
    if (sh->aaLetters[k]) wrou("  %c  ", 'A' + k);
  wrou("Gap  Len ..\n");
  for (int row = 0; row < n && !sh->pagerStop; row++) {
    int best = -1;
    float most = -FLT_MAX;
    for (int k = 0; k < 27; k++)
      if (sh->aaLetters[k] && cell(p, row, k) > most) most = cell(p, row, k), best = k;
    if (row % 10 == 0) wrou("! %d\n", row);
    wrou(" %c", best < 0 ? 'A' : 'A' + best);
    for (int k = 0; k < 27; k++) {
      if (!sh->aaLetters[k]) continue;
      double v = cell(p, row, k) * 100.0;
      if (k == best) wrou("\033[7m%5.0f\033[m", v);
      else wrou("%5.0f", v);
    }
    wrou("%5.0f%5.0f\n", cell(p, row, 27) * 100.0, cell(p, row, 28) * 100.0);
  }
  wrou(" *");
  for (int k = 0; k < 27; k++)
    if (sh->aaLetters[k]) wrou("%5.0f", 0.0);
  wrou("%5.0f%5.0f\n", 0.0, 0.0);
  return 1;
}
