// The user directory's tables and its index of ids.
#include "sql/dravex/dravexuserdir.h"

#include "base/values/numvector.h"

void DravexUserDirectory::setTables(const KivTable& keyed, const KivTable& second) {
  keyedTable = keyed;
  secondTable = second;
  rowByKey = KivMap<int, int>();
  if (keyedTable.rowCount() == 0 || keyedTable.columnCount() == 0) return;
  const NumVector<int> ids = keyedTable.columns[0].values.toIVector();
  // Ids are indexed in row order up to the first one seen before: that row
  // and the later ones cannot be found by id.
  for (int row = 0; row < ids.size(); ++row) {
    if (rowByKey.find(ids[row]) != rowByKey.end()) break;
    rowByKey[ids[row]] = row;
  }
}
