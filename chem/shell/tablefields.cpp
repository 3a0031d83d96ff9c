// Typed data-field columns of the RD and mol2 table readers.
#include "chem/shell/tablefields.h"

#include <strings.h>

#include "base/values/kivstring.h"
#include "base/values/kivstringvector.h"
#include "base/values/kivvariant.h"
#include "base/values/numvector.h"
#include "tables/shell/vektable.h"

// A linear scan that ignores case, so "LogP" and "LOGP" share one column titled with the spelling
// met first. Columns are only ever appended, so a returned index stays valid.
int FieldColumns::find(const char* name) const {
  for (size_t k = 0; k < columns_.size(); k++)
    if (strcasecmp(columns_[k].name.c_str(), name) == 0) return static_cast<int>(k);
  return -1;
}

// Has to run before the first store of that name: an existing column is left as it is and would
// still reach the table.
void FieldColumns::reserve(const char* name) {
  if (find(name) >= 0) return;
  Column c;
  c.name = name;
  c.kind = RESERVED;
  columns_.push_back(std::move(c));
}

void FieldColumns::store(const char* name, int row, const KivVariant& value) {
  // Checked before the lookup, so a row out of range does not create a column either.
  if (row < 0 || row >= rows_) return;
  int k = find(name);
  if (k < 0) {
    Column c;
    c.name = name;
    // The first value fixes the kind for good: after an integer 3, a later 2.5 goes through toInt.
    c.kind = value.type() == KV_Int ? INT : value.type() == KV_Real ? REAL : TEXT;
    size_t n = static_cast<size_t>(rows_);
    if (c.kind == INT) c.ints.assign(n, 0);
    else if (c.kind == REAL) c.reals.assign(n, 0.0);
    else c.texts.assign(n, std::string());
    columns_.push_back(std::move(c));
    k = static_cast<int>(columns_.size()) - 1;
  }
  // Taken only after the push_back above, which may move the columns.
  Column& c = columns_[static_cast<size_t>(k)];
  size_t r = static_cast<size_t>(row);
  if (c.kind == INT) c.ints[r] = static_cast<int>(value.toInt());
  else if (c.kind == REAL) c.reals[r] = value.toReal();
  else if (c.kind == TEXT) c.texts[r] = value.toString().c_str();
}

bool FieldColumns::addTo(VekTable& t) const {
  for (const Column& c : columns_) {
    KivString name(c.name.c_str());
    void* added = nullptr;
    if (c.kind == INT) {
      NumVector<int> v(rows_);
      for (int i = 0; i < rows_; i++) v.setAt(i, c.ints[static_cast<size_t>(i)]);
      added = t.addIarrayColumn(name, v, -1, 0);
    } else if (c.kind == REAL) {
      NumVector<double> v(rows_);
      for (int i = 0; i < rows_; i++) v.setAt(i, c.reals[static_cast<size_t>(i)]);
      added = t.addRarrayColumn(name, v, -1, 0);
    } else if (c.kind == TEXT) {
      // Rows without the field hold "", never a null text.
      KivStringVector v;
      for (int i = 0; i < rows_; i++) v.append(KivString(c.texts[static_cast<size_t>(i)].c_str()));
      added = t.addSarrayColumn(name, v, -1, 0);
    } else {
      continue;
    }
    // Columns added before the failure stay in t.
    if (!added) return false;
  }
  return true;
}
