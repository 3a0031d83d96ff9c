// Sql() as a user runs it: the console vkb (beside the bench folder) run as
// a child on a script, against a peer child doing the same work, the CPU
// time of each child (user and system, start and exit included) from the
// kernel's account of it, medians of the rounds; each round runs ours and
// the peer in turn, so that load on the machine falls on both alike.
// - 100,000 INSERT statements, each a text of its own, in one transaction
//   on a new database file: a script of Sql("insert ...") lines (each
//   answer shown, as a statement of its own shows it) and one of
//   r = Sql("insert ...") lines, against the sqlite3 shell reading the same
//   statements (sqlite3 db < script.sql);
// - 10,000 key lookups in a 100,000-row table: a for loop of
//   t = Sql("select n from big where id = " + Tostring(key)) summing t.n[1],
//   against Python's sqlite3 looping over
//   execute('select n from big where id = ?', (key,)).fetchone(), and,
//   shown as well, over execute of a text for each key. Both sums are
//   checked.
// The peer's time over ours is printed for each (goal: at least 1).
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <ftw.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "bench/benchdata.h"

extern char** environ;

namespace {

const int kInserts = 100000;
const int kBigRows = 100000;
const int kLookups = 10000;
const int kRounds = 5;
const char kCreate[] = "create table t(id integer primary key, name text, weight real)";

std::string home, console;

int removeEntry(const char* path, const struct stat*, int, struct FTW*) { return std::remove(path); }
void removeHome() {
  if (!home.empty()) nftw(home.c_str(), removeEntry, 16, FTW_DEPTH | FTW_PHYS);
}

std::string path(const char* name) { return home + "/" + name; }

// A child run: its CPU seconds, or -1 when it could not start or failed;
// its standard output into out (a file path, or /dev/null), its standard
// input from in when given.
double runChild(const std::vector<std::string>& argv, const std::string& in = std::string(),
                const std::string& out = "/dev/null") {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (!in.empty()) posix_spawn_file_actions_addopen(&actions, 0, in.c_str(), O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  pid_t pid = -1;
  const int rc = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) return -1;
  int status = 0;
  rusage ru{};
  if (wait4(pid, &status, 0, &ru) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return -1;
  return ru.ru_utime.tv_sec + ru.ru_utime.tv_usec * 1e-6 + ru.ru_stime.tv_sec + ru.ru_stime.tv_usec * 1e-6;
}

// The first line of a file ("" when there is none).
std::string firstLine(const std::string& file) {
  std::ifstream in(file);
  std::string line;
  std::getline(in, line);
  while (!line.empty() && (line.back() == ' ' || line.back() == '\r')) line.pop_back();
  return line;
}

// The count of rows of table t in a database file, read by the sqlite3 shell.
std::string countRows(const std::string& db) {
  const std::string out = path("count.txt");
  if (runChild({"sqlite3", db, "select count(*) from t"}, std::string(), out) < 0) return "failed";
  return firstLine(out);
}

std::string insertText(int i) {
  char text[120];
  std::snprintf(text, sizeof text, "insert into t values (%d, 'compound %d', %d.25)", i + 1, i * 7, i % 977);
  return text;
}

long long lookupKey(int k) { return k * 7LL + 1; }

long long lookupSum() {
  long long sum = 0;
  for (int k = 1; k <= kLookups; k++) sum += lookupKey(k) % 977;
  return sum;
}

bool writeFiles() {
  {
    std::ofstream sql(path("inserts.sql"));
    std::ofstream shown(path("inserts.vek"));
    std::ofstream assigned(path("assigned.vek"));
    sql << kCreate << ";\nbegin;\n";
    for (std::ofstream* v : {&shown, &assigned})
      *v << "l_info = no\n"
         << "connect dravex filename=\"" << path("ours.db") << "\"\n"
         << "r = Sql(\"" << kCreate << "\")\n"
         << "r = Sql(\"begin\")\n";
    for (int i = 0; i < kInserts; i++) {
      const std::string t = insertText(i);
      sql << t << ";\n";
      shown << "Sql(\"" << t << "\")\n";
      assigned << "r = Sql(\"" << t << "\")\n";
    }
    sql << "commit;\n";
    for (std::ofstream* v : {&shown, &assigned}) *v << "r = Sql(\"commit\")\nquit\n";
    if (!sql || !shown || !assigned) return false;
  }
  {
    std::ofstream make(path("big.sql"));
    make << "create table big(id integer primary key, name text, weight real, n integer);\n"
         << "with recursive c(i) as (select 1 union all select i + 1 from c where i < " << kBigRows << ") "
         << "insert into big select i, 'compound ' || i, i * 0.25, i % 977 from c;\n";
  }
  {
    std::ofstream v(path("lookups.vek"));
    v << "l_info = no\n"
      << "connect dravex filename=\"" << path("big.db") << "\"\n"
      << "s = 0\n"
      << "for k = 1, " << kLookups << "\n"
      << "  t = Sql(\"select n from big where id = \" + Tostring(k * 7 + 1))\n"
      << "  s = s + t.n[1]\n"
      << "endfor\n"
      << "print s\n"
      << "quit\n";
  }
  for (int bound = 0; bound < 2; bound++) {
    std::ofstream p(path(bound ? "bound.py" : "texts.py"));
    p << "import sqlite3, sys\n"
      << "db = sqlite3.connect(sys.argv[1])\n"
      << "cur = db.cursor()\n"
      << "s = 0\n"
      << "for k in range(1, " << kLookups + 1 << "):\n"
      << (bound ? "    s += cur.execute('select n from big where id = ?', (k * 7 + 1,)).fetchone()[0]\n"
                : "    s += cur.execute('select n from big where id = %d' % (k * 7 + 1)).fetchone()[0]\n")
      << "print(s)\n";
  }
  const std::string big = path("big.db");
  unlink(big.c_str());
  return runChild({"sqlite3", big}, path("big.sql")) >= 0;
}

double median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  const size_t n = v.size();
  return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

struct Row {
  const char* what;
  const char* peer;
  std::vector<double> ours, theirs;
};
std::vector<Row> rows;

// One insert round: a new file each side, both children, both files
// counted.
bool insertRound(const char* script, Row& row, benchmark::State& state) {
  const std::string ours = path("ours.db"), peer = path("peer.db");
  unlink(ours.c_str());
  unlink(peer.c_str());
  const double a = runChild({console, path(script)});
  const double b = runChild({"sqlite3", peer}, path("inserts.sql"));
  if (a < 0 || b < 0) {
    state.SkipWithError(a < 0 ? "the console failed" : "the sqlite3 shell failed (package sqlite3)");
    return false;
  }
  const std::string want = std::to_string(kInserts);
  if (countRows(ours) != want || countRows(peer) != want) {
    state.SkipWithError("a side did not insert every row");
    return false;
  }
  row.ours.push_back(a);
  row.theirs.push_back(b);
  return true;
}

void runInserts(benchmark::State& state, const char* script, Row& row) {
  if (console.empty()) {
    state.SkipWithError("the console vkb is not built beside the bench folder");
    return;
  }
  for (auto _ : state) {
    for (int k = 0; k < kRounds; k++)
      if (!insertRound(script, row, state)) return;
    state.SetIterationTime(median(row.ours));
  }
}

Row shownInserts{"100,000 Sql(\"insert ...\") lines, one transaction", "sqlite3 shell", {}, {}};
Row assignedInserts{"100,000 r = Sql(\"insert ...\") lines, one transaction", "sqlite3 shell", {}, {}};
Row boundLookups{"10,000 key lookups, t = Sql(text) in a for loop", "python3 sqlite3, key bound", {}, {}};
Row textLookups{"10,000 key lookups, t = Sql(text) in a for loop", "python3 sqlite3, a text a key", {}, {}};

void ShownInserts(benchmark::State& state) { runInserts(state, "inserts.vek", shownInserts); }
BENCHMARK(ShownInserts)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

void AssignedInserts(benchmark::State& state) { runInserts(state, "assigned.vek", assignedInserts); }
BENCHMARK(AssignedInserts)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

void Lookups(benchmark::State& state) {
  if (console.empty()) {
    state.SkipWithError("the console vkb is not built beside the bench folder");
    return;
  }
  const std::string want = std::to_string(lookupSum());
  const std::string big = path("big.db");
  for (auto _ : state) {
    for (int k = 0; k < kRounds; k++) {
      const double a = runChild({console, path("lookups.vek")}, std::string(), path("ours.txt"));
      const double b = runChild({"/usr/bin/python3", path("bound.py"), big}, std::string(), path("bound.txt"));
      const double c = runChild({"/usr/bin/python3", path("texts.py"), big}, std::string(), path("texts.txt"));
      if (a < 0 || b < 0 || c < 0) {
        state.SkipWithError(a < 0 ? "the console failed" : "the peer needs python3");
        return;
      }
      if (firstLine(path("ours.txt")) != want || firstLine(path("bound.txt")) != want ||
          firstLine(path("texts.txt")) != want) {
        state.SkipWithError("the lookups summed to another value");
        return;
      }
      boundLookups.ours.push_back(a);
      boundLookups.theirs.push_back(b);
      textLookups.ours.push_back(a);
      textLookups.theirs.push_back(c);
    }
    state.SetIterationTime(median(boundLookups.ours));
  }
}
BENCHMARK(Lookups)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  char tmpl[] = "/tmp/bench_sql_peers_XXXXXX";
  if (!mkdtemp(tmpl)) return 1;
  home = tmpl;
  std::atexit(removeHome);
  console = vkbbench::besideBench("../vkb");
  if (!writeFiles()) {
    std::fprintf(stderr, "the scripts or the lookup database could not be made (the sqlite3 shell is needed)\n");
    return 1;
  }
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  std::printf("\nCPU time of the children, medians of %d rounds; the peer's time over ours (goal: at least 1):\n",
              kRounds);
  for (const Row* r : {&shownInserts, &assignedInserts, &boundLookups, &textLookups}) {
    if (r->ours.empty() || r->theirs.empty()) continue;
    const double a = median(r->ours), b = median(r->theirs);
    std::printf("  %-52s peer %-30s ours %8.1f ms  peer %8.1f ms  ratio %5.2f   (target %s)\n", r->what, r->peer,
                1e3 * a, 1e3 * b, b / a, r == &textLookups ? "none, shown" : ">= 1");
  }
  return 0;
}
