// Fuzz harness of the editing library and the hive's links. Byte 0 picks
// the run. Edit runs build a small keyed table from the bytes (ids 0 and
// repeats allowed, a repeated column name possible) and play a sequence of
// inserts, updates, deletes, batches, undos and redos on a copy through the
// operation stack: rows never vanish, the stack position stays within its
// operations, the source table never changes, and undoing every group gives
// back the copy (rows the stack added stay, deleted). Link runs build a
// random hive over a random content: the link lists hold each link twice,
// Dijkstra's distances are within bounds, each predecessor one step closer
// and linked, the breadth-first distances agree, the directly linked nodes
// come ascending and unique, and the join builder's statement names every
// table it joins by its escaped name.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "base/eval/kivtable.h"
#include "base/values/kivbitset.h"
#include "base/values/kivvariantvector.h"
#include "fuzz/fuzzseeds.h"
#include "sql/client/vksql.h"
#include "sql/client/vksqlaccess.h"
#include "sql/client/vksqlfield.h"
#include "sql/dravex/dravexhive.h"
#include "sql/dravex/dravexlinks.h"
#include "sql/dravex/kivdbtable.h"
#include "sql/dravex/sqlite/vksql_sqlite.h"

namespace {

class ByteReader {
public:
  ByteReader(const uint8_t* p, size_t n) : p_(p), n_(n) {}
  uint8_t byte() { return pos_ < n_ ? p_[pos_++] : 0; }
  bool more() const { return pos_ < n_; }

private:
  const uint8_t* p_;
  size_t n_;
  size_t pos_ = 0;
};

const char* const kNames[] = {"a", "b", "id", "nope"};

KivStringVector names(std::initializer_list<const char*> list) {
  KivStringVector v(0);
  for (const char* n : list) v.append(KivString(n));
  return v;
}

// Columns id, a and b (or a twice); up to 7 rows of ids 0 to 5.
KivTable startTable(ByteReader& in) {
  const uint8_t head = in.byte();
  KivTable t;
  GVector<KivVariantType> types(0);
  for (KivVariantType k : {KV_Int, KV_String, KV_String}) types.append(k);
  t.setColumns(head & 0x80 ? names({"id", "a", "a"}) : names({"id", "a", "b"}), types);
  const int n = head % 8;
  t.growToSize(n);
  for (int r = 0; r < n; ++r) {
    t.columns.r(0).values.setElementAt(r, KivVariant(in.byte() % 6));
    t.columns.r(1).values.setElementAt(r, KivVariant(KivString("a") + KivString::number(unsigned(r))));
    t.columns.r(2).values.setElementAt(r, KivVariant(KivString("b") + KivString::number(unsigned(r))));
  }
  return t;
}

std::vector<std::string> cells(const KivTable& t, int rows) {
  std::vector<std::string> out;
  for (int r = 0; r < rows; ++r)
    for (int c = 0; c < t.columnCount(); ++c) out.push_back(t.cell(r, c).toString().c_str());
  return out;
}

// One operation from the bytes: type, id, a mask of names and their values.
KivTableOperation operation(ByteReader& in) {
  const uint8_t head = in.byte();
  const KivTableOperationType type = static_cast<KivTableOperationType>(head % 4);
  const int64_t id = in.byte() % 12;
  KivStringVector columns(0);
  KivVariantVector values(0);
  const uint8_t mask = in.byte();
  for (int k = 0; k < 4; ++k) {
    if (!(mask & (1 << k))) continue;
    columns.append(KivString(kNames[(mask >> 4) & 1 ? 3 - k : k]));
    values.append(KivVariant(KivString("v") + KivString::number(unsigned(in.byte()))));
  }
  // Now and then one value too few.
  if ((head & 0x40) && values.size() > 0) values.removeLast();
  return KivTableOperation(type, "t", "id", id, columns, values);
}

// Applies what the last add call stacked. With a fixed group the last
// group also holds earlier, applied operations, which applyLastGroupTo
// would apply a second time (an update then saves its own values as the
// old ones); without one the two are the same.
void applyAdded(KivTableOperationStack& stack, KivDBTable& copy, int before) {
  if (stack.fixedGroup == 0) {
    stack.applyLastGroupTo(copy);
    return;
  }
  for (int i = before; i < stack.position; ++i) stack.operations.r(i).applyTo(copy);
}

void editRun(ByteReader& in) {
  const KivTable source = startTable(in);
  const std::vector<std::string> sourceCells = cells(source, source.rowCount());
  KivDBTable copy(source, "id");
  KivTableOperationStack stack;
  int rows = copy.rowCount();
  for (int step = 0; step < 96 && in.more(); ++step) {
    const uint8_t what = in.byte();
    const int before = stack.position;
    switch (what % 5) {
      case 0:
      case 1:
        stack.addOperation(operation(in));
        applyAdded(stack, copy, before);
        break;
      case 2: {
        GVector<KivTableOperation> batch(0);
        for (int k = 0; k < 1 + (what >> 5) % 3; ++k) batch.append(operation(in));
        stack.addOperations(batch);
        applyAdded(stack, copy, before);
        break;
      }
      case 3:
        if (what & 0x80) stack.fixedGroup = stack.fixedGroup ? 0 : 1 + (what >> 3) % 4;
        stack.undoLastGroup(copy);
        break;
      case 4: stack.redoLastGroup(copy); break;
    }
    if (copy.rowCount() < rows) abort();
    rows = copy.rowCount();
    if (stack.position < 0 || stack.position > stack.operations.size()) abort();
  }
  while (stack.undoLastGroup(copy)) {
  }
  if (stack.position != 0) abort();
  if (cells(source, source.rowCount()) != sourceCells) abort();
  if (cells(copy, source.rowCount()) != sourceCells) abort();
  for (int r = source.rowCount(); r < copy.rowCount(); ++r)
    if (copy.cell(r, 0).toInt() != 0) abort();
}

const char* const kTables[] = {"t0", "t1", "t2", "t3", "t4", "t5"};
const char* const kColumns[] = {"id", "molid", "x", "y"};

void linkRun(ByteReader& in) {
  const int nTables = 1 + in.byte() % 6;
  SqlDatabaseContent content(KivString("main"));
  content.tableNames = KivStringVector(0);
  content.fields = GVector<SqlFieldVector>(0);
  content.mainTable = GVector<int>(0);
  for (int t = 0; t < nTables; ++t) {
    content.tableNames.append(KivString(kTables[t]));
    SqlFieldVector fields(0);
    const uint8_t mask = in.byte();
    for (int c = 0; c < 4; ++c)
      if (mask & (1 << c)) fields.append(SqlField(KivString(kColumns[c]), KV_Int, 0));
    content.fields.append(fields);
    content.mainTable.append(-1);
  }
  content.buildTableSearch();
  DravexHive hive;
  {
    KivTable t;
    GVector<KivVariantType> types(0);
    for (KivVariantType k : {KV_Int, KV_Int, KV_String, KV_String, KV_Int, KV_String, KV_String, KV_String,
                             KV_String, KV_Int, KV_Real})
      types.append(k);
    t.setColumns(names({"id", "parent_id", "title", "v", "o", "node_type", "schema_name", "table_name", "column_name",
                        "linked_id", "link_weight"}),
                 types);
    hive.setQueriedTable(t);
  }
  const int nRows = in.byte() % 24;
  for (int r = 0; r < nRows; ++r) {
    int row = -1;
    const uint8_t a = in.byte(), b = in.byte(), c = in.byte();
    KivVariantVector values(0);
    values.append(KivVariant(int(b % 8)));
    values.append(KivVariant(b & 0x80 ? "table" : "column"));
    values.append(KivVariant(kTables[(b >> 3) % 7 % 6]));
    values.append(KivVariant(kColumns[c % 5 % 4]));
    values.append(KivVariant(int((c >> 3) % 31)));
    hive.insertRow(row, 1 + a % 30, names({"parent_id", "node_type", "table_name", "column_name", "linked_id"}),
                   values);
  }
  const GVector<DravexForeignKeyList> lists = buildHiveLinkLists(content, hive);
  if (lists.size() != nTables) abort();
  int forward = 0, reversed = 0;
  for (int t = 0; t < nTables; ++t)
    for (int k = 0; k < lists[t].size(); ++k) {
      const DravexForeignKey& e = lists[t][k];
      if ((e.reversed ? e.toTable : e.fromTable) != t) abort();
      (e.reversed ? reversed : forward) += 1;
    }
  if (forward != reversed) abort();
  const int source = in.byte() % nTables;
  NumVector<int> distances;
  const NumVector<int> predecessors = DravexForeignKeyList::calcShortestPathDijkstra(lists, source, distances);
  const NumVector<int> breadth = DravexForeignKeyList::distancesToTables(lists, source);
  if (distances[source] != 0 || predecessors[source] != -1) abort();
  for (int t = 0; t < nTables; ++t) {
    if (distances[t] == kDravexNoPath) {
      if (predecessors[t] != -1 || breadth[t] != kDravexUnreachable) abort();
      continue;
    }
    if (distances[t] < 0 || distances[t] >= nTables || breadth[t] != distances[t]) abort();
    if (t == source) continue;
    const int p = predecessors[t];
    if (p < 0 || p >= nTables || distances[p] + 1 != distances[t]) abort();
    bool linked = false;
    for (int k = 0; k < lists[p].size(); ++k) linked |= lists[p][k].neighbour() == t;
    if (!linked) abort();
  }
  for (int r = 0; r < hive.rowCount(); ++r) {
    const GVector<int> near = hive.listDirectlyLinkedNodesFor(r);
    for (int k = 0; k < near.size(); ++k)
      if (near[k] < 0 || near[k] >= hive.rowCount() || (k > 0 && near[k] <= near[k - 1])) abort();
  }
  if (hive.rowCount() == 0) return;
  VekSqlite session;
  KivStringVector wanted(0);
  for (int k = 0; k < 4; ++k) {
    const uint8_t f = in.byte();
    wanted.append(KivString(kTables[f % 6]) + "." + (f & 0x40 ? KivString("*") : KivString(kColumns[(f >> 3) % 4])));
  }
  KivBitSet used;
  const KivString statement =
      session.detectJoinsByFields(hive, content, in.byte() % hive.rowCount(), wanted, nullptr, nullptr, &used);
  if (statement.isNull()) return;
  for (int t = 0; t < used.size(); ++t)
    if (used[t] && statement.find(KivString("`") + kTables[t] + "`") < 0) abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  ByteReader in(data, size);
  if (in.byte() & 1)
    linkRun(in);
  else
    editRun(in);
  return 0;
}

VKB_FUZZ_SEEDS(out) {
  // An edit run: three rows, inserts, an update, a delete, undo and redo.
  const uint8_t edits[] = {0, 3, 1, 2, 3, 0, 1, 7, 0x13, 'x', 'y', 1, 2, 1, 0x01, 'q', 2, 3, 2, 0, 3, 4, 2, 0x21,
                           1, 5, 0x03, 'r', 's', 3, 1, 0, 1};
  out.add("edits", edits, sizeof edits);
  // A link run: four tables, a few hive rows with links, a join.
  const uint8_t links[] = {1, 3, 0x0f, 0x0f, 0x0f, 0x0f, 5, 1, 0x80, 0x01, 2, 0x08, 0x09, 3, 0x10, 0x11,
                           4, 0x18, 0x19, 5, 0x01, 0x12, 0, 0x01, 0x42, 0x0a, 0x13, 0};
  out.add("links", links, sizeof links);
}
