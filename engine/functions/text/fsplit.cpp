// Split: a text into words (at a separator set, a separator text or an
// expression), a string array into a table of fields, a sequence into new
// sequence variables at runs of N, one chemical into its molecules,
// stereoisomers or tautomers, and chemicals into the substituents a SMARTS
// scaffold leaves, and the leaves of a cluster tree into groups.
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "base/io/kivregex.h"
#include "base/values/kivstring.h"
#include "chem/model/chemical.h"
#include "chem/shell/chemhandles.h"  // chemical_split_mol, chemical_nof_chiral
#include "chem/shell/saltnorm.h"     // ChemContainer::findRgoups
#include "chem/shell/tautosets.h"    // chemical_split_tauto
#include "engine/functions/objects/fnhandlers.h"
#include "engine/functions/objects/fnlines.h"  // tryLineInto
#include "engine/functions/text/ftreeargs.h"
#include "engine/sequence/align/seqread.h"  // seqReadStore
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/nametable.h"  // settingText
#include "engine/shell/interp/protos.h"
#include "engine/shell/interp/scratch.h"  // bsnew
#include "engine/shell/interp/tempvals.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/interp/vocabulary.h"  // cm_*
#include "engine/shell/vars/varstore.h"  // mkshva
#include "engine/shell/vars/vkvars.h"
#include "engine/util/vkalloc.h"
#include "learn/cluster/cluster.h"
#include "learn/cluster/vkcluster.h"
#include "tables/shell/parray.h"  // copyParrayItem
#include "tables/shell/pitem.h"
#include "tables/shell/sarraytable.h"

namespace fsplit {

const char* const kSplitSyntax =
    "Syntax:\n Split( <s> <s_sepChars> ) => <S_words> # use \"\" to split into characters\n Split( <s> <s_sep> "
    "exact|regexp ) => <S_words> \n Split( <S> <s_sep1> <s_sep2> [exact|regexp] ) => <T_words> \n Split( <chem_1> "
    "[chiral|tautomer|mol] )->chem_multi # see also: enumerate .., split\n Split( <chem> <s_smarts> )->chem_multi # "
    "see also: split group .. \n Split( <table_n>.cluster [<r_threshold>|<i_nGroups>] ) => <I_n_groupIndices> \n";

// Field-name mode with the separator as a regular expression.
const unsigned long long kSplitBinary = 0xde;

// The most tautomers one chemical splits into.
const int kMaxTautomers = 100;

KivString textOf(const char* s) { return KivString(s ? s : ""); }

int tableResult(S_CMWD* w, S_VATB* t) {
  if (!t) return 0;
  w->value = t;
  w->code = 0;  // every row
  return 1;
}

int wordsResult(S_CMWD* w, const std::vector<std::string>& words) {
  S_VASTAY* r = mkbfstay(static_cast<int>(words.size()));
  if (!r) return 0;
  for (size_t k = 0; k < words.size(); k++) {
    r->pt[k] = bstrdup(words[k].c_str());
    if (!r->pt[k]) return 0;
  }
  w->value = r;
  return 1;
}

int wordsResult(S_CMWD* w, const GVector<KivString>& parts) {
  std::vector<std::string> words;
  for (int k = 0; k < parts.size(); k++) words.push_back(parts[k].isNull() ? "" : parts[k].c_str());
  return wordsResult(w, words);
}

// Words at a separator set: a character written twice in the set makes a
// run of it one separator (a leading run is skipped); one written once
// separates at each occurrence. Only an empty last word is dropped. The
// words are found in one pass as (start, length) pairs, then copied into
// one scratch block: a text of millions of words costs two walks over it.
struct WordSpans {
  std::vector<std::pair<size_t, size_t>> spans;
  size_t bytes = 0;
  void add(size_t start, size_t length) {
    spans.emplace_back(start, length);
    bytes += length + 1;
  }
};

WordSpans wordsAtSet(const char* text, size_t n, const std::string& set) {
  // 0: no separator, 1: separates at each one, 2: its runs separate once.
  unsigned char kind[256] = {};
  for (unsigned char c : set) kind[c] = kind[c] ? 2 : 1;
  WordSpans w;
  size_t i = 0;
  if (n > 0 && kind[static_cast<unsigned char>(text[0])] == 2) {
    const char c = text[0];
    while (i < n && text[i] == c) i++;
  }
  while (i < n) {
    size_t e = i;
    while (e < n && !kind[static_cast<unsigned char>(text[e])]) e++;
    w.add(i, e - i);
    if (e >= n) break;
    const char c = text[e];
    i = e + 1;
    if (kind[static_cast<unsigned char>(c)] == 2) {
      // A run at the very end ends the words.
      while (i < n && text[i] == c) i++;
    } else if (i >= n) {
      // A single separator at the very end leaves an empty last word.
      w.add(i, 0);
    }
  }
  if (!w.spans.empty() && w.spans.back().second == 0) {
    w.spans.pop_back();
    w.bytes -= 1;
  }
  return w;
}

int spansResult(S_CMWD* w, const char* text, const WordSpans& words) {
  const int n = static_cast<int>(words.spans.size());
  S_VASTAY* r = mkbfstay(n);
  if (!r) return 0;
  char* block = bsnew(words.bytes > 0 ? words.bytes : 1);
  if (!block) return 0;
  for (int k = 0; k < n; k++) {
    const auto& s = words.spans[static_cast<size_t>(k)];
    std::memcpy(block, text + s.first, s.second);
    block[s.second] = 0;
    r->pt[k] = block;
    block += s.second + 1;
  }
  w->value = r;
  return 1;
}

int splitAtSet(S_CMWD* w, const char* text, const char* set, bool given) {
  const char* t = text ? text : "";
  const size_t n = std::strlen(t);
  if (given && set && !*set) {
    WordSpans chars;
    for (size_t k = 0; k < n; k++) chars.add(k, 1);
    return spansResult(w, t, chars);
  }
  std::string s;
  if (given) {
    s = set ? set : "";
  } else {
    const char* d = settingText("s_fieldDelimiter");
    s = d ? d : "  \t\t";
    if (settingOn("l_warn"))
      wrwarn(" Warning> using the Split function without specifying the separator is deprecated. Please, provide the "
             "separator\n");
  }
  return spansResult(w, t, wordsAtSet(t, n, s));
}

int splitBySeparator(S_CMWD* w, const char* text, const char* sep, bool regexp) {
  const KivString t = textOf(text);
  if (!regexp) return wordsResult(w, t.split(textOf(sep)));
  KivRegex r(textOf(sep));
  const int error = r.compile(0);
  if (error) return wrer("error in regular expression: '%s'", error < RegexErrorCount ? RegMessages[error] : "");
  return wordsResult(w, t.split(r));
}

// One new sequence variable "<name>_<k>" with the residues.
bool storePiece(const std::string& name, int k, const std::string& residues) {
  const std::string var = name + "_" + std::to_string(k);
  int index = -1;
  if (!mkshva(var.c_str(), WD_SEQUENCE, &index) || index < 0) return false;
  return seqReadStore(&sh->vase[index], residues.data(), static_cast<int>(residues.size()), "", nullptr, false) != 0;
}

// Pieces between runs of N; with a gap g > 0 a run shorter than g stays
// inside its piece. The counter that names the pieces, one past the last
// made.
int splitSequence(S_CMWD* w, const S_VASE* q, int gap) {
  // Copies first: a new variable may move the sequence records.
  const std::string name = q->name;
  const std::string s(q->se ? q->se : "", q->se ? static_cast<size_t>(q->length) : 0);
  auto isN = [](char c) { return c == 'N' || c == 'n'; };
  size_t i = 0;
  const size_t n = s.size();
  int k = 1;
  while (i < n && isN(s[i])) i++;
  while (i < n) {
    size_t e = i;
    while (e < n) {
      if (!isN(s[e])) {
        e++;
        continue;
      }
      size_t r = e;
      while (r < n && isN(s[r])) r++;
      if (gap <= 0 || r - e >= static_cast<size_t>(gap) || r >= n) break;
      e = r;  // a short run stays inside the piece
    }
    if (!storePiece(name, k, s.substr(i, e - i))) break;
    k++;
    i = e;
    while (i < n && isN(s[i])) i++;
  }
  w->code = k;
  w->real = k;
  return 1;
}

// The handles become the items of a new chemical array (their references
// pass to it).
int chemicalsResult(S_CMWD* w, ChemicalData** items, int n) {
  S_VAPTAY* r = mkbfptay(n, PT_MOL);
  if (!r) {
    for (int k = 0; k < n; k++) free_chemical(items[k]);
    return 0;
  }
  for (int k = 0; k < n; k++) r->pt[k] = items[k];
  w->value = r;
  return 1;
}

int splitChemical(S_CMWD* w, const S_VAPTAY* p, const S_CMWD* keyword) {
  ChemicalData* c = static_cast<ChemicalData*>(p->pt[0]);
  const long mode = keyword ? keyword->code : static_cast<long>(cm_mol);
  if (mode == cm_tautomer) {
    std::vector<ChemicalData*> out(kMaxTautomers, nullptr);
    const int n = chemical_split_tauto(c, out.data(), kMaxTautomers);
    return chemicalsResult(w, out.data(), n);
  }
  if (mode == cm_chiral && chemical_nof_chiral(c, 3) == 0) {
    ChemicalData* copy = static_cast<ChemicalData*>(copyParrayItem(p, 0));
    return chemicalsResult(w, &copy, 1);
  }
  ChemicalData** out = nullptr;
  const int n = mode == cm_chiral ? chemical_split_chiral(c, &out) : chemical_split_mol(c, &out);
  const int r = chemicalsResult(w, out, n > 0 ? n : 0);
  std::free(out);
  return r;
}

// The substituents the SMARTS scaffold leaves on the chemicals, every
// distinct one once, as one list.
int splitBySmarts(S_CMWD* w, const S_VAPTAY* p, const char* smarts) {
  Chemical scaffold;
  KivString error;
  if (!scaffold.fromSmarts(textOf(smarts), &error, 0) || scaffold.isNull())
    return wrer("[1007] Error in SMARTS: '%s'\n", error.isNull() ? "" : error.c_str());
  GVector<GVector<ChemicalData*>> groups;
  ChemContainer<ChemicalData*>::findRgoups(scaffold.data(), reinterpret_cast<ChemicalData* const*>(p->pt), p->size,
                                          groups, 16, nullptr);
  std::vector<ChemicalData*> first;
  for (int g = 0; g < groups.size(); g++)
    for (int k = 0; k < groups[g].size(); k++) {
      if (g == 0) first.push_back(groups[g][k]);
      else free_chemical(groups[g][k]);
    }
  return chemicalsResult(w, first.data(), static_cast<int>(first.size()));
}

// The group number, from 1, of every row of the table that holds the
// tree array (of every leaf without one) when the first tree is cut into
// n groups, or at a level (the kept one for a negative level). Rows the
// tree does not reach stay 0; a table with more rows than the tree has
// leaves still gets one element per row, so that no row is cut off and
// no group number is written past the array.
int splitTree(S_CMWD* w, const S_VAPTAY* trees, int n, bool byCount, double level) {
  if (!trees || !trees->pt || trees->size < 1) return wrer("[3983] empty tree array");
  const VekIndexTree* t = static_cast<const VekIndexTree*>(trees->pt[0]);
  const DMatrixCluster* c = t ? t->clustering() : nullptr;
  const int leaves = tree_get_nof_entries(t);
  std::vector<ClusterTree*> parts;
  if (byCount) {
    if (n <= 0 || n > leaves || !c) return wrer("wrong number of groups for split");
    parts = c->splitInto(n);
    const double largest = DMatrixCluster::findMaxDistance(&parts);
    setSettingReal("r_out", largest);
    if (settingOn("l_info")) wrou(" Info> split threshold %f is stored into r_out\n", largest);
  } else if (c) {
    parts = c->splitToBound(level < 0 ? tree_get_split_level(t) : level);
  }
  S_VATB* table = treeArgTable(trees);
  const S_VAIIAY* order = table ? VekIndexTree::getOrderColumn(table, t) : nullptr;
  const int rows = order ? order->size : 0;
  const int size = rows > leaves ? rows : leaves;
  S_VAIIAY* r = mkbfiiay(size);
  if (!r) return 0;
  for (int k = 0; k < size; k++) r->pt[k] = 0;
  if (t) t->fillSplitArray(table, parts, r->pt, 1);
  w->type = WD_IARRAYCONST;
  w->value = r;
  return 1;
}

}  // namespace fsplit

int f_sPLIT(S_CMWD* w) {
  using namespace fsplit;
  S_VASE* q = nullptr;
  int gap = 0;
  S_VAPTAY* x = nullptr;
  S_VASTAY* s = nullptr;
  const char* t = nullptr;
  const char* a = nullptr;
  const char* b = nullptr;
  S_CMWD* k = nullptr;
  long long slot[12];
  if (gefuar(0, "i(C)", &q)) return splitSequence(w, q, 0);
  if (gefuar(0, "i(Ci!)", &q, &gap, 1, 2147483647)) return splitSequence(w, q, gap);
  if (gefuar(0, "X(X)", &x)) {
    if (x->pt && x->size == 1) return splitChemical(w, x, nullptr);
    return wrer("wrong arguments. %s", kSplitSyntax);
  }
  if (tryLineInto({"X(Xc)", 1, "mol chiral tautomer"}, slot)) {
    x = reinterpret_cast<S_VAPTAY*>(slot[0]);
    if (x->pt && x->size == 1) return splitChemical(w, x, reinterpret_cast<S_CMWD*>(slot[1]));
    return wrer("wrong arguments. %s", kSplitSyntax);
  }
  if (gefuar(0, "X(Xs)", &x, &t)) {
    if (x->pt && x->size > 0) return splitBySmarts(w, x, t);
    return wrer("wrong arguments. %s", kSplitSyntax);
  }
  if (gefuar(0, "T(Sss)", &s, &a, &b) || gefuar(0, "T(Sss{exact})", &s, &a, &b, &k))
    return tableResult(w, splitSarrayTable(s, textOf(a), textOf(b), SPLIT_LITERAL));
  if (gefuar(0, "T(Sss{regexp})", &s, &a, &b, &k)) return tableResult(w, splitSarrayTable(s, textOf(a), textOf(b), 0));
  if (gefuar(0, "T(Ss{binary})", &s, &a, &k))
    return tableResult(w, splitSarrayTable(s, textOf(a), KivString(), kSplitBinary));
  if (gefuar(0, "S(ss{exact})", &t, &a, &k)) return splitBySeparator(w, t, a, false);
  if (gefuar(0, "S(ss{regexp})", &t, &a, &k)) return splitBySeparator(w, t, a, true);
  if (gefuar(0, "S(s)", &t)) return splitAtSet(w, t, nullptr, false);
  if (gefuar(0, "S(ss)", &t, &a)) return splitAtSet(w, t, a, true);
  double threshold = -1.;
  if (gefuar(0, "I(Y)", &x)) return splitTree(w, x, 0, false, threshold);
  if (gefuar(0, "I(Yi)", &x, &gap)) return splitTree(w, x, gap, true, threshold);
  if (gefuar(0, "I(Yd)", &x, &threshold)) return splitTree(w, x, 0, false, threshold);
  return wrer("wrong arguments. %s", kSplitSyntax);
}
