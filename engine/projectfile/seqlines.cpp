// Sequence lines (wrfmse) and the engine's own alignment text (wrfmal) in
// its least form: the "#>ali" header, the title, member rows in blocks,
// secondary-structure and site rows and the comment rows. No consensus,
// translation or statistics rows are written yet.
#include "engine/projectfile/seqlines.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "engine/objects/selection_services.h"
#include "engine/shell/messages.h"
#include "engine/shell/nametable.h"
#include "engine/shell/seqextras.h"
#include "engine/shell/vkshell.h"
#include "engine/shell/vkvars.h"
#include "engine/util/lineedit.h"

namespace seqlines {

bool blankText(const char* s) {
  if (!s) return true;
  for (; *s; s++)
    if (*s != ' ' && *s != '\t' && *s != '\n' && *s != '\r') return false;
  return true;
}

// The label formats of one alignment: row, secondary structure, site.
struct Labels {
  std::string row, ss, site;
  explicit Labels(int h) {
    row = "%-" + std::to_string(h) + "s  ";
    ss = "#%-" + std::to_string(h) + "s ";
    site = "##%-" + std::to_string(h) + "s";
  }
};

// A row's text over the block in chunks of width, blank-separated, with
// the line end after the last.
void chunks(const std::string& text, int width) {
  size_t n = text.size();
  if (n == 0) {
    wrou("\n");
    return;
  }
  for (size_t at = 0; at < n; at += static_cast<size_t>(width)) {
    std::string piece = text.substr(at, static_cast<size_t>(width));
    wrou(at + static_cast<size_t>(width) < n ? "%s " : "%s\n", piece.c_str());
  }
}

std::string memberText(const S_VAAL* a, int member, int mode, int from, int count) {
  std::string buffer(static_cast<size_t>(count) + 1, '\0');
  if (!trseal(mode, a, &buffer[0], member, from, count, 0)) return "";
  buffer.resize(std::strlen(buffer.c_str()));
  return buffer;
}

const char* ssText(const S_VASE* s) { return s && s->seex ? s->seex->ss : nullptr; }
const char* siteText(const S_VASE* s) { return s && s->seex ? s->seex->ftmask : nullptr; }

// A comment line's text over the block, or "" when the block lies past it.
std::string commentText(const char* line, int from, int count) {
  int n = line ? static_cast<int>(std::strlen(line)) : 0;
  if (from >= n) return "";
  return std::string(line + from, static_cast<size_t>(count < n - from ? count : n - from));
}

void block(const S_VAAL* a, const Labels& l, int from, int count, int width) {
  wrou("\n");
  for (int k = 0; k < a->nseq; k++) {
    const S_VASE* s = a->se[k];
    wrou(l.row.c_str(), s ? s->name : "");
    chunks(memberText(a, k, 0, from, count), width);
  }
  if (settingOn("l_showSstructure"))
    for (int k = 0; k < a->nseq; k++) {
      if (!ssText(a->se[k])) continue;
      wrou(l.ss.c_str(), a->se[k]->name);
      chunks(memberText(a, k, 1, from, count), width);
    }
  if (settingOn("l_showSites"))
    for (int k = 0; k < a->nseq; k++) {
      if (!siteText(a->se[k])) continue;
      wrou(l.site.c_str(), a->se[k]->name);
      chunks(memberText(a, k, 2, from, count), width);
    }
  const char* captions[3] = {"# Comment1:", "# Comment2:", "# Comment3:"};
  const char* lines[3] = {a->text1, a->text2, a->text3};
  for (int c = 0; c < 3; c++) {
    if (blankText(lines[c])) continue;
    std::string text = commentText(lines[c], from, count);
    if (text.empty()) continue;
    wrou(l.row.c_str(), captions[c]);
    chunks(text, width);
  }
}

}  // namespace seqlines

using namespace seqlines;

void wrfmse(const char* text, int n, int line, int group, int numbers, int star) {
  if (line < 1) line = 60;
  if (group < 1 || group > line) group = line;
  int length = text ? static_cast<int>(std::strlen(text)) : 0;
  if (n > length) n = length;
  if (n < 1) {
    wrou("%s\n", star ? "*" : "");
    return;
  }
  std::string out;
  for (int at = 0; at < n; at += line) {
    out.clear();
    if (numbers) {
      char number[16];
      std::snprintf(number, sizeof number, "%8d  ", at + 1);
      out += number;
    }
    int end = at + line < n ? at + line : n;
    for (int i = at; i < end; i++) {
      if (i > at && (i - at) % group == 0) out += ' ';
      out += text[i];
    }
    if (end == n && star) out += '*';
    wrou("%s\n", out.c_str());
  }
}

int wrfmal(const S_VAAL* a, int blockWidth, int width, int) {
  if (!a) return 1;
  int h = 11;
  for (int k = 0; k < a->nseq; k++) {
    int n = a->se && a->se[k] ? static_cast<int>(std::strlen(a->se[k]->name)) : 0;
    if (n > h) h = n;
  }
  if (h > 99) return wrer("[2822] vek-absurd in wrfmal");
  if (settingOn("l_showSstructure")) h++;
  const char* name = a->name[0] ? a->name : "ali_def";
  if (width < 1) {
    fnwwsz();
    width = sh->termColumns - h - 4;
    if (width <= 0) return wrer("[2823] window is too narrow to show %s", name);
  }
  if (blockWidth < 1) blockWidth = width;
  Labels labels(h);
  wrou("\n#>ali %s", name);
  if (!blankText(a->de)) {
    wrou(labels.row.c_str(), "\n# Title:");
    wrou(" %s", a->de);
  }
  if (!a->se) return 1;
  for (int from = 0; from < a->length; from += blockWidth)
    block(a, labels, from, blockWidth, width);
  return 1;
}
