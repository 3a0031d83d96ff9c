// read table on a generated CSV file of about 100 MB (2.7 million rows:
// an integer id, a group text, a quoted text holding a comma, a real, and
// yes/no/ND) through the command loop, against Python's csv module reading
// the same file with int and float conversion of the numeric fields (and
// pandas' read_csv when it is installed). Prints both times, their ratio
// against the target 0.5, and the reader's peak resident memory against
// four times the file size. Before it, a table of numbers: 1,000,000 rows
// of two integer and four real columns read the same way, the resident
// memory it adds at its peak against what the same rows add to the
// sqlite3 shell importing them into a typed table of an in-memory
// database (its peak over its peak without rows; target <= 1.5), with the
// two programs' whole peaks beside it. Then files of three rows and 10,000 to 100,000
// columns (integer, real and text columns in turn under a header line): the
// time per column should stay flat as the count grows. Past the shell's
// store of arrays (MnArrays of each kind) the read ends with "[4024] unable
// to create columns." once every column is scanned and named: the time is
// the way to that message. Nothing here fails a build.
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "bench/benchdata.h"
#include "engine/shell/interp/cmfile.h"
#include "engine/shell/interp/cmloop.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/vkit.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/vars/vkvars.h"
#include "engine/util/vkalloc.h"

namespace {

const int kRows = 2700000;
const char* const kFlags[] = {"yes", "no", "ND"};

std::string makeFile(const std::string& dir) {
  std::string path = dir + "/bench.csv";
  FILE* f = std::fopen(path.c_str(), "w");
  if (!f) std::abort();
  std::fprintf(f, "id,group,note,price,ok\n");
  for (int i = 0; i < kRows; i++)
    std::fprintf(f, "%d,g%d,\"note %d, part %d\",%.3f,%s\n", i + 1, i % 97, i, i % 13,
                 (i * 7919LL % 100000) / 100.0, kFlags[i % 3]);
  std::fclose(f);
  return path;
}

double seconds(std::chrono::steady_clock::time_point a, std::chrono::steady_clock::time_point b) {
  return std::chrono::duration<double>(b - a).count();
}

const int kNumberRows = 1000000;

// The table of numbers: id, x, y, z, n, w.
std::string numbersFile(const std::string& dir) {
  std::string path = dir + "/numbers.csv";
  FILE* f = std::fopen(path.c_str(), "w");
  if (!f) std::abort();
  std::fprintf(f, "id,x,y,z,n,w\n");
  for (int i = 0; i < kNumberRows; i++)
    std::fprintf(f, "%d,%.3f,%.3f,%.3f,%d,%.6g\n", i + 1, (i * 7919LL % 100000) / 100.0,
                 (i * 104729LL % 100000) / 1000.0 - 50, (i * 31LL % 1000) / 10.0, i % 97 - 40,
                 (i % 1000) * 1.2345e-3);
  std::fclose(f);
  return path;
}

// Peak resident bytes of the sqlite3 shell on :memory: reading the
// script at path as its input; -1 when it cannot run.
double sqlitePeak(const std::string& script) {
  pid_t pid = fork();
  if (pid < 0) return -1;
  if (pid == 0) {
    int in = open(script.c_str(), O_RDONLY);
    int out = open("/dev/null", O_WRONLY);
    if (in < 0 || out < 0) _exit(127);
    dup2(in, 0);
    dup2(out, 1);
    dup2(out, 2);
    execlp("sqlite3", "sqlite3", ":memory:", static_cast<char*>(nullptr));
    _exit(127);
  }
  const vkbbench::PeerChild run = vkbbench::waitPeer(pid);
  return run.ok ? static_cast<double>(run.maxKb) * 1024.0 : -1;
}

double residentBytes() {
  long pages = 0, resident = 0;
  FILE* f = std::fopen("/proc/self/statm", "r");
  if (!f) return 0;
  if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = 0;
  std::fclose(f);
  return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE));
}

double peakResident() {
  struct rusage u {};
  getrusage(RUSAGE_SELF, &u);
  return static_cast<double>(u.ru_maxrss) * 1024.0;
}

// The table of numbers read through the command loop against the sqlite3
// shell importing the same file; prints the memory each adds and the
// ratio. Runs first, while nothing larger has raised the peak.
void numbersMemory(const std::string& dir) {
  std::string path = numbersFile(dir);
  std::string rows = dir + "/rows.sql", none = dir + "/none.sql";
  FILE* f = std::fopen(rows.c_str(), "w");
  std::fprintf(f,
               "create table t(id integer, x real, y real, z real, n integer, w real);\n"
               ".mode csv\n.import --skip 1 %s t\nselect count(*) from t;\n",
               path.c_str());
  std::fclose(f);
  f = std::fopen(none.c_str(), "w");
  std::fprintf(f, "create table t(id integer, x real, y real, z real, n integer, w real);\n"
                  "select count(*) from t;\n");
  std::fclose(f);
  double peerBase = sqlitePeak(none), peer = sqlitePeak(rows);

  double before = residentBytes(), beforePeak = peakResident();
  std::string command = "read table \"" + path + "\" header name=\"numbers\"\n";
  auto a = std::chrono::steady_clock::now();
  int ok = oecmbf(msncpy(command.c_str(), -1), 0) == 1 && vkEnterLoop(0);
  auto b = std::chrono::steady_clock::now();
  double after = peakResident();
  int index = -1;
  int made = ok && fnimna("numbers", &index) == WD_TABLE ? sh->vatb[index].nRow : -1;
  std::printf("table of numbers: %d rows x 6 columns read in %.3f s\n", made, seconds(a, b));
  double ours = after - before;
  std::printf("  resident memory it adds at its peak: %.1f MB (shell before %.1f MB, peak %.1f MB)\n",
              ours / 1e6, before / 1e6, after / 1e6);
  if (after <= beforePeak)
    std::printf("  (the shell's start-up peak of %.1f MB was not passed)\n", beforePeak / 1e6);
  if (peer > 0 && peerBase > 0) {
    std::printf("  sqlite3 in memory: %.1f MB added (peak %.1f MB, %.1f MB without rows)\n",
                (peer - peerBase) / 1e6, peer / 1e6, peerBase / 1e6);
    std::printf("ratio memory added / sqlite3's: %.2f (target <= 1.5); whole peaks %.2f\n",
                ours / (peer - peerBase), after / peer);
  } else {
    std::printf("  sqlite3: not run (the sqlite3 shell is missing)\n");
  }
  oecmbf(msncpy("delete numbers\n", -1), 0);
  vkEnterLoop(0);
  std::remove(path.c_str());
}

// Wall time of a shell command, or -1 when it fails.
double timed(const std::string& command) {
  auto a = std::chrono::steady_clock::now();
  int r = std::system(command.c_str());
  auto b = std::chrono::steady_clock::now();
  return r == 0 ? seconds(a, b) : -1;
}

// A header line and three rows of cols columns: integers, reals, texts.
std::string wideFile(const std::string& dir, int cols) {
  std::string path = dir + "/wide" + std::to_string(cols) + ".csv";
  FILE* f = std::fopen(path.c_str(), "w");
  if (!f) std::abort();
  for (int r = 0; r < 4; r++)
    for (int c = 0; c < cols; c++) {
      const char* end = c + 1 < cols ? "," : "\n";
      if (r == 0) std::fprintf(f, "col%d%s", c, end);
      else if (c % 3 == 0) std::fprintf(f, "%d%s", r * c, end);
      else if (c % 3 == 1) std::fprintf(f, "%.2f%s", r * c / 8.0, end);
      else std::fprintf(f, "t%d%s", r, end);
    }
  std::fclose(f);
  return path;
}

// Reads the wide file of cols columns; prints the time and columns made.
void wideRead(const std::string& dir, int cols) {
  std::string path = wideFile(dir, cols);
  std::string name = "wide" + std::to_string(cols);
  std::string command = "read table \"" + path + "\" header name=\"" + name + "\"\n";
  auto a = std::chrono::steady_clock::now();
  int ok = oecmbf(msncpy(command.c_str(), -1), 0) == 1 && vkEnterLoop(0);
  auto b = std::chrono::steady_clock::now();
  int index = -1;
  int made = ok && fnimna(name.c_str(), &index) == WD_TABLE ? sh->vatb[index].nCol : -1;
  double t = seconds(a, b);
  std::printf("read table, %d columns: %.3f s (%.2f us per column), %s\n", cols, t, t * 1e6 / cols,
              made < 0 ? "ended at the store of arrays" : (std::to_string(made) + " columns made").c_str());
}

}  // namespace

int main() {
  char pattern[] = "/tmp/bench_table_csv_XXXXXX";
  if (!mkdtemp(pattern)) return 1;
  std::string dir = pattern;
  setenv("HOME", pattern, 1);
  setenv("TMPDIR", pattern, 1);
  std::string path = makeFile(dir);
  FILE* probe = std::fopen(path.c_str(), "rb");
  std::fseek(probe, 0, SEEK_END);
  double fileBytes = static_cast<double>(std::ftell(probe));
  std::fclose(probe);

  // Python's csv module with int and float conversion, in a child.
  std::string py = dir + "/peer.py";
  FILE* f = std::fopen(py.c_str(), "w");
  std::fprintf(f,
               "import csv, sys\n"
               "rows = []\n"
               "with open(sys.argv[1], newline='') as f:\n"
               "    r = csv.reader(f)\n"
               "    next(r)\n"
               "    for a, b, c, d, e in r:\n"
               "        rows.append((int(a), b, c, float(d), e))\n"
               "print(len(rows))\n");
  std::fclose(f);
  double peer = timed("python3 " + py + " " + path + " > /dev/null");
  double pandas = timed("python3 -c \"import pandas,sys; pandas.read_csv(sys.argv[1])\" " + path +
                        " > /dev/null 2>&1");

  struct rusage before {};
  getrusage(RUSAGE_SELF, &before);
  if (!createShell() || !vkit()) return 1;
  sh->fpou = std::fopen("/dev/null", "w");
  numbersMemory(dir);
  std::string command = "read table \"" + path + "\" header name=\"bench\"\n";
  auto a = std::chrono::steady_clock::now();
  if (oecmbf(msncpy(command.c_str(), -1), 0) != 1) return 1;
  vkEnterLoop(0);
  auto b = std::chrono::steady_clock::now();
  struct rusage after {};
  getrusage(RUSAGE_SELF, &after);
  int index = -1;
  int rows = fnimna("bench", &index) == WD_TABLE ? sh->vatb[index].nRow : -1;
  double engine = seconds(a, b);
  double peakBytes = static_cast<double>(after.ru_maxrss) * 1024.0;

  std::printf("file: %.1f MB, %d rows read\n", fileBytes / 1e6, rows);
  std::printf("read table: %.3f s\n", engine);
  std::printf("python csv (int and float conversion): %.3f s\n", peer);
  if (pandas > 0) std::printf("pandas read_csv: %.3f s\n", pandas);
  if (peer > 0) std::printf("ratio read table / python csv: %.3f (target <= 0.5)\n", engine / peer);
  std::printf("peak RSS: %.1f MB = %.2f x the file (target <= 4)\n", peakBytes / 1e6,
              peakBytes / fileBytes);
  for (int cols : {2700, 10000, 30000, 100000}) wideRead(dir, cols);
  deleteShell();
  std::string clean = "rm -rf '" + dir + "'";
  return std::system(clean.c_str()) == 0 ? 0 : 1;
}
