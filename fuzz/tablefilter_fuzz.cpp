// Fuzz harness of the row filters (page scripts hand over filter texts):
// the text is parsed by the row evaluator over fixed columns, evaluated on
// a row, and turned into a filter. A filter's text must give the same
// filter text again; then the bytes after the first NUL drive removals and
// additions of conditions on the tree, whose text must still be writable.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "base/kivvariantroweval.h"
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

// The filter text of an expression; null when there is no filter.
KivString filterText(const char* text, bool namesAsColumns, TableFilter& f) {
  KivEval::resetErrorCount(nullptr);
  KivVariantRowEval e(names(), types());
  e.namesAsColumns = namesAsColumns;
  if (!e.setExpression(text)) return KivString();
  e.row.r(0) = KivVariant(301.5);
  e.row.r(1) = KivVariant("ab1");
  e.row.r(3) = KivVariant(4);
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
  }
  size_t rest = text.size() + 1 < all.size() ? text.size() + 1 : all.size();
  edit(f, reinterpret_cast<const uint8_t*>(all.data()) + rest, all.size() - rest);
  return 0;
}
