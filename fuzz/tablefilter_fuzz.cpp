// Fuzz harness of the row filters (page scripts hand over filter texts):
// the text is parsed by the row evaluator over fixed columns, evaluated on
// a row, and turned into a filter. A filter's text must give the same
// filter text again and the same truth on a few rows as the expression;
// then the bytes after the first NUL drive removals and additions of
// conditions on the tree, whose text must still be writable.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "base/eval/kivvariantroweval.h"
#include "fuzz/fuzzseeds.h"

namespace {

KivStringVector names() {
  KivStringVector n;
  for (const char* s : {"Mass", "Name", "Mol", "n", "Flag", "Pi"}) n.append(KivString(s));
  return n;
}

GVector<KivVariantType> types() {
  GVector<KivVariantType> t(6);
  t.r(0) = KV_Real;
  t.r(1) = KV_String;
  t.r(2) = KV_Chemical;
  t.r(3) = KV_Int;
  t.r(4) = KV_Logical;
  t.r(5) = KV_Real;
  return t;
}

// A few rows to evaluate on: Mass, Name, n, Pi.
void setRow(KivVariantRowEval& e, int k) {
  static const double mass[] = {301.5, -2.0, 0.0};
  static const char* const text[] = {"ab1", "xAB", ""};
  static const int n[] = {4, -1, 300};
  e.row.r(0) = KivVariant(mass[k]);
  e.row.r(1) = KivVariant(text[k]);
  e.row.r(3) = KivVariant(n[k]);
  e.row.r(5) = KivVariant(3.5 * k);
}

// The truth of an expression on each row, one bit per row.
int truths(const char* text, bool namesAsColumns) {
  KivEval::resetErrorCount(nullptr);
  KivVariantRowEval e(names(), types());
  e.namesAsColumns = namesAsColumns;
  if (!e.setExpression(text)) return -1;
  int bits = 0;
  for (int k = 0; k < 3; ++k) {
    setRow(e, k);
    if (e.eval().toBool()) bits |= 1 << k;
  }
  return bits;
}

// The filter text of an expression; null when there is no filter.
KivString filterText(const char* text, bool namesAsColumns, TableFilter& f) {
  KivEval::resetErrorCount(nullptr);
  KivVariantRowEval e(names(), types());
  e.namesAsColumns = namesAsColumns;
  if (!e.setExpression(text)) return KivString();
  setRow(e, 0);
  e.eval().toString();
  KivString error;
  if (!e.initializeFilter(f, &error)) {
    if (f.root || error.isNull()) abort();  // a refusal says why and leaves no tree
    return KivString();
  }
  return f.toFilterString();
}

// Every node of the tree, depth first.
void collect(TableFilterBase* n, GVector<TableFilterBase*>& out) {
  if (!n) return;
  out.append(n);
  if (n->isCondition()) return;
  TableFilterOperation* op = static_cast<TableFilterOperation*>(n);
  for (int i = 0; i < op->children.size(); ++i) collect(op->children[i].get(), out);
}

void edit(TableFilter& f, const uint8_t* steps, size_t n) {
  for (size_t i = 0; i < n && f.root; ++i) {
    GVector<TableFilterBase*> nodes(0);
    collect(f.root.get(), nodes);
    TableFilterBase* target = nodes[steps[i] % nodes.size()];
    if (steps[i] & 0x80) {
      f.removeNode(target);
    } else {
      TableFilterCondition* c = new TableFilterCondition();
      c->column = steps[i] % 4;
      c->value = KivVariant(static_cast<int>(steps[i]));
      c->setFilterFromEvalOperation(OpGt);
      f.addAndConditionToNode(target, c);
    }
    f.toFilterString();
  }
}

}  // namespace

VKB_FUZZ_SEEDS(out) {
  out.add("and", std::string("\0", 1) + "Mass > 300 & Name ~^ 'ab1'");
  out.add("not", std::string("\0", 1) + "!(Mass > 3 & Mass < 9) | n != null");
  out.add("nested", std::string("\1", 1) + "n > 1 & ((Name ~ 'a.c' | Pi > 3) & Mol ~~ 'C')" +
                        std::string("\0\x81\x02\x83", 4));
  out.add("refused", std::string("\0", 1) + "300 < Mass | n in {1, 2} | Sqrt(n) > 1");
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  std::string all(reinterpret_cast<const char*>(data + 1), size - 1);
  std::string text = all.c_str();
  bool namesAsColumns = data[0] & 1;
  TableFilter f;
  KivString first = filterText(text.c_str(), namesAsColumns, f);
  if (!first.isNull()) {
    TableFilter g;
    KivString second = filterText(first.c_str(), namesAsColumns, g);
    if (second.isNull() || !(second == first)) {
      std::fprintf(stderr, "tablefilter_fuzz: '%s' gave '%s', which gave '%s'\n", text.c_str(),
                   first.c_str(), second.isNull() ? "(none)" : second.c_str());
      abort();
    }
    // The filter's text means what the expression meant.
    int before = truths(text.c_str(), namesAsColumns), after = truths(first.c_str(), namesAsColumns);
    if (before != after) {
      std::fprintf(stderr, "tablefilter_fuzz: '%s' (%d) and its filter '%s' (%d) differ\n",
                   text.c_str(), before, first.c_str(), after);
      abort();
    }
  }
  size_t rest = text.size() + 1 < all.size() ? text.size() + 1 : all.size();
  edit(f, reinterpret_cast<const uint8_t*>(all.data()) + rest, all.size() - rest);
  return 0;
}
