// Keys of generated columns: which expressions are keyed (a count of a
// constant pattern in a chemical column), the key of their inputs, the
// hash of a column's values, and the notes build column reads.
#include "tables/shell/columnkeys.h"

#include <cstring>
#include <unordered_map>
#include <vector>

#include "base/eval/kivevalfuncs.h"  // kivEvalBuiltins, ef_Nof_Fragments
#include "chem/model/chemevalhooks.h"  // chemContentKey
#include "engine/shell/interp/pagegate.h"  // pageInput
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/vars/vkvars.h"
#include "tables/shell/pitem.h"  // PT_MOL
#include "tables/shell/tableeval.h"

namespace columnkeys {

// A column that holds what its expression gave for the rows of mask from
// inputs of a key: computing it again from inputs of that key gives those
// values again.
struct Note {
  const void* column;  // the column's descriptor
  KivString expression;
  unsigned int mask;
  uint64_t inputs, values;
};
std::vector<Note> notes;
// One note a column; a project of more columns notes the latest only.
const size_t kMostNotes = 4096;

// The fresh keys build column keeps (null: none kept), and the open
// FreshColumnKeys.
std::unordered_map<const ChemicalData*, uint64_t>* fresh = nullptr;
int freshRuns = 0;

struct Hash {
  uint64_t h = 1469598103934665603ull;
  void mix(uint64_t v) { h = (h ^ v) * 1099511628211ull; }
};

// The chemical column a keyed expression counts in, or -1: a call of the
// registry's Nof_Fragments on a column of the table (no arguments of its
// own) and a constant text.
int countedColumn(const VekTableEval& e) {
  const KivEvalNode* n = e.root.get();
  const S_VATB* t = e.table.record();
  if (!n || !t || !n->isLeaf() || n->index < KivEval::BuiltinBase || n->index > KivEval::BuiltinLast ||
      n->children.size() != 2)
    return -1;
  KivEvalFuncSearch& registry = kivEvalBuiltins();
  const int f = n->index - KivEval::BuiltinBase;
  if (f >= registry.functions.size() || registry.functions[f]->findEvalFn() != ef_Nof_Fragments) return -1;
  const KivEvalNode* chem = n->child(0);
  const KivEvalNode* pattern = n->child(1);
  if (!chem || !pattern || !chem->isLeaf() || chem->children.size() != 0 || chem->index < 0 ||
      chem->index >= t->nCol)
    return -1;
  if (!pattern->isConstantLeaf() || pattern->value.type() != KV_String) return -1;
  const int col = chem->index;
  if (!t->tb || !t->tbty || (t->tbty[col] | 1) != WD_PARRAY) return -1;
  const S_VAPTAY* p = static_cast<const S_VAPTAY*>(t->tb[col]);
  if (!p || p->itemKind != PT_MOL || !p->pt || p->size != t->nRow || !t->ms) return -1;
  return col;
}

// The content key of a cell's chemical outside a pass: the one build
// column keeps, or taken now.
uint64_t freshKey(const ChemicalData* c) {
  if (!fresh) return chemContentKey(c);
  auto found = fresh->find(c);
  if (found != fresh->end()) return found->second;
  const uint64_t key = chemContentKey(c);
  fresh->emplace(c, key);
  return key;
}

// A hash of an integer column's values; 0 for a column of another type.
uint64_t valuesKey(const S_VATB* t, int col) {
  if (!t || col < 0 || col >= t->nCol || !t->tb || !t->tbty || (t->tbty[col] | 1) != WD_IARRAY) return 0;
  const S_VAIIAY* a = static_cast<const S_VAIIAY*>(t->tb[col]);
  if (!a || !a->pt || a->size != t->nRow) return 0;
  Hash h;
  h.mix(uint64_t(uint32_t(a->size)) | uint64_t(uint32_t(t->tbty[col])) << 32);
  for (int i = 0; i + 1 < a->size; i += 2) h.mix(uint64_t(uint32_t(a->pt[i])) | uint64_t(uint32_t(a->pt[i + 1])) << 32);
  if (a->size & 1) h.mix(uint64_t(uint32_t(a->pt[a->size - 1])));
  return h.h | 1;  // never 0
}

Note* noteOf(const void* column) {
  for (Note& n : notes)
    if (n.column == column) return &n;
  return nullptr;
}

}  // namespace columnkeys

using namespace columnkeys;

uint64_t columnInputsKey(const VekTableEval& e, bool counted) {
  const int col = countedColumn(e);
  if (col < 0) return 0;
  const S_VATB* t = e.table.record();
  const S_VAPTAY* p = static_cast<const S_VAPTAY*>(t->tb[col]);
  Hash h;
  h.mix(uint64_t(uint32_t(t->nRow)) | uint64_t(uint32_t(col)) << 32);
  h.mix(uint64_t(uintptr_t(p)) ^ uint64_t(e.rowMask) << 48);
  for (int i = 0; i < t->nRow; i++) {
    if (!(static_cast<unsigned int>(t->ms[i]) & e.rowMask)) {
      h.mix(0);
      continue;
    }
    const ChemicalData* c = static_cast<const ChemicalData*>(p->pt[i]);
    const uint64_t key = !c ? 1 : counted ? chemContentKey(c) : freshKey(c);
    if (!key) return 0;  // what a count saw is not known
    h.mix(key);
  }
  return h.h | 1;  // never 0
}

int countedPattern(const VekTableEval& e, const KivVariant** pattern) {
  const int col = countedColumn(e);
  if (col >= 0) *pattern = &e.root.get()->child(1)->value;
  return col;
}

void noteColumnValues(const VekTable& t, int col, const KivString& expression, unsigned int mask,
                      uint64_t inputs) {
  const S_VATB* r = t.record();
  if (!r || col < 0 || col >= r->nCol || !r->tb) return;
  const void* column = r->tb[col];
  Note* n = noteOf(column);
  const uint64_t values = valuesKey(r, col);
  // A page's counts may end at its time limit: their values are not noted.
  if (!inputs || !values || pageInput()) {
    if (n) *n = Note{nullptr, KivString(), 0, 0, 0};
    return;
  }
  if (!n) {
    if (notes.size() >= kMostNotes) notes.erase(notes.begin());
    notes.push_back(Note{});
    n = &notes.back();
  }
  *n = Note{column, expression, mask, inputs, values};
}

bool columnValuesCurrent(const VekTable& t, int col, const VekTableEval& e, const KivString& expression) {
  const S_VATB* r = t.record();
  if (!r || col < 0 || col >= r->nCol || !r->tb || pageInput()) return false;
  const Note* n = noteOf(r->tb[col]);
  if (!n || n->mask != e.rowMask || n->expression != expression) return false;
  if (n->values != valuesKey(r, col)) return false;
  return n->inputs == columnInputsKey(e);
}

FreshColumnKeys::FreshColumnKeys() {
  if (freshRuns++ == 0) fresh = new std::unordered_map<const ChemicalData*, uint64_t>;
}

FreshColumnKeys::~FreshColumnKeys() {
  if (--freshRuns > 0) return;
  delete fresh;
  fresh = nullptr;
}

void freshKeysChanged() {
  if (fresh) fresh->clear();
}
