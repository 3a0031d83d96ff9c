// find pattern: a wildcard pattern tried at every start position of
// sequences (by variable or by name pattern) and of the residue texts of
// selected molecules. Every hit is a line of s_out; hits in molecules mark
// their residues in as_out; r_out scores the hits as observed over
// expected (log10).
#include "engine/sequence/analysis/findpattern.h"

#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "engine/objects/model/objtree.h"
#include "engine/objects/model/restype.h"
#include "engine/objects/model/selslots.h"
#include "engine/sequence/analysis/dbpattern.h"
#include "engine/shell/interp/cmwords.h"
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/names.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/vars/vkvars.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/interp/vocabulary.h"
#include "engine/util/vkalloc.h"
#include "engine/util/wildcard.h"

namespace findpattern {

// The atom selection the hits go to.
constexpr int kOutSlot = 4;
// Matched text longer than this is cut and followed by "..".
constexpr int kShown = 29;

// One text to search: a sequence's, or a molecule's selected residues.
struct Target {
  const S_VASE* seq = nullptr;
  S_ML* ml = nullptr;
  std::string text;
  std::vector<S_RE*> residues;  // one per letter of a molecule's text
};

struct Search {
  std::string pattern;  // the searched form
  int length = 0;       // minimal length of a match
  int anchored = 0;
  int number = 0;       // only count
  int shown = 0;        // hit lines printed
  long long maxHits = 1;
  long long hits = 0;
  long long tried = 0;  // start positions over all targets
  int searched = 0;     // targets searched
  bool stop = false;    // the maximal number was reached
  bool halted = false;  // an error under errorAction break
  std::string out;      // s_out
};

char letterOf(const S_RE* re) {
  const unsigned char c = re->rety ? static_cast<unsigned char>(re->rety->code) : 0;
  return std::isalpha(c) ? static_cast<char>(std::toupper(c)) : 'X';
}

bool breakOnError() { return std::strcmp(settingWord("errorAction", "break"), "break") == 0; }

// The hit at p (from 1) over `count` residues: its line, and in a molecule
// the marks of its residues.
void listHit(Search* s, const Target& t, int p, int count) {
  std::string matched = t.text.substr(static_cast<size_t>(p - 1), static_cast<size_t>(count));
  char cut[kShown + 3];
  s_trim(cut, matched.c_str(), kShown);
  char head[256];
  const int e = p + count - 1;
  if (t.seq)
    std::snprintf(head, sizeof head, " %s [%d:%d] ", t.seq->name, p, e);
  else
    std::snprintf(head, sizeof head, " %s_%s [%d:%d] ", t.ml->ob->name, t.ml->name, p, e);
  std::string line = std::string(head) + cut;
  if (!s->out.empty()) s->out += '\n';
  s->out += line;
  if (s->shown) wrou("%s\n", line.c_str());
  if (t.ml)
    for (int k = p - 1; k < e; k++) t.residues[static_cast<size_t>(k)]->selMask |= slotBit(kOutSlot);
}

// Every start position of one target.
void searchTarget(Search* s, const Target& t) {
  s->searched++;
  const int n = static_cast<int>(t.text.size());
  const int starts = pnStarts(n, s->length, s->anchored);
  s->tried += starts;
  sh->pnopen = 0;
  for (int p = 1; p <= starts && !s->stop; p++) {
    if (sh->exitStatus && breakOnError()) {
      s->halted = true;
      return;
    }
    const int v = pn_new_match(s->pattern.c_str(), t.text.c_str() + p - 1);
    if (v == 0) continue;
    s->hits++;
    if (s->number) continue;
    listHit(s, t, p, v - 1);
    if (s->hits >= s->maxHits) {
      wrou(" more than");
      s->stop = true;
    }
  }
}

bool done(const Search& s) { return s.stop || s.halted; }

void searchSequence(Search* s, const S_VASE* seq) {
  Target t;
  t.seq = seq;
  t.text.assign(seq->se ? seq->se : "", seq->se ? static_cast<size_t>(seq->length) : 0);
  searchTarget(s, t);
}

// The molecules of a selection with their residues in it.
void searchSelection(Search* s, int slot) {
  const uint32_t bit = slotBit(slot);
  for (S_OB* ob = sh->firstObject; ob && !done(*s); ob = ob->next) {
    if (!(ob->selMask & bit)) continue;
    for (S_ML* ml = ob->firstMol; ml && !done(*s); ml = ml->next) {
      if (!(ml->selMask & bit)) continue;
      Target t;
      t.ml = ml;
      for (S_RE* re = ml->firstRes; re; re = re->next) {
        if (!(re->selMask & bit) || !isSequenceResidue(re)) continue;
        t.text += letterOf(re);
        t.residues.push_back(re);
      }
      // A peptide of one or two residues is not worth a search.
      if (t.text.size() < 3) continue;
      searchTarget(s, t);
    }
  }
}

int usage() {
  return wrer("[1235] use: %s %s s_pattern [mute|number] [i_mnhits] "
              "[{a_search|seq_name|\"seq_names_pattern\"}...]",
              commands_[cm_find], commands_[cm_pattern]);
}

}  // namespace findpattern

int pnSearchForm(const char* pattern, char* out, int* anchored) {
  *anchored = pattern[0] == '^';
  const char* p = pattern + *anchored;
  size_t n = std::strlen(p);
  std::memcpy(out, p, n + 1);
  if (n > 0 && out[n - 1] == '$') out[n - 1] = 0;
  else if (n == 0 || out[n - 1] != '*') std::memcpy(out + n, "*", 2);
  return pn_len(out);
}

int pnStarts(int n, int length, int anchored) {
  if (n < length) return 0;
  return anchored ? 1 : n - length + 1;
}

const S_VASE* findSequenceWord() {
  for (;;) {
    S_CMWD* w = gecmar(WD_SEQCONST);
    if (!w) w = gecmar(WD_SEQUENCE);
    if (!w) return nullptr;
    if (w->value) return static_cast<const S_VASE*>(w->value);
  }
}

const S_VASE* firstNamedSequence() {
  for (int i = 0; i < sh->nSequences; i++)
    if (sh->vase[i].name[0]) return &sh->vase[i];
  return nullptr;
}

int vkFindPattern() {
  using namespace findpattern;
  const char* given = gecmst(nullptr);
  if (!given) return usage();
  Search s;
  s.shown = !gecmop(cm_mute) && settingOn("l_warn");
  s.number = gecmop(cm_number);
  s.maxHits = gecmii(static_cast<int>(settingInteger("mnSolutions", 50)));
  if (s.maxHits < 1) s.maxHits = 1;
  setSettingInteger("i_out", s.maxHits);
  if (!setSettingText("s_out", "")) return 0;
  std::vector<char> searched(std::strlen(given) + 2);
  s.length = pnSearchForm(given, searched.data(), &s.anchored);
  if (s.length < 0) return wrer("[1236] invalid pattern in  find pattern");
  s.pattern = searched.data();
  // The targets, kind by kind.
  std::vector<std::string> names;
  for (const char* t = gecmst(nullptr); t; t = gecmst(nullptr)) names.push_back(t);
  std::vector<const S_VASE*> seqs;
  for (const S_VASE* q = findSequenceWord(); q; q = findSequenceWord()) seqs.push_back(q);
  std::vector<int> slots;
  for (int slot = gecmsl(-1); slot >= 0; slot = gecmsl(-1)) slots.push_back(slot);
  if (names.empty() && seqs.empty() && slots.empty()) names.push_back("*");
  zcslat(kOutSlot);
  sh->slotLevel[kOutSlot] = LEVEL_RESIDUE;
  const int savedError = sh->exitStatus;
  sh->exitStatus = 0;
  for (const std::string& name : names)
    for (int i = 0; i < sh->nSequences && !done(s); i++)
      if (sh->vase[i].name[0] && pn_ci_match(name.c_str(), sh->vase[i].name)) searchSequence(&s, &sh->vase[i]);
  for (size_t i = 0; i < seqs.size() && !done(s); i++) searchSequence(&s, seqs[i]);
  for (size_t i = 0; i < slots.size() && !done(s); i++) searchSelection(&s, slots[i]);
  sh->exitStatus = savedError;
  setSettingInteger("i_out", s.hits);
  if (!slots.empty()) {
    a_ascend_lv(LEVEL_RESIDUE, kOutSlot);
    a_propagate(LEVEL_RESIDUE, kOutSlot);
  }
  if (!s.number && !setSettingText("s_out", s.out.c_str())) return 0;
  if (!s.searched) return wrer("[1237] find where? (no sequences, no objects selected)");
  if (!s.hits) {
    setSettingReal("r_out", 0);
    return 1;
  }
  const double h = static_cast<double>(s.hits);
  const double r = pn_probability(s.pattern.c_str()) - std::log10(static_cast<double>(s.tried)) + std::log10(h);
  setSettingReal("r_out", r);
  if (s.shown) wrou(" n=%lld pP=%.3f\n", s.hits, r);
  return 1;
}
