// Tests of the user directory's index of ids: ids in row order, a repeated
// id ending the index, and an empty keyed table clearing it.
#include <gtest/gtest.h>

#include <map>
#include <vector>

#include "base/eval/kivtable.h"
#include "base/values/kivstringvector.h"
#include "base/values/kivvariantvector.h"
#include "base/values/numvector.h"
#include "sql/dravex/dravexuserdir.h"

namespace dravex_userdir_test {

// A table of one integer column "id" holding the ids, and a text column.
KivTable keyed(const std::vector<int>& ids) {
  KivStringVector names;
  names.append(KivString("id"));
  names.append(KivString("name"));
  GVector<KivVariantType> types;
  types.append(KV_Int);
  types.append(KV_String);
  KivTable t;
  t.setColumns(names, types);
  const NumVector<int> noMap;
  for (int id : ids) {
    KivVariantVector row;
    row.append(KivVariant(id));
    row.append(KivVariant(KivString("u")));
    EXPECT_GE(t.appendRow(row, noMap), 0);
  }
  return t;
}

std::map<int, int> indexOf(const DravexUserDirectory& d) {
  std::map<int, int> out;
  for (auto it = d.rowByKey.begin(); it != d.rowByKey.end(); ++it) out[it.key()] = it.value();
  return out;
}

TEST(DravexUserDirectoryTest, IndexesIdsUpToTheFirstRepeat) {
  struct Case {
    std::vector<int> ids;
    std::map<int, int> index;
  } cases[] = {
      {{5, 7, 9}, {{5, 0}, {7, 1}, {9, 2}}},
      {{5, 7, 5, 9}, {{5, 0}, {7, 1}}},
      {{3}, {{3, 0}}},
      {{}, {}},
  };
  for (const Case& c : cases) {
    DravexUserDirectory d;
    const KivTable second = keyed({1, 2});
    d.setTables(keyed(c.ids), second);
    EXPECT_EQ(indexOf(d), c.index) << c.ids.size();
    EXPECT_EQ(d.keyedTable.rowCount(), static_cast<int>(c.ids.size()));
    EXPECT_EQ(d.secondTable.rowCount(), 2);
  }
}

TEST(DravexUserDirectoryTest, AnEmptyKeyedTableClearsTheIndex) {
  DravexUserDirectory d;
  d.setTables(keyed({5, 7}), KivTable());
  ASSERT_EQ(indexOf(d).size(), 2u);
  d.setTables(keyed({}), KivTable());
  EXPECT_TRUE(indexOf(d).empty());
  EXPECT_EQ(d.keyedTable.rowCount(), 0);
}

}  // namespace dravex_userdir_test
