// compare dravex: how far two chemical tables of one database hold the
// same compounds, by the distinct unique keys of their "_ukey" tables;
// the counts into I_out and, while l_info is on, three information lines.
#include <cstdlib>

#include "base/eval/kivtable.h"
#include "base/values/kivsort.h"
#include "base/values/kivstringvector.h"
#include "engine/shell/interp/cmwords.h"
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/interp/vocabulary.h"
#include "engine/shell/vars/vkvars.h"
#include "engine/util/vkalloc.h"
#include "sql/client/vkcommon_msg.h"
#include "sql/client/vksql.h"
#include "sql/client/vksqlfield.h"
#include "sql/dravex/vksql_cmdsupport.h"
#include "sql/dravex/vksql_commands.h"

namespace vksql_compare_cpp {

const char* const kCompareSyntax = "Syntax:\n compare dravex <s_table1> <s_table2>\n";

// One field with FIELD_PKEY is enough. A table described with no fields gives false, so
// vkCompareDravex refuses it before reading any keys.
bool hasPrimaryKey(VekSql& s, const KivString& table) {
  SqlFieldVector fields = s.describeTable(table, 1 | 32, nullptr);
  for (int i = 0; i < fields.size(); ++i)
    if (fields[i].flags & FIELD_PKEY) return true;
  return false;
}

// The distinct keys of the table's unique-key table, sorted; a null
// vector when the query fails or gives no rows.
KivStringVector distinctKeys(VekSql& s, const KivString& table, const KivString& column) {
  // Declared outside the try so that the rows outlive it; a thrown query error ends here as a null
  // vector.
  KivTable rows;
  try {
    // The column name goes in unescaped, which holds because the caller passes one of two fixed
    // names. The "order by" sits inside an SQL comment, so the order needed later comes from
    // kivSort alone.
    rows = s.queryTable(KivString("select t.molid,t.") + column + " from " + s.escapedTableName(table + "_ukey") +
                            " as t /*order by " + column + "*/ ",
                        0);
  } catch (const VekSql::Error&) {
    return KivStringVector();
  }
  // The key is read from cell 1, hence the test for two columns. A table without key rows counts
  // as a failure, so the caller never compares an empty list.
  if (rows.rowCount() == 0 || rows.columnCount() < 2) return KivStringVector();
  KivStringVector keys(0);
  for (int r = 0; r < rows.rowCount(); ++r) keys.append(rows.cell(r, 1).toString());
  // Several molecules may share one key; after these two steps each key stands once, in ascending
  // order, as commonCount requires.
  kivSort(keys, 1);
  kivMakeUnique(keys);
  return keys;
}

// Merges two sorted lists without duplicates. With a = {A, C, D} and b = {B, C, D, E}: A is passed
// over, then B, then C and D match, and the end of a stops the loop with 2.
int commonCount(const KivStringVector& a, const KivStringVector& b) {
  int i = 0, j = 0, c = 0;
  while (i < a.size() && j < b.size()) {
    // The order the sort used.
    if (a[i] == b[j]) {
      ++c;
      ++i;
      ++j;
    } else if (a[i] < b[j]) {
      ++i;
    } else {
      ++j;
    }
  }
  return c;
}

// Puts three integers into the shell array I_out; false when that name is missing or is no integer
// array.
bool storeOut(const int* v) {
  int type = 0;
  S_VAIIAY* r = static_cast<S_VAIIAY*>(fnimnaValue("I_out", &type));
  if (!r || type != WD_IARRAY) return false;
  void* p = vkRealloc(r->pt, sizeof(int), 3, "I_out->pt", "int", __FILE__, __LINE__);
  // Until here r is untouched, so a failed allocation leaves the array with its old pointer and
  // size.
  if (!p) return false;
  r->pt = static_cast<int*>(p);
  r->size = 3;
  for (int k = 0; k < 3; ++k) r->pt[k] = v[k];
  return true;
}

// (k - c) / k in percent, in single precision, halves rounded up.
int percentOf(int unique, int k) {
  // Keeps the division below from a zero total.
  if (k <= 0) return 0;
  // 2 of 3 gives 66.67, plus 0.5 is 67.17, cut to 67; 1 of 8 gives 12.5 and becomes 13.
  float f = float(unique) / float(k) * 100.0f;
  return int(f + 0.5f);
}

}  // namespace vksql_compare_cpp

int vkCompareDravex() {
  using namespace vksql_compare_cpp;
  KivString first(gecmst(nullptr));
  KivString second;
  // Both names may come as one argument, "a,b". Empty parts are kept so that "a," still splits in
  // two and ends in the syntax message; "a,b,c" has three parts and stays whole as the first name.
  GVector<KivString> pieces = first.split(',', KivString::KeepEmptyParts);
  if (!pieces.isNull() && pieces.size() == 2) {
    second = pieces[1];
    first = pieces[0];
  } else {
    second = KivString(gecmst(nullptr));
  }
  if (first.isEmpty() || second.isEmpty()) return wrer("%s", kCompareSyntax), 0;
  const bool stereo = gecmop(cm_stereo) != 0;
  // The answer is dropped: this word has no effect on the comparison.
  gecmop(cm_cistrans);
  const KivString column(stereo ? "molkey" : "molkeyns");
  URefPointer<VekSql> session = dravexCommandSession();
  if (!session) return 0;
  VekSql& s = *session;
  if (!s.tableExists(first)) return wrer("table '%s' does not exist", first.c_str()), 0;
  if (!s.tableExists(second)) return wrer("table '%s' does not exist", second.c_str()), 0;
  if (!hasPrimaryKey(s, first)) return wrer("primary key column not found in %s.", first.c_str()), 0;
  if (!hasPrimaryKey(s, second)) return wrer("primary key column not found in %s.", second.c_str()), 0;
  KivStringVector a = distinctKeys(s, first, column);
  KivStringVector b = distinctKeys(s, second, column);
  const char* const hint = "Cannot query query unique keys for '%s'. Hint: rebuild unique keys.";
  if (a.isNull()) return wrer(hint, first.c_str()), 0;
  if (b.isNull()) return wrer(hint, second.c_str()), 0;
  const int c = commonCount(a, b);
  // With 5 and 4 distinct keys and 3 in common, the counts are 2, 1 and 3.
  const int counts[3] = {a.size() - c, b.size() - c, c};
  // Stored before the l_info test, so scripts get the counts even with information lines off.
  if (!storeOut(counts)) return 0;
  if (Virova_ri::l_info()) {
    wrou(" Info> Number of unique records in %s = %d ( %d%% )\n", first.c_str(), counts[0],
         percentOf(counts[0], a.size()));
    wrou(" Info> Number of unique records in %s = %d ( %d%% )\n", second.c_str(), counts[1],
         percentOf(counts[1], b.size()));
    wrou(" Info> Number of overlapping records = %d\n", c);
  }
  return 1;
}
