// One million rows (Mass Real, Name String, n Int) as a KivTable and in an
// in-process sqlite3 database: the filter Mass > 300 & Name ~^ 'ab1' and
// the formula Mass*2 + n through KivVariantRowEval, each parsed once,
// against sqlite3's count(*) ... where mass > 300 and name glob 'ab1*' and
// sum(mass*2 + n). Counts and sums must agree; the heap allocations of one
// pass over the rows are counted. Also reads 1M x 3 CSV cells (and a
// quarter of them, to show the time is linear). Prints the ratios against
// their targets; nothing here fails a build.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <string>

#include "base/eval/kivtable.h"
#include "base/eval/kivvariantroweval.h"
#include "base/values/kivstring.h"
#include "base/values/kivvariantvector.h"
#include "base/values/numvector.h"
#include "bench/ratio.h"

// Heap allocations of the program, counted while counting is on.
static long gAllocations = 0;
static bool gCounting = false;

// Out of line, so that the compiler does not pair the C heap calls with
// the replaced operators.
[[gnu::noinline]] static void* countedAllocate(std::size_t n) {
  if (gCounting) ++gAllocations;
  void* p = std::malloc(n ? n : 1);
  if (!p) throw std::bad_alloc();
  return p;
}
[[gnu::noinline]] static void countedFree(void* p) noexcept { std::free(p); }

void* operator new(std::size_t n) { return countedAllocate(n); }
void* operator new[](std::size_t n) { return countedAllocate(n); }
void operator delete(void* p) noexcept { countedFree(p); }
void operator delete[](void* p) noexcept { countedFree(p); }
void operator delete(void* p, std::size_t) noexcept { countedFree(p); }
void operator delete[](void* p, std::size_t) noexcept { countedFree(p); }

namespace {

const int kRows = 1000000;
const char kFilter[] = "Mass > 300 & Name ~^ 'ab1'";
const char kFormula[] = "Mass*2 + n";

KivTable gTable;
sqlite3* gDb = nullptr;

double massOf(int i) { return (i * 7919LL % 100000) / 100.0; }
std::string nameOf(int i) { return "ab" + std::to_string(i * 31LL % 5000); }
int nOf(int i) { return i % 97 - 40; }

void buildTable() {
  NumVector<double> mass(kRows);
  KivStringVector names(kRows);
  NumVector<int> ns(kRows);
  for (int i = 0; i < kRows; ++i) {
    mass.r(i) = massOf(i);
    names.r(i) = KivString(nameOf(i).c_str());
    ns.r(i) = nOf(i);
  }
  KivStringVector columnNames;
  columnNames.append(KivString("Mass"));
  columnNames.append(KivString("Name"));
  columnNames.append(KivString("n"));
  gTable.resizeEmptyTable(kRows);
  gTable.setColumns(columnNames, GVector<KivVariantType>());
  gTable.columns.r(0).values = KivVariant(mass);
  gTable.columns.r(1).values = KivVariant(names);
  gTable.columns.r(2).values = KivVariant(ns);
}

bool buildDatabase() {
  if (sqlite3_open(":memory:", &gDb) != SQLITE_OK) return false;
  sqlite3_exec(gDb, "create table t(mass real, name text, n integer); begin", nullptr, nullptr,
               nullptr);
  sqlite3_stmt* insert = nullptr;
  sqlite3_prepare_v2(gDb, "insert into t values (?, ?, ?)", -1, &insert, nullptr);
  for (int i = 0; i < kRows; ++i) {
    std::string name = nameOf(i);
    sqlite3_bind_double(insert, 1, massOf(i));
    sqlite3_bind_text(insert, 2, name.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_int(insert, 3, nOf(i));
    if (sqlite3_step(insert) != SQLITE_DONE) return false;
    sqlite3_reset(insert);
  }
  sqlite3_finalize(insert);
  return sqlite3_exec(gDb, "commit", nullptr, nullptr, nullptr) == SQLITE_OK;
}

GVector<KivVariantType> tableTypes() {
  GVector<KivVariantType> types(3);
  for (int k = 0; k < 3; ++k) types.r(k) = gTable.columnType(k);
  return types;
}

// The columns an expression names: only those are copied into the row.
NumVector<int> namedColumns(const char* expression) {
  NumVector<int> used(0);
  for (int k = 0; k < gTable.columnCount(); ++k) {
    std::string name(gTable.names[k].c_str());
    std::string text(expression);
    size_t at = text.find(name);
    bool word = false;
    while (at != std::string::npos && !word) {
      bool before = at == 0 || !std::isalnum(static_cast<unsigned char>(text[at - 1]));
      size_t end = at + name.size();
      bool after = end >= text.size() || !std::isalnum(static_cast<unsigned char>(text[end]));
      word = before && after;
      at = text.find(name, at + 1);
    }
    if (word) used.append(k);
  }
  return used;
}

// One pass of the parsed expression over every row: the number of rows
// where it is true, and the sum of its values.
void pass(KivVariantRowEval& e, const NumVector<int>& used, long& count, double& sum) {
  count = 0;
  sum = 0;
  for (int r = 0; r < kRows; ++r) {
    for (int k = 0; k < used.size(); ++k) e.row.r(used[k]) = gTable.cell(r, used[k]);
    KivVariant v = e.eval();
    if (v.toBool()) ++count;
    sum += v.toReal();
  }
}

void TableFilterRows(benchmark::State& state) {
  KivVariantRowEval e(gTable.names, tableTypes());
  if (!e.setExpression(kFilter)) state.SkipWithError("filter does not parse");
  NumVector<int> used = namedColumns(kFilter);
  for (auto _ : state) {
    long count;
    double sum;
    pass(e, used, count, sum);
    benchmark::DoNotOptimize(count);
  }
}
BENCHMARK(TableFilterRows)->Unit(benchmark::kMillisecond);

void TableFormulaRows(benchmark::State& state) {
  KivVariantRowEval e(gTable.names, tableTypes());
  if (!e.setExpression(kFormula)) state.SkipWithError("formula does not parse");
  NumVector<int> used = namedColumns(kFormula);
  for (auto _ : state) {
    long count;
    double sum;
    pass(e, used, count, sum);
    benchmark::DoNotOptimize(sum);
  }
}
BENCHMARK(TableFormulaRows)->Unit(benchmark::kMillisecond);

// The first column of the one row of a query.
double sqlValue(const char* query) {
  sqlite3_stmt* s = nullptr;
  double v = NAN;
  if (sqlite3_prepare_v2(gDb, query, -1, &s, nullptr) == SQLITE_OK && sqlite3_step(s) == SQLITE_ROW)
    v = sqlite3_column_double(s, 0);
  sqlite3_finalize(s);
  return v;
}

const char kSqlCount[] = "select count(*) from t where mass > 300 and name glob 'ab1*'";
const char kSqlSum[] = "select sum(mass*2 + n) from t";

void SqliteFilterRows(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(sqlValue(kSqlCount));
}
BENCHMARK(SqliteFilterRows)->Unit(benchmark::kMillisecond);

void SqliteFormulaRows(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(sqlValue(kSqlSum));
}
BENCHMARK(SqliteFormulaRows)->Unit(benchmark::kMillisecond);

KivString csvText(int rows) {
  std::string text = "Mass,Name,n\n";
  text.reserve(static_cast<size_t>(rows) * 20);
  char line[64];
  for (int i = 0; i < rows; ++i) {
    std::snprintf(line, sizeof line, "%.2f,%s,%d\n", massOf(i), nameOf(i).c_str(), nOf(i));
    text += line;
  }
  return KivString(text.data(), static_cast<int>(text.size()));
}

void ReadCsv(benchmark::State& state) {
  KivString text = csvText(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    KivTable t;
    t.readFromCsvInputString(text, KivString(","), TableHeaderNames, GVector<KivVariantType>());
    if (t.rowCount() != state.range(0)) state.SkipWithError("rows lost");
  }
}
BENCHMARK(ReadCsv)->Arg(kRows / 4)->Arg(kRows)->Unit(benchmark::kMillisecond)->Iterations(1);

// Counts and sums of both sides, and the allocations of one filter pass.
bool checkAgreement() {
  KivVariantRowEval filter(gTable.names, tableTypes());
  KivVariantRowEval formula(gTable.names, tableTypes());
  if (!filter.setExpression(kFilter) || !formula.setExpression(kFormula)) return false;
  long count = 0, unused = 0;
  double sum = 0, ignored = 0;
  NumVector<int> usedFilter = namedColumns(kFilter);
  NumVector<int> usedFormula = namedColumns(kFormula);
  gAllocations = 0;
  gCounting = true;
  pass(filter, usedFilter, count, ignored);
  long filterAllocations = gAllocations;
  gAllocations = 0;
  pass(formula, usedFormula, unused, sum);
  gCounting = false;
  long formulaAllocations = gAllocations;
  double sqlCount = sqlValue(kSqlCount), sqlSum = sqlValue(kSqlSum);
  std::printf("rows %d: filter count %ld (sqlite3 %.0f), formula sum %.2f (sqlite3 %.2f)\n", kRows,
              count, sqlCount, sum, sqlSum);
  std::printf("heap allocations in one pass: filter %ld, formula %ld (target 0 per row)\n",
              filterAllocations, formulaAllocations);
  return count == static_cast<long>(sqlCount) && std::fabs(sum - sqlSum) <= 1e-9 * std::fabs(sqlSum);
}

}  // namespace

int main(int argc, char** argv) {
  buildTable();
  if (!buildDatabase()) {
    std::fprintf(stderr, "sqlite3 database not built\n");
    return 1;
  }
  if (!checkAgreement()) {
    std::fprintf(stderr, "the table and sqlite3 disagree\n");
    return 1;
  }
  benchmark::Initialize(&argc, argv);
  vkbbench::RatioReporter rep;
  benchmark::RunSpecifiedBenchmarks(&rep);
  std::printf("\nAgainst sqlite3 in the same run:\n");
  vkbbench::ratio(rep, "filter rows / sqlite3 count", "TableFilterRows", "SqliteFilterRows", "<= 10");
  vkbbench::ratio(rep, "formula rows / sqlite3 sum", "TableFormulaRows", "SqliteFormulaRows",
                  "<= 10");
  vkbbench::ratio(rep, "CSV 1M rows / 250k rows", "ReadCsv/1000000/iterations:1",
                  "ReadCsv/250000/iterations:1", "about 4: linear");
  double csv = rep.time("ReadCsv/1000000/iterations:1") / 1e9;
  if (csv > 0) std::printf("  %-44s %8.2f s (target <= 3 s)\n", "CSV 1M x 3 cells", csv);
  sqlite3_close(gDb);
  return 0;
}
