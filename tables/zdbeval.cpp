// TessEval: a filter expression over the columns of a ZDB table, and the
// scan that evaluates it on the rows of a file in order.
#include <climits>  // for INT_MAX

#include "base/kivvariantvector.h"
#include "tables/zdb.h"

TessEval::TessEval(TableEssence* t) : table(t) {}

TessEval::~TessEval() {}

int TessEval::funcHash(const KivString& name, int, KivVariantType& type) {
  const int i = table ? table->findColumnByName(name) : -1;
  if (i < 0) return UnknownName;
  if (i >= BuiltinBase) return IndexTooLarge;
  type = table->columns[i]->variantType();
  return i;
}

KivVariant TessEval::funcI(int id, const KivVariantVector&) const {
  // While parsing, column names must not fold into constants.
  if ((flags & ParsingFlag) || !table || id < 0 || id >= table->columns.size()) return KivVariant();
  const ColumnPack* c = table->columns[id];
  return c->hasValue ? c->getAsVariant_v() : KivVariant();
}

KivBitSet TessEval::runSelectQuery(FILE* f, int maxHits) {
  if (!table || table->columns.isEmpty()) return KivBitSet();
  if (!table->begin(f)) return KivBitSet();
  KivBitSet rows(0);
  bool ok = true;
  const int limit = maxHits == -1 ? INT_MAX : (maxHits < 0 ? 0 : maxHits);
  KivString buffer;
  for (int hits = 0; hits < limit;) {
    if (!table->readNextRow(f, &ok, buffer)) break;
    const bool match = eval().toBool();
    rows.append(match);
    if (match) ++hits;
  }
  return ok ? rows : KivBitSet();
}
