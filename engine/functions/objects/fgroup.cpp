// Insertion, Deletion and Group: the residues of molecules at insertions
// or around deletions of their linked sequences in an alignment (all of
// them, only the inner ones, or only the N- or C-terminal run), and
// per-atom arrays condensed per residue (min, max, sum, mean, deviation,
// count, first value).
#include <cctype>
#include <climits>
#include <cmath>
#include <string>
#include <vector>

#include "engine/functions/objects/fnhandlers.h"
#include "engine/functions/objects/fnsel.h"
#include "engine/objects/model/objtree.h"
#include "engine/objects/model/restype.h"
#include "engine/objects/model/selslots.h"
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/protos.h"
#include "engine/shell/interp/tempvals.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/vars/exprwords.h"  // takeAtomSlot
#include "engine/shell/vars/vkvars.h"

namespace fgroup {

const char* const kDeletionSyntax =
    " Syntax:\n Deletion(<rs> <ali> [<i_margin>]) => <rs>\n Deletion(<rs> <ali> <seq> [<i_margin>] ) => <rs> \n "
    "Deletion(<rs> <ali> [<i_margin>] {\"all\"|\"loop\"|\"nter\"|\"cter\"} ) => <rs>\n Deletion(<rs> <ali> <seq "
    "[<i_margin>] {\"all\"|\"loop\"|\"nter\"|\"cter\"}) => <rs>\n ";

const char* const kRunOptions[] = {"all", "loop", "nter", "cter", ""};
enum { RUN_ALL = 0, RUN_LOOP = 1, RUN_NTER = 2, RUN_CTER = 3 };

// The index of text in the options (the list ends with an empty text);
// -1 after the message that lists them, the first as the default.
int choice(const char* const* options, const char* text) {
  for (int k = 0; options[k] && options[k][0]; k++)
    if (text && std::string(options[k]) == text) return k;
  std::string m = "allowed options:";
  for (int k = 0; options[k] && options[k][0]; k++) {
    m += k ? ", \"" : " \"";
    m += options[k];
    m += k ? "\"" : "\" (default)";
  }
  wrer("%s", m.c_str());
  return -1;
}

bool isTerminalGroup(const S_RE* re) { return !isSequenceResidue(re); }

// The residues of the molecule's chain: from the first, or the second when
// the first is a terminal group, to the last before a terminal group.
std::vector<S_RE*> chainOf(const S_ML* ml) {
  std::vector<S_RE*> all;
  for (S_RE* re = ml->firstRes; re; re = re->next) all.push_back(re);
  size_t from = !all.empty() && isTerminalGroup(all[0]) ? 1 : 0, to = from;
  while (to < all.size() && !isTerminalGroup(all[to])) to++;
  return std::vector<S_RE*>(all.begin() + static_cast<long>(from), all.begin() + static_cast<long>(to));
}

// Keeps or removes the selected runs at the chain ends of every molecule
// in the slot that has a linked sequence.
int zcrs(int slot, int option) {
  if (option < RUN_ALL || option > RUN_CTER) return wrer("[1450] Insertion/Deletion: vek-absurd in zcrs()");
  if (option == RUN_ALL) return 1;
  const uint32_t bit = slotBit(slot);
  for (S_OB* ob = sh->firstObject; ob; ob = ob->next) {
    if (!(ob->selMask & bit)) continue;
    for (S_ML* ml = ob->firstMol; ml; ml = ml->next) {
      if (!(ml->selMask & bit) || !ml->seq) continue;
      std::vector<S_RE*> chain = chainOf(ml);
      const size_t n = chain.size();
      size_t head = 0, tail = 0;  // lengths of the selected end runs
      while (head < n && (chain[head]->selMask & bit)) head++;
      while (tail < n && (chain[n - 1 - tail]->selMask & bit)) tail++;
      for (size_t i = 0; i < n; i++) {
        const bool inHead = i < head, inTail = i >= n - tail;
        bool keep = true;
        if (option == RUN_LOOP) keep = !inHead && !inTail;
        else if (option == RUN_NTER) keep = inHead;
        else keep = inTail;
        if (!keep) chain[i]->selMask &= ~bit;
      }
    }
  }
  return 1;
}

struct S_GAPCALL {
  int source = 0;
  S_VAAL* ali = nullptr;
  S_VASE* seq = nullptr;  // the sequence compared with, null: all others
  int margin = 0;
  const char* option = nullptr;
};

int rowOf(const S_VAAL* ali, const S_VASE* seq) {
  for (int k = 0; seq && k < ali->nseq; k++)
    if (ali->se[k] == seq) return k;
  return -1;
}

void markRange(const std::vector<S_RE*>& res, long from, long to, uint32_t bit) {
  for (long i = from < 0 ? 0 : from; i <= to && i < static_cast<long>(res.size()); i++) res[i]->selMask |= bit;
}

// Residues at columns where the compared sequences have gaps, with margin
// residues on either side.
void markInsertions(const S_GAPCALL& c, const std::vector<S_RE*>& res, int row, uint32_t bit) {
  const S_VAAL* ali = c.ali;
  const int given = rowOf(ali, c.seq);
  for (int col = 0; col < ali->length; col++) {
    const int i = ali->al[row][col];
    if (i < 0 || i >= static_cast<int>(res.size())) continue;
    bool gap = false;
    for (int s = 0; s < ali->nseq && !gap; s++) {
      if (s == row || (c.seq && s != given)) continue;
      gap = ali->al[s][col] < 0;
    }
    if (gap) markRange(res, i - c.margin, i + c.margin, bit);
  }
}

// Residues flanking the deletions of the molecule's sequence: runs of
// columns where it has a gap (and the given sequence a residue); columns
// where both have gaps are passed over.
void markDeletions(const S_GAPCALL& c, const std::vector<S_RE*>& res, int row, uint32_t bit) {
  const S_VAAL* ali = c.ali;
  const int given = rowOf(ali, c.seq);
  std::vector<int> tokens;  // residue index, or -1 for a deletion column
  for (int col = 0; col < ali->length; col++) {
    const int i = ali->al[row][col];
    if (i >= 0) {
      tokens.push_back(i);
      continue;
    }
    if (c.seq && (given < 0 || ali->al[given][col] < 0)) continue;  // a double gap
    if (!tokens.empty()) tokens.push_back(-1);                       // leading gaps are no deletion
  }
  const long n = static_cast<long>(tokens.size());
  for (long k = 0; k < n; k++) {
    if (tokens[k] >= 0 || (k > 0 && tokens[k - 1] < 0)) continue;
    // The first column of a deletion: margin residues before it, then
    // margin after its last column, each side stopping at a gap.
    for (long b = k - 1, m = 0; b >= 0 && tokens[b] >= 0 && m < c.margin; b--, m++)
      markRange(res, tokens[b], tokens[b], bit);
    long e = k;
    while (e < n && tokens[e] < 0) e++;
    for (long a = e, m = 0; a < n && tokens[a] >= 0 && m < c.margin; a++, m++) markRange(res, tokens[a], tokens[a], bit);
  }
}

int gapResidues(S_CMWD* w, const S_GAPCALL& c, bool insertion) {
  const char* option = c.option ? c.option : "all";
  const int run = choice(kRunOptions, option);
  if (run < 0) return 0;
  const int s = takeAtomSlot();
  if (s < 0) return 0;
  a_copy(s, c.source);
  if (!fnSelectionResult(w, s)) {
    if (insertion) return wrer("[1455] wrong arguments in function %s", "Insertion");
    return wrer("[1453] wrong arguments in function %s\n%s", "Deletion", kDeletionSyntax);
  }
  const uint32_t bit = slotBit(s);
  for (S_OB* ob = sh->firstObject; ob; ob = ob->next) {
    if (!(ob->selMask & bit)) continue;
    for (S_ML* ml = ob->firstMol; ml; ml = ml->next) {
      if (!(ml->selMask & bit) || !ml->seq) continue;
      for (S_RE* re = ml->firstRes; re; re = re->next) re->selMask &= ~bit;
      const int row = rowOf(c.ali, ml->seq);
      if (row < 0 || !c.ali->al) continue;
      S_RE* start = ml->firstRes;
      if (start && isTerminalGroup(start)) {
        start = start->next;
        // A chain of a terminal group alone has no residue to mark.
        if (!start && !insertion)
          return wrer("[1453] wrong arguments in function %s\n%s", "Deletion", kDeletionSyntax);
        if (start && isTerminalGroup(start)) {
          if (insertion) wrer("[1454] two AMINO-terminal residues in a row in function %s", "Insertion");
          else if (c.seq) wrer("[1451] vek-absurd in function %s\n%s", "Deletion", kDeletionSyntax);
          else wrer("[1452] vek-absurd in function %s\n%s", "Deletion", kDeletionSyntax);
        }
      }
      std::vector<S_RE*> res;
      for (S_RE* re = start; re; re = re->next) res.push_back(re);
      if (insertion) markInsertions(c, res, row, bit);
      else markDeletions(c, res, row, bit);
    }
  }
  if (!zcrs(s, run)) return 0;
  sh->slotLevel[s] = LEVEL_RESIDUE;
  a_propagate(LEVEL_RESIDUE, s);
  a_ascend(s);
  return 1;
}

// The eight argument lists shared by Insertion and Deletion.
bool gapArguments(S_GAPCALL* c) {
  S_VASLAT* a = nullptr;
  int m = c->margin;
  const char* o = nullptr;
  S_VASE* q = nullptr;
  bool ok = gefuar(0, "a(aA)", &a, &c->ali) || gefuar(0, "a(aAi)", &a, &c->ali, &m) ||
            gefuar(0, "a(aAC)", &a, &c->ali, &q) || gefuar(0, "a(aACi)", &a, &c->ali, &q, &m) ||
            gefuar(0, "a(aAs)", &a, &c->ali, &o) || gefuar(0, "a(aAis)", &a, &c->ali, &m, &o) ||
            gefuar(0, "a(aACs)", &a, &c->ali, &q, &o) || gefuar(0, "a(aACis)", &a, &c->ali, &q, &m, &o);
  if (!ok) return false;
  c->source = fnSlotOf(a);
  c->seq = q;
  c->margin = m;
  c->option = o;
  return true;
}

// ---- Group

int groupWrong(const char* name) {
  return wrer("[3781] wrong arguments. Syntax: %s ( [R|I_nat] as_nat \"min\"|\"max\"|\"avg\"| \"sum\"|\"count\"|\"first\") "
              "=> R_n_res ",
              name);
}

enum { G_MIN, G_MAX, G_SUM, G_AVG, G_RMS, G_COUNT, G_FIRST, G_NONE };

int operationOf(const char* text) {
  std::string s = text ? text : "";
  for (char& ch : s) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
  if (s == "min") return G_MIN;
  if (s == "max") return G_MAX;
  if (s == "sum") return G_SUM;
  if (s == "avg" || s == "mean") return G_AVG;
  if (s.compare(0, 3, "rms") == 0) return G_RMS;
  if (s == "count") return G_COUNT;
  if (s == "first") return G_FIRST;
  return G_NONE;
}

// The selected atoms of each selected residue, in selection order.
std::vector<std::vector<const S_AT*>> residueAtomsOf(int slot) {
  std::vector<std::vector<const S_AT*>> groups;
  const uint32_t bit = slotBit(slot);
  for (S_RE* re = fnNextRes(nullptr, slot); re; re = fnNextRes(re, slot)) {
    groups.emplace_back();
    for (S_AT* a = residueAtoms(re); a && a->re == re; a = a->next)
      if (a->selMask & bit) groups.back().push_back(a);
  }
  return groups;
}

// One residue's value over its atoms' values; integer arithmetic for the
// integer form.
template <typename T>
T condense(int op, const T* v, size_t n, T low, T high) {
  if (op == G_COUNT) return static_cast<T>(n);
  if (op == G_FIRST) return n ? v[0] : T(0);
  T r = op == G_MIN ? high : op == G_MAX ? low : T(0);
  double sum = 0, squares = 0;
  for (size_t k = 0; k < n; k++) {
    if (op == G_MIN && v[k] < r) r = v[k];
    if (op == G_MAX && v[k] > r) r = v[k];
    sum += static_cast<double>(v[k]);
    squares += static_cast<double>(v[k]) * static_cast<double>(v[k]);
  }
  if (op == G_SUM) return static_cast<T>(sum);
  // A residue without selected atoms has no mean and no spread: 0.
  if (op == G_AVG) return n ? static_cast<T>(sum / static_cast<double>(n)) : T(0);
  if (op == G_RMS) {
    if (!n) return T(0);
    const double var = (squares - sum * sum / static_cast<double>(n)) / static_cast<double>(n);
    return static_cast<T>(var > 0 ? std::sqrt(var) : 0);
  }
  return r;
}

template <typename T, typename ARRAY>
int groupValues(S_CMWD* w, const char* name, const T* values, int size, bool hasValues, int slot, int op,
                ARRAY* (*make)(int), T low, T high, const char* form) {
  const auto groups = residueAtomsOf(slot);
  size_t atoms = 0;
  for (const auto& g : groups) atoms += g.size();
  if (hasValues && static_cast<size_t>(size) != atoms) {
    wrer("[3782] Group(%s a s): the size of the array [%d]  does not match the number of atom in the selection [%d]",
         form, size, static_cast<int>(atoms));
    return groupWrong(name);
  }
  ARRAY* r = make(static_cast<int>(groups.size()));
  if (!r) return 0;
  size_t at = 0;
  std::vector<T> none;
  for (size_t k = 0; k < groups.size(); k++) {
    const size_t n = groups[k].size();
    if (!hasValues) none.assign(n, T(0));
    r->pt[k] = condense<T>(op, hasValues ? values + at : none.data(), n, low, high);
    at += n;
  }
  w->value = r;
  return 1;
}

}  // namespace fgroup

int f_iNSERTION(S_CMWD* w) {
  fgroup::S_GAPCALL c;
  c.margin = 0;
  if (!fgroup::gapArguments(&c)) return wrer("[1455] wrong arguments in function %s", "Insertion");
  return fgroup::gapResidues(w, c, true);
}

int f_dELETION(S_CMWD* w) {
  fgroup::S_GAPCALL c;
  c.margin = 1;
  if (!fgroup::gapArguments(&c)) return wrer("[1453] wrong arguments in function %s\n%s", "Deletion", fgroup::kDeletionSyntax);
  return fgroup::gapResidues(w, c, false);
}

int f_gROUP(S_CMWD* w) {
  using namespace fgroup;
  const char* name = static_cast<const char*>(w->value);
  S_VADBAY* d = nullptr;
  S_VAIIAY* i = nullptr;
  S_VASLAT* a = nullptr;
  const char* op = nullptr;
  if (gefuar(0, "D(Das)", &d, &a, &op)) {
    const int k = operationOf(op);
    if (k == G_NONE) return groupWrong(name);
    return groupValues<double, S_VADBAY>(w, name, d->pt, d->size, true, fnSlotOf(a), k, mkbfdbay,
                                         -3.4028234663852886e38, 3.4028234663852886e38, "D");
  }
  if (gefuar(0, "I(as)", &a, &op)) {
    if (operationOf(op) != G_COUNT) return groupWrong(name);
    return groupValues<int, S_VAIIAY>(w, name, nullptr, 0, false, fnSlotOf(a), G_COUNT, mkbfiiay, INT_MIN, INT_MAX,
                                      "[I]");
  }
  if (gefuar(0, "I(Ias)", &i, &a, &op)) {
    const int k = operationOf(op);
    if (k == G_NONE || k == G_RMS) return groupWrong(name);
    return groupValues<int, S_VAIIAY>(w, name, i->pt, i->size, true, fnSlotOf(a), k, mkbfiiay, INT_MIN, INT_MAX,
                                      "[I]");
  }
  return groupWrong(name);
}
