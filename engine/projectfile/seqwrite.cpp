// The write command's sequence and alignment back-ends: file name, form
// and extension from the command's words, the GCG, PIR, FASTA and
// SWISS-PROT records of sequences, and the MSF, aligned FASTA and own
// texts of alignments, each written through the shell's output channel
// into a file opened with the overwrite question.
#include "engine/projectfile/seqwrite.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "engine/io/write/showseq.h"
#include "engine/sequence/align/alitext.h"
#include "engine/projectfile/outfile.h"
#include "engine/projectfile/seqlines.h"
#include "engine/projectfile/sequence_services.h"
#include "engine/shell/interp/cmwords.h"
#include "engine/shell/interp/filenames.h"
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/vars/seqextras.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/vars/vkvars.h"
#include "engine/shell/interp/vocabulary.h"
#include "engine/util/filehelp.h"
#include "engine/util/lineedit.h"

namespace seqwrite {

// Length 0 or 1 counts as aligned only when bit 4 of setting is on. Otherwise the writers take the
// members' own residues and use longestMember as the row width.
bool aligned(const S_VAAL* a) { return a->length > 1 || (a->setting & 4); }

// Null members are skipped, and an alignment without members gives 0.
int longestMember(const S_VAAL* a) {
  int n = 0;
  for (int k = 0; a->se && k < a->nseq; k++)
    if (a->se[k] && a->se[k]->length > n) n = a->se[k]->length;
  return n;
}

// A member's row over n columns with gap as the gap character: the
// rendered columns of an aligned alignment, else its residues padded.
bool row(const S_VAAL* a, int k, int n, char gap, std::string* out) {
  out->clear();
  if (aligned(a)) {
    std::string buffer(static_cast<size_t>(n) + 1, '\0');
    // n + 1 is the room handed to trseal, n columns plus the terminating zero. A null answer makes
    // the row fail, with out left empty.
    if (!trseal(0, a, &buffer[0], k, 0, n, 0, n + 1)) return false;
    *out = buffer.c_str();
  } else if (a->se && a->se[k] && a->se[k]->se) {
    out->assign(a->se[k]->se, static_cast<size_t>(a->se[k]->length));
  }
  // Brings either kind of row to exactly n characters: with members of 5 and 3 residues, n is 5
  // and the shorter row gets "--" at its end. Padding comes before the gap replacement, so padded
  // columns take the gap character too.
  out->resize(static_cast<size_t>(n), '-');
  if (gap != '-')
    for (char& c : *out)
      if (c == '-') c = gap;
  return true;
}

// A row in lines of line characters and groups of group, every group
// followed by a blank, the last of a line also by the line end.
void groupedLines(const std::string& text, int line, int group) {
  for (size_t at = 0; at < text.size(); at += static_cast<size_t>(line)) {
    std::string piece = text.substr(at, static_cast<size_t>(line));
    for (size_t g = 0; g < piece.size(); g += static_cast<size_t>(group)) {
      bool last = g + static_cast<size_t>(group) >= piece.size();
      wrou(last ? "%s \n" : "%s ", piece.substr(g, static_cast<size_t>(group)).c_str());
    }
  }
}

std::string displayName(const S_VASE* s) {
  return settingOn("SEQUENCE.restoreOrigNames") ? origSeqName(s) : std::string(s->name);
}

int lineSetting() { return static_cast<int>(settingInteger("sequenceLine", 60)); }
int blockSetting() { return static_cast<int>(settingInteger("sequenceBlock", 10)); }

// The shell's output stream pointed at f while a writer runs.
struct OutputTo {
  FILE* saved;
  explicit OutputTo(FILE* f) : saved(sh->fpou) { sh->fpou = f; }
  // Restoring in the destructor ties the redirection to a scope, so the writers keep this object
  // in an inner block that ends before fclose; sh->fpou then never points at a closed file.
  ~OutputTo() { sh->fpou = saved; }
};

void sequencesInfo(int n, const char* mode, const std::string& path) {
  if (settingOn("l_info")) wrou(" Info> %d sequence%s %s %s\n", n, n == 1 ? "" : "s", wrmowd(mode), path.c_str());
}

// Tells by address whether a record is an element of one of the shell's tables or lives elsewhere,
// as a temporary does. The end is exclusive, and a null table gives false.
bool inStore(const void* record, const void* store, int count, size_t size) {
  const char* p = static_cast<const char*>(record);
  const char* first = static_cast<const char*>(store);
  return store && p >= first && p < first + static_cast<size_t>(count) * size;
}

// Residues, then the secondary-structure, site and accessibility rows that
// the logicals ask for and that have one character per residue.
void fastaRecord(const S_VASE* s, int numbers) {
  int line = lineSetting(), group = blockSetting();
  const S_SEEX* x = s->seex;
  // An extra row is written only when it has one character for each residue; a shorter or longer
  // one is left out because its columns would not line up with the sequence.
  auto fits = [&](const char* t) { return t && static_cast<int>(std::strlen(t)) == s->length; };
  bool access = x && settingOn("l_showAccessibility") && fits(x->ac);
  // Accessibility turns numbering on for the whole record, so this has to happen before the
  // residues are written.
  if (access) numbers = 1;
  wrsehd(s);
  wrfmse(s->se, s->length, line, group, numbers, 0);
  if (!x) return;
  if (settingOn("l_showSstructure") && fits(x->ss)) {
    wrou(">\n");
    wrfmse(x->ss, s->length, line, group, numbers, 0);
  }
  if (settingOn("l_showSites") && fits(x->ftmask)) {
    wrou(">>\n");
    wrfmse(x->ftmask, s->length, line, group, numbers, 0);
  }
  if (access) {
    wrou(">#\n");
    if (const char* digits = translateAccessibility(x->ac)) wrfmse(digits, s->length, line, group, numbers, 0);
  }
}

enum Form { FORM_DEFAULT, FORM_PIR, FORM_GCG, FORM_SWISS, FORM_FASTA };

}  // namespace seqwrite

// Position weights run from 1 to 57 and start again, and lower case counts as upper case. For "AC"
// the sum is 1 * 65 + 2 * 67 = 199, the same as for "ac". The loop goes by length and does not
// stop at a zero byte, so text must hold that many characters; null gives 0.
int SeqGCGCheck(const char* text, int length) {
  long long sum = 0;
  for (int i = 0; text && i < length; i++) {
    int c = static_cast<unsigned char>(text[i]);
    if (c >= 'a' && c <= 'z') c -= 'a' - 'A';
    sum += static_cast<long long>(i % 57 + 1) * c;
  }
  return static_cast<int>(sum % 10000);
}

int wrfmal_fasta(const S_VAAL* a, int line, int group) {
  using namespace seqwrite;
  if (line < 1) line = 60;
  if (group < 1) group = line;
  int n = aligned(a) ? a->length : longestMember(a);
  std::string text;
  for (int k = 0; a->se && k < a->nseq; k++) {
    if (!a->se[k]) continue;
    wrsehd(a->se[k]);
    if (row(a, k, n, '-', &text)) groupedLines(text, line, group);
  }
  return 1;
}

int wrfmal_msf(const S_VAAL* a, int line, int group) {
  using namespace seqwrite;
  std::vector<std::string> names;
  int len = 0;
  for (int k = 0; k < a->nseq; k++) {
    names.push_back(a->se && a->se[k] ? displayName(a->se[k]) : "");
    if (static_cast<int>(names.back().size()) > len) len = static_cast<int>(names.back().size());
  }
  // The widest name becomes the field width of the label format below. A width of 0 means that no
  // member has a name. The comma operator makes the result 0 whatever wrer returns.
  if (len > 99 || len < 1) return wrer("[2816] vek-absurd in wrfmal"), 0;
  if (group < 1) {
    fnwwsz();
    group = sh->termColumns - len - 4;
    if (group <= 0) return wrer("[2817] window is too narrow to show %s", a->name), 0;
  }
  if (line < 1) line = group;
  int n = aligned(a) ? a->length : longestMember(a);
  std::vector<std::string> rows(static_cast<size_t>(a->nseq));
  std::vector<int> checks;
  int total = 0;
  for (int k = 0; k < a->nseq; k++) {
    if (!row(a, k, n, '-', &rows[static_cast<size_t>(k)])) return 0;
    checks.push_back(SeqGCGCheck(rows[static_cast<size_t>(k)].c_str(), n));
    total = (total + checks.back()) % 10000;
  }
  wrou("MSF: %d  Type: P  Check: %d  ..\n\n", n, total);
  for (int k = 0; k < a->nseq; k++)
    wrou(" Name: %-12s  Len: %6d  Check: %4d  Weight: 1\n", names[static_cast<size_t>(k)].c_str(), n,
         checks[static_cast<size_t>(k)]);
  wrou("\n//\n");
  // The checks above were summed with '-' (45) in the gaps, so turning gaps into '.' (46) any
  // earlier would change the Check numbers.
  for (std::string& r : rows)
    for (char& c : r)
      if (c == '-') c = '.';
  std::string label = "%" + std::to_string(len) + "s  ";
  for (int from = 0; from < n; from += line) {
    int count = from + line < n ? line : n - from;
    // The printed width of a row is its residues plus one blank between groups: 60 residues in
    // groups of 10 take 60 + 59 / 10 = 65 characters. The ruler pads the first position to 57 and
    // adds the last in 8 more, so it ends above the last residue. A very short block gets no
    // padding and its ruler may stick out.
    int width = count + (count - 1) / group;
    char last[16];
    std::snprintf(last, sizeof last, "%8d", from + count);
    std::string ruler = std::to_string(from + 1);
    while (static_cast<int>(ruler.size()) + 8 < width) ruler += ' ';
    ruler += last;
    wrou("\n%s  %s\n", std::string(static_cast<size_t>(len), ' ').c_str(), ruler.c_str());
    for (int k = 0; k < a->nseq; k++) {
      wrou(label.c_str(), names[static_cast<size_t>(k)].c_str());
      // Passing count as the line length keeps each member's part of the block on one line.
      groupedLines(rows[static_cast<size_t>(k)].substr(static_cast<size_t>(from), static_cast<size_t>(count)), count,
                   group);
    }
  }
  wrou("\n");
  return 1;
}

int wrAli(const S_VAAL* a, const char* path, const char* mode, int form) {
  using namespace seqwrite;
  FILE* f = efopen(path, mode);
  if (!f) return 0;
  int ok = 1;
  {
    OutputTo to(f);
    switch (form) {
      // MSF groups are fixed at 10; only the other forms follow the sequenceBlock setting.
      case 1: ok = wrfmal_msf(a, lineSetting(), 10); break;
      case 2: ok = 0, wrer("[2818] write alignment pir  is not active"); break;
      case 3: ok = wrfmal_fasta(a, lineSetting(), blockSetting()); break;
      default:
        if (aligned(a)) {
          // Block and chunk width are equal, so each row of a block is one unbroken piece, and
          // mode 0 keeps terminal colours out of the file.
          wrfmal(a, lineSetting(), lineSetting(), 0);
        } else {
          for (int k = 0; a->se && k < a->nseq; k++) {
            if (!a->se[k]) continue;
            wrsehd(a->se[k]);
            wrfmse(a->se[k]->se, a->se[k]->length, lineSetting(), blockSetting(), 0, 0);
          }
        }
    }
  }
  std::fclose(f);
  if (!ok) return 0;
  sequencesInfo(a->nseq, mode, path);
  return 1;
}

int wrAlignment(S_VAAL* a) {
  using namespace seqwrite;
  if (gecmop(cm_alignment) && a && settingOn("l_info"))
    wrou(" Info> Redundancy. Word  %s  could have been skipped\n", "alignment");
  // Decided before a default alignment is chosen, so a picked one is offered the name "ali" and
  // only an alignment passed in from the shell's table offers its own.
  bool ownName = a && a->name[0] && inStore(a, sh->vaal, sh->nAlignments, sizeof(S_VAAL));
  // Without an argument the last named alignment of the table is taken.
  if (!a)
    for (int i = sh->nAlignments - 1; i >= 0 && !a; i--)
      if (sh->vaal[i].name[0]) a = &sh->vaal[i];
  if (!a) return wrer("[2819] no alignments to write"), 0;
  // These numbers are the cases of the switch in wrAli. When several form words are given, the
  // first in this chain wins.
  int form = gecmop(cm_msf) ? 1 : gecmop(cm_pir) ? 2 : gecmop(cm_fasta) ? 3 : 0;
  const char* ext = form == 1 ? ".msf" : form == 2 ? ".pir" : form == 3 ? ".seq" : aligned(a) ? ".ali" : ".seq";
  std::string name = gecmst(ownName ? a->name : "ali");
  const char* mode = gewrmo();
  sh->wrAppend = 0;  // append holds for this command only
  if (!finadiv(name.c_str(), &sh->fina)) return 0;
  std::string path = finacat(&sh->fina, "", ext);
  return wrAli(a, path.c_str(), mode, form);
}

int wrSequence(S_VASE* s) {
  using namespace seqwrite;
  int numbers = gecmop(cm_number);
  int selection = gecmop(cm_selection);
  if (gecmop(cm_sequence) && s && settingOn("l_info"))
    wrou(" Info> Redundancy. Word  %s  could have been skipped\n", "sequence");
  Form form = FORM_DEFAULT;
  const char* ext = ".seq";
  if (gecmop(cm_pir)) form = FORM_PIR, ext = ".pir";
  else if (gecmop(cm_gcg)) form = FORM_GCG, ext = ".gcg";
  else if (gecmop(cm_msf)) ext = ".msf";  // written in the default form
  else if (gecmop(cm_swiss)) form = FORM_SWISS, ext = ".dat";
  else if (gecmop(cm_fasta)) form = FORM_FASTA;
  bool temporary = s && !inStore(s, sh->vase, sh->nSequences, sizeof(S_VASE));
  std::string name = gecmst(!s ? "seqs" : temporary ? "seq" : s->name);
  const char* mode = gewrmo();
  sh->wrAppend = 0;  // append holds for this command only
  // Refused before efopen is reached, so a wrong command leaves an existing file untouched.
  if (n_cmar(-1) > 0) return wrer("[2814] wrong arguments. usage: write [append] [type] Sequence \"file\""), 0;
  if (!finadiv(name.c_str(), &sh->fina)) return 0;
  std::string path = finacat(&sh->fina, "", ext);

  std::vector<const S_VASE*> list;
  // A sequence passed in is written whether selected or not; the selection word only filters the
  // walk over the table, which also skips unnamed entries.
  if (s) list.push_back(s);
  for (int i = 0; !s && i < sh->nSequences; i++) {
    const S_VASE* v = &sh->vase[i];
    if (v->name[0] && (!selection || (v->flags & VA_SELECTED))) list.push_back(v);
  }
  // Two entries are enough to notice that there was more than one. Of five sequences the first is
  // written, the second sets several and ends the loop.
  if (form == FORM_GCG && list.size() > 1) list.resize(2);

  FILE* f = efopen(path.c_str(), mode);
  if (!f) return 0;
  const char* logicals[3] = {"l_showSstructure", "l_showSites", "l_showAccessibility"};
  int kept[3] = {0, 0, 0};
  // The FASTA form carries residues only, so the logicals that fastaRecord consults are switched
  // off while it runs and put back afterwards. This follows the efopen check, so a file that
  // cannot be opened does not leave them changed.
  if (form == FORM_FASTA)
    for (int k = 0; k < 3; k++) {
      kept[k] = settingOn(logicals[k]);
      setSettingLogical(logicals[k], 0);
    }
  int written = 0;
  bool several = false;
  {
    OutputTo to(f);
    for (const S_VASE* v : list) {
      if (form == FORM_GCG && written == 1) {
        several = true;
        break;
      }
      switch (form) {
        case FORM_PIR:
          wrou(">P1;%s\n    Length: %d\n", displayName(v).c_str(), v->length);
          wrfmse(v->se, v->length, lineSetting(), blockSetting(), 0, 1);
          break;
        case FORM_GCG:
          wrou("%s  Length: %d  Check: %d  ..\n\n", displayName(v).c_str(), v->length, SeqGCGCheck(v->se, v->length));
          wrfmse(v->se, v->length, lineSetting(), blockSetting(), 1, 0);
          break;
        case FORM_SWISS: shSeqSwiss(v); break;
        // Both the FASTA and the default form end here; they differ only in the logicals switched
        // off above.
        default: fastaRecord(v, numbers);
      }
      written++;
    }
  }
  if (form == FORM_FASTA)
    for (int k = 0; k < 3; k++) setSettingLogical(logicals[k], kept[k]);
  std::fclose(f);
  // Reported after the block has restored the output and the file is closed. The file keeps the
  // first sequence, but the command returns 0 and prints no Info line.
  if (several) return wrer("[2815] can not write several sequences in one gcg sequence file"), 0;
  sequencesInfo(written, mode, path);
  return 1;
}
