// Sequence lines (wrfmse) and the engine's own alignment text (wrfmal):
// the "#>ali" header, the title, blocks of consensus, member, translation,
// secondary-structure, site and comment rows, the identity statistics and
// the comparison matrix with the gap penalties the alignment was built with.
#include "engine/projectfile/seqlines.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "engine/sequence/align/alitext.h"
#include "engine/functions/objects/dnatrans.h"
#include "engine/functions/objects/pairscore.h"
#include "engine/functions/objects/scorestat.h"
#include "engine/projectfile/sequence_services.h"
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/vars/seqextras.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/vars/vkvars.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/util/lineedit.h"
#include "engine/util/numtext.h"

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

// A rendered row over count columns from from; false after a failure.
bool rowText(const S_VAAL* a, int member, int mode, int from, int count, std::string* out) {
  size_t room = static_cast<size_t>(count) * ((mode & 8) ? 12 : 1) + 1;
  std::string buffer(room, '\0');
  if (!trseal(mode, a, &buffer[0], member, from, count, 0, static_cast<int>(room))) return false;
  buffer.resize(std::strlen(buffer.c_str()));
  *out = buffer;
  return true;
}

// A member's row in chunks of width columns, each chunk rendered on its
// own so that colour escapes never split; number is reported on failure.
void memberChunks(const S_VAAL* a, int member, int mode, int from, int count, int width, int number) {
  int end = from + count < a->length ? from + count : a->length;
  if (end <= from) {
    wrou("\n");
    return;
  }
  for (int at = from; at < end; at += width) {
    int n = at + width < end ? width : end - at;
    std::string text;
    if (!rowText(a, member, mode, at, n, &text)) wrer("[%d] can not read seq. from an alignment", number);
    wrou(at + width < end ? "%s " : "%s\n", text.c_str());
  }
}

const char* ssText(const S_VASE* s) { return s && s->seex ? s->seex->ss : nullptr; }
const char* siteText(const S_VASE* s) { return s && s->seex ? s->seex->ftmask : nullptr; }
bool nucleotide(const S_VASE* s) { return s && s->seex && s->seex->reso == 2; }

// What one alignment text needs beside the alignment: labels, the widths,
// the colour mode, the consensus line and the translated member.
struct AliLayout {
  Labels labels;
  int width;
  int mode;
  std::string consensus;
  bool haveConsensus = false;
  int translated = -1;        // the one nucleotide member, or -1
  std::string protein;        // its reading frame 1
  explicit AliLayout(int h) : labels(h) {}
};

// The translation row over the block: at each codon's first base the
// amino acid of that codon, blanks at the other bases and at gaps.
std::string translationText(const S_VAAL* a, const AliLayout& l, int from, int count) {
  std::string t;
  int end = from + count < a->length ? from + count : a->length;
  for (int col = from; col < end; col++) {
    int i = a->al && a->al[l.translated] ? a->al[l.translated][col] : -1;
    size_t codon = static_cast<size_t>(i / 3);
    t += i >= 0 && i % 3 == 0 && codon < l.protein.size() ? l.protein[codon] : ' ';
  }
  return t;
}

std::string slice(const std::string& text, int from, int count) {
  if (from >= static_cast<int>(text.size())) return "";
  return text.substr(static_cast<size_t>(from), static_cast<size_t>(count));
}

bool allGaps(const S_VAAL* a, int member, int from, int count) {
  for (int col = from; col < from + count && col < a->length; col++)
    if (a->al && a->al[member] && a->al[member][col] >= 0) return false;
  return true;
}

void block(const S_VAAL* a, const AliLayout& l, int from, int count) {
  const Labels& lb = l.labels;
  int width = l.width;
  wrou("\n");
  if (l.haveConsensus) {
    wrou(lb.row.c_str(), "# Consensus");
    chunks(slice(l.consensus, from, count), width);
  }
  bool colour = (l.mode & 8) != 0;
  for (int k = 0; k < a->nseq; k++) {
    const S_VASE* s = a->se[k];
    if (colour && count == width) {
      // The whole block at once: a member with nothing in it is left out.
      if (allGaps(a, k, from, count)) continue;
      std::string text;
      if (!rowText(a, k, l.mode, from, count, &text)) wrer("[2826] can not read seq. from an alignment");
      wrou(lb.row.c_str(), s ? s->name : "");
      wrou("%s\n", text.c_str());
      continue;
    }
    wrou(lb.row.c_str(), s ? s->name : "");
    memberChunks(a, k, colour ? l.mode : 0, from, count, width, 2827);
    if (k == l.translated) {
      wrou(lb.row.c_str(), "###trans###");
      chunks(translationText(a, l, from, count), width);
    }
  }
  if (settingOn("l_showSstructure"))
    for (int k = 0; k < a->nseq; k++) {
      if (!ssText(a->se[k])) continue;
      wrou(lb.ss.c_str(), a->se[k]->name);
      memberChunks(a, k, 1, from, count, width, 2828);
    }
  if (settingOn("l_showSites"))
    for (int k = 0; k < a->nseq; k++) {
      if (!siteText(a->se[k])) continue;
      wrou(lb.site.c_str(), a->se[k]->name);
      memberChunks(a, k, 2, from, count, width, 2829);
    }
  const char* captions[3] = {"# Comment1:", "# Comment2:", "# Comment3:"};
  const char* lines[3] = {a->text1, a->text2, a->text3};
  std::string buffer(static_cast<size_t>(count) + 1, '\0');
  for (int c = 0; c < 3; c++) {
    if (blankText(lines[c])) continue;
    const char* text = tralde(a, &buffer[0], c + 1, from, count);
    if (!text || !text[0]) continue;
    wrou(lb.row.c_str(), captions[c]);
    chunks(text, width);
  }
  const char* mask = tralms(a, &buffer[0], from, count);
  if (mask && !blankText(mask)) {
    wrou(lb.row.c_str(), "# Mask:");
    chunks(mask, width);
  }
}

// The identity statistics after the last block; false when Lmin is 0,
// which also leaves out the matrix line.
bool statistics(S_VAAL* a) {
  bool info = settingOn("l_info");
  if (a->nseq == 2) {
    pairAliScore(a);
    if (a->Lmin == 0) return false;
    if (info) {
      double lmin = a->Lmin;
      double sim = 100 * (a->score + a->gapScore) / lmin;
      wrou("\n# %s %s nID %d Lmin %d ID %.1f %% Score %.2f Sim %.2f Gap %.2f nOverlap %d", a->se[0]->name,
           a->se[1]->name, a->nID, a->Lmin, 100 * a->nID / lmin, a->score, sim < 100 ? sim : 100, a->gapScore,
           a->nOverlap);
    }
    double open = 0, extension = 0;
    int type = 0;
    const S_VADBAY* g = static_cast<const S_VADBAY*>(fnimnaValue("gapFunction", &type));
    if (g && type == WD_RARRAY && g->pt && g->size > 0) open = g->pt[0];
    if (g && type == WD_RARRAY && g->pt && g->size > 1) extension = g->pt[1];
    // No statistics rows are kept yet (fnStat finds none), so no pP.
    fnStat(1, sh->cmmtName, open, extension);
    if (info) wrou("\n");
    return true;
  }
  int lmin = -1;
  for (int k = 0; k < a->nseq; k++) {
    int first = -1, last = -1;
    for (int col = 0; col < a->length; col++) {
      int i = a->al && a->al[k] ? a->al[k][col] : -1;
      if (i < 0) continue;
      if (first < 0) first = i;
      last = i;
    }
    int span = first < 0 ? 1 : last - first + 1;
    if (lmin < 0 || span < lmin) lmin = span;
  }
  a->Lmin = lmin < 0 ? 0 : lmin;
  if (a->Lmin == 0) return false;
  if (info) wrou("\n# nID %d Lmin %d ID %.1f %%\n", a->nID, a->Lmin, 100.0 * a->nID / a->Lmin);
  return true;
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

int wrfmal(const S_VAAL* alignment, int blockWidth, int width, int mode) {
  if (!alignment) return 1;
  // The statistics are the alignment's own counters (nID, Lmin, the
  // pairwise score): writing the text refreshes them.
  S_VAAL* a = const_cast<S_VAAL*>(alignment);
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
  AliLayout l(h);
  l.width = width;
  l.mode = mode & 8;
  int nucleotides = 0;
  for (int k = 0; a->se && k < a->nseq; k++)
    if (nucleotide(a->se[k])) nucleotides++, l.translated = k;
  if (nucleotides == 1) {
    const S_VASE* s = a->se[l.translated];
    l.protein.assign(static_cast<size_t>(s->length / 3) + 1, '\0');
    if (DnaTranslate2(s, &l.protein[0], 0, nullptr)) l.protein.resize(std::strlen(l.protein.c_str()));
    else l.protein.clear();
  } else {
    l.translated = -1;
    if (nucleotides > 1 && nucleotides < a->nseq && settingOn("l_warn"))
      wrwarn(" Warning> [336] %s: can only show nucl./amino alignments with 1 nucl.seq\n", name);
  }
  wrou("\n#>ali %s", name);
  if (!blankText(a->de)) {
    wrou(l.labels.row.c_str(), "\n# Title:");
    wrou(" %s", a->de);
  }
  if (!a->se) return 1;
  if (a->nseq > 0) {
    std::string buffer(static_cast<size_t>(a->length) + 1, '\0');
    l.haveConsensus = trseal(0, a, &buffer[0], -1, 0, a->length + 1, 0, a->length + 1) != nullptr;
    if (l.haveConsensus) l.consensus = buffer.c_str();
    else if (l.translated >= 0) wrer("[2824] can not build consensus from an alignment");
    else wrer("[2825] can not build consensus from an alignment");
  }
  for (int from = 0; from < a->length; from += blockWidth) block(a, l, from, blockWidth);
  if (!statistics(a)) return 1;
  if (a->type[0] && settingOn("l_info")) {
    char open[15], extension[15];
    wrou("#MATGAP %s %s %s\n", a->type, dtoa(open, 15, a->gapOpen), dtoa(extension, 15, a->gapExtension));
  }
  return 1;
}
