// make merit through the command loop: figures of merit, weights and phase
// errors of generated structure-factor tables against the estimation in
// double precision with scipy (tests/engine/maps/meritref.py), the refused
// tables, the zone limits and the rows that take no part; the Bessel forms
// and the per-reflection quality against scipy.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "engine/maps/merit.h"
#include "tests/engine/testscript.h"
#include "tests/removetree.h"
#include "tests/sourcedir.h"

namespace merit_test {

// The arguments of the Bessel and quality comparisons.
const double kBesselXs[] = {0, 0.001, 0.5, 1, -2, 3.7499, 3.75, 4, -6.5, 10, 37.5, 150, 700};
const double kQualityXs[] = {0, 0.01, 0.3, 1, 1.8749, 1.875, 3, 10, 60, 400};

std::string besselArgs() {
  std::string args = "bessel";
  for (double x : kBesselXs) args += " " + std::to_string(x);
  return args;
}
std::string qualityArgs(int centric) {
  std::string args = "quality " + std::to_string(centric);
  for (double x : kQualityXs) args += " " + std::to_string(x);
  return args;
}
// The generation arguments "group seed dmin fraction" of a table.
std::string genKey(int group, int seed, double dmin, double fraction) {
  char key[128];
  std::snprintf(key, sizeof key, "%d %d %g %g", group, seed, dmin, fraction);
  return key;
}

std::string slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return in ? text.str() : std::string();
}

// The answers of meritref.py for the tests' generated tables, their
// estimates and the Bessel and quality arguments, from one start of the
// interpreter for the whole program: the tables in a folder of their own,
// the answers by argument line. After a failed batch nothing is shared and
// every test runs the script itself (and reports the failure).
struct Shared {
  std::string dir;
  std::map<std::string, std::string> table;    // genKey -> generated csv file
  std::map<std::string, std::string> answers;  // argument line -> output
  bool ok = false;
  Shared() {
    // The tables of the tests and the estimates made on them unchanged.
    const struct {
      int group, seed;
      double dmin;
      int zones;  // 0: no estimate on the unchanged table
    } cases[] = {
        {19, 7, 2.5, 3}, {1, 11, 2.5, 3}, {4, 5, 2.0, 20}, {19, 3, 3.0, 20},
        {1, 2, 4.0, 0},  {1, 4, 1.6, 100}, {1, 9, 2.5, 0},  {1, 13, 3.0, 0},
    };
    char pattern[] = "/tmp/meritref_XXXXXX";
    if (!mkdtemp(pattern)) return;
    dir = pattern;
    std::vector<std::string> lines;
    for (const auto& c : cases) {
      const std::string key = genKey(c.group, c.seed, c.dmin, 0.3);
      const std::string file = dir + "/t" + std::to_string(table.size()) + ".csv";
      table[key] = file;
      lines.push_back("gen " + file + " " + key);
      if (c.zones)
        lines.push_back("ref " + file + " " + std::to_string(c.zones) + " " + std::to_string(c.group));
    }
    lines.push_back(besselArgs());
    lines.push_back(qualityArgs(0));
    lines.push_back(qualityArgs(1));
    const std::string list = dir + "/batch.txt";
    {
      std::ofstream out(list);
      for (const auto& l : lines) out << l << "\n";
    }
    const std::string script = testsource::sourceDir() + "/tests/engine/maps/meritref.py";
    FILE* p = popen(("/usr/bin/python3 " + script + " batch " + list).c_str(), "r");
    if (!p) return;
    std::string text;
    char buffer[4096];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, p)) > 0) text.append(buffer, n);
    if (pclose(p) != 0) return;
    // The answers follow their markers in the order of the lines.
    std::vector<std::string> parts;
    for (size_t at = 0; (at = text.find("@@\n", at)) != std::string::npos;) {
      at += 3;
      const size_t next = text.find("@@\n", at);
      parts.push_back(text.substr(at, next == std::string::npos ? std::string::npos : next - at));
    }
    if (parts.size() != lines.size()) return;
    for (size_t i = 0; i < lines.size(); i++) answers[lines[i]] = parts[i];
    ok = true;
  }
  ~Shared() {
    if (!dir.empty()) testfiles::removeTree(dir);
  }
  // The output of the batch line, or null.
  const std::string* answer(const std::string& line) const {
    if (!ok) return nullptr;
    auto it = answers.find(line);
    return it == answers.end() ? nullptr : &it->second;
  }
  // The shared table with exactly the contents of the file, or "".
  std::string same(const std::string& path) const {
    if (!ok) return "";
    const std::string text = slurp(path);
    for (const auto& t : table)
      if (!text.empty() && slurp(t.second) == text) return t.second;
    return "";
  }
};

const Shared& shared() {
  static const Shared s;
  return s;
}

// Runs the reference script with the arguments; its output, or "" after a
// failure (reported as one, naming what the script needs).
std::string runReference(const std::string& args) {
  const std::string script = testsource::sourceDir() + "/tests/engine/maps/meritref.py";
  FILE* p = popen(("/usr/bin/python3 " + script + " " + args).c_str(), "r");
  if (!p) return "";
  std::string text;
  char buffer[4096];
  size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, p)) > 0) text.append(buffer, n);
  const int status = pclose(p);
  EXPECT_EQ(status, 0) << "the reference needs numpy, scipy and gemmi (python3-gemmi) in /usr/bin/python3";
  return status == 0 ? text : "";
}

// The reference's answer: from the program's batch when it holds the same
// arguments, else from a run of its own.
std::string reference(const std::string& args) {
  if (const std::string* a = shared().answer(args)) return *a;
  return runReference(args);
}

std::vector<double> numbers(const std::string& text) {
  std::istringstream in(text);
  std::vector<double> v;
  double x;
  while (in >> x) v.push_back(x);
  return v;
}

class MeritTest : public testscript::ScriptTest {
protected:
  void SetUp() override {
    ScriptTest::SetUp();
    if (HasFatalFailure()) return;
    setLogical("l_info", 0);
    setLogical("l_warn", 0);
  }
  std::string csvPath(const char* name) const { return home + "/" + name + ".csv"; }
  // The generated table `name` (group, seed, resolution limit, fraction of
  // test reflections) read into the shell.
  S_VATB* generated(const char* name, int group, int seed, double dmin, double fraction = 0.3) {
    const std::string key = genKey(group, seed, dmin, fraction);
    auto it = shared().table.find(key);
    if (shared().ok && it != shared().table.end()) {
      std::ofstream(csvPath(name), std::ios::binary) << slurp(it->second);
    } else {
      reference("gen " + csvPath(name) + " " + key);
    }
    return readCsv(name);
  }
  // The csv file of the table `name` read back into the shell.
  S_VATB* readCsv(const char* name) {
    run(("read table \"" + csvPath(name) + "\" header mute\n").c_str());
    int type = 0;
    void* v = fnimnaValue(name, &type);
    EXPECT_EQ(type, WD_TABLE) << name << reported;
    return type == WD_TABLE ? static_cast<S_VATB*>(v) : nullptr;
  }
  static std::string ownName(const S_VATB* t, int i) {
    const char* full = static_cast<const S_VAANY*>(t->tb[i])->name;
    return full + std::strlen(t->name) + 1;
  }
  static int column(const S_VATB* t, const char* name) {
    for (int i = 0; i < t->nCol; i++)
      if (ownName(t, i) == name) return i;
    return -1;
  }
  static double* reals(const S_VATB* t, const char* name) {
    const int i = column(t, name);
    return i >= 0 && (t->tbty[i] & ~1) == WD_RARRAYCONST ? static_cast<S_VADBAY*>(t->tb[i])->pt : nullptr;
  }
  static int* ints(const S_VATB* t, const char* name) {
    const int i = column(t, name);
    return i >= 0 && (t->tbty[i] & ~1) == WD_IARRAYCONST ? static_cast<S_VAIIAY*>(t->tb[i])->pt : nullptr;
  }
  // Writes the table's columns back as its csv file (for the reference).
  void writeCsv(const char* name, const S_VATB* t) {
    FILE* f = std::fopen(csvPath(name).c_str(), "w");
    ASSERT_NE(f, nullptr);
    std::fprintf(f, "h,k,l,test,fo,fc,rz\n");
    const int *h = ints(t, "h"), *k = ints(t, "k"), *l = ints(t, "l"), *test = ints(t, "test");
    const double *fo = reals(t, "fo"), *fc = reals(t, "fc"), *rz = reals(t, "rz");
    for (int i = 0; i < t->nRow; i++)
      std::fprintf(f, "%d,%d,%d,%d,%.6f,%.6f,%.6f\n", h[i], k[i], l[i], test[i], fo[i], fc[i], rz[i]);
    std::fclose(f);
  }
  // m, d and ep of every row equal the reference's within tolerance
  // (relative above 1: ep is in degrees); the number of rows that differ.
  int compare(const S_VATB* t, const char* name, int zones, int group, double tolerance) {
    // An unchanged generated table has its estimate in the batch.
    char args[256];
    std::snprintf(args, sizeof args, " %d %d", zones, group);
    const std::string same = shared().same(csvPath(name));
    const std::string* batched = same.empty() ? nullptr : shared().answer("ref " + same + args);
    const std::vector<double> want = numbers(batched ? *batched : reference("ref " + csvPath(name) + args));
    EXPECT_EQ(want.size(), 3u * static_cast<size_t>(t->nRow)) << name << args;
    if (want.size() != 3u * static_cast<size_t>(t->nRow)) return t->nRow;
    const double* got[3] = {reals(t, "m"), reals(t, "d"), reals(t, "ep")};
    for (const double* g : got)
      if (!g) return t->nRow;
    int bad = 0;
    for (int i = 0; i < t->nRow; i++)
      for (int c = 0; c < 3; c++) {
        const double w = want[3 * static_cast<size_t>(i) + c], g = got[c][i];
        if (!(std::fabs(g - w) <= tolerance * std::fmax(1, std::fabs(w)))) {
          if (bad++ < 5)
            ADD_FAILURE() << name << " row " << i << " column " << c << ": " << g << " want " << w << " (m "
                          << got[0][i] << " d " << got[1][i] << " / " << want[3 * static_cast<size_t>(i)] << " "
                          << want[3 * static_cast<size_t>(i) + 1] << ")";
        }
      }
    return bad;
  }
};

// Generated tables against the reference, every row: 3 zones in P212121
// (centric reflections with a zero index, epsilon 2 on the axes), 3 zones
// in P1 (all acentric, epsilon 1) and 20 zones in P 1 21 1.
TEST_F(MeritTest, AgainstScipy) {
  const struct {
    const char* name;
    int group, seed, zones;
    double dmin;
  } cases[] = {
      {"g", 19, 7, 3, 2.5},
      {"p", 1, 11, 3, 2.5},
      {"q", 4, 5, 20, 2.0},
  };
  for (const auto& c : cases) {
    S_VATB* t = generated(c.name, c.group, c.seed, c.dmin);
    ASSERT_NE(t, nullptr) << c.name;
    setInteger("defSymGroup", c.group);
    run(("make merit " + std::string(c.name) + " " + std::to_string(c.zones) + "\n").c_str());
    EXPECT_EQ(reported, "") << c.name;
    EXPECT_EQ(compare(t, c.name, c.zones, c.group, 2e-3), 0) << c.name;
  }
  setInteger("defSymGroup", 1);
}

// The output columns: made once with their info lines, reused the second
// time; the default of 20 zones on the current table.
TEST_F(MeritTest, OutputColumnsMadeOnceAndReused) {
  S_VATB* t = generated("g", 19, 3, 3.0);
  ASSERT_NE(t, nullptr);
  setInteger("defSymGroup", 19);
  setLogical("l_info", 1);
  const int columns = t->nCol, rows = t->nRow;
  run("make merit g 3\n");
  const std::string n = std::to_string(rows);
  EXPECT_EQ(printed, " Info> rarray g.m[1:" + n + "] will be the folder of  figure of merit      of the calculated factors\n"
                     " Info> rarray g.d[1:" + n + "] will be the folder of  weighting column D   of the calculated factors\n"
                     " Info> rarray g.ep[1:" + n + "] will be the folder of expected phase error of the calculated factors\n"
                     " Info> using  defSymGroup = 19\n");
  EXPECT_EQ(t->nCol, columns + 3);
  EXPECT_EQ(column(t, "m"), columns);
  EXPECT_EQ(column(t, "ep"), columns + 2);
  std::vector<double> first(reals(t, "ep"), reals(t, "ep") + rows);
  run("make merit\n");  // the current table, 20 zones
  EXPECT_EQ(printed, " Info> using  defSymGroup = 19\n");
  EXPECT_EQ(t->nCol, columns + 3);
  EXPECT_EQ(compare(t, "g", 20, 19, 2e-3), 0);
  run("make merit g 3\n");
  EXPECT_EQ(std::vector<double>(reals(t, "ep"), reals(t, "ep") + rows), first);
  setInteger("defSymGroup", 1);
}

// Tables that are refused, each with its message and without new columns.
TEST_F(MeritTest, RefusedTables) {
  const struct {
    const char* header;
    const char* row;
    const char* message;
  } cases[] = {
      {"h,k,l,fo,fc,rz", "1,2,3,10.5,9.5,3.5",
       "[3085] column  test  not found in the table  nt\n\tHint: group table nt Iarray(Random(0. 1.2 Nof(nt))) "
       "\"test\""},
      {"h,k,test,fo,fc,rz", "1,2,1,10.5,9.5,3.5", "[3084] h, k, and/or l columns not found in the table  nt"},
      {"h,k,l,test,fc,rz", "1,2,3,1,9.5,3.5", "[3086] couldn't find nt.fo (observed factor amplitudes)"},
      {"h,k,l,test,fo,rz", "1,2,3,1,10.5,3.5",
       "[3087] couldn't find nt.fc (model factor amplitudes). You have to calculate then first"},
      {"h,k,l,test,fo,fc", "1,2,3,1,10.5,9.5",
       "[3088] couldn't find nt.rz . Hint: group table nt Resolution(nt R6_cell) \"rz\""},
      // test must be an integer column
      {"h,k,l,test,fo,fc,rz", "1,2,3,1.5,10.5,9.5,3.5", "[3085] column  test  not found in the table  nt"},
  };
  for (const auto& c : cases) {
    testshell::writeFile(csvPath("nt"), std::string(c.header) + "\n" + c.row + "\n" + c.row + "\n");
    if (fnimnaValue("nt", nullptr)) run("delete nt\n");
    S_VATB* t = readCsv("nt");
    ASSERT_NE(t, nullptr) << c.header;
    const int columns = t->nCol;
    run("make merit nt 3\n");
    EXPECT_NE(reported.find(c.message), std::string::npos) << c.header << ": " << reported;
    EXPECT_EQ(t->nCol, columns) << c.header;
  }
}

// A column shorter than the table's rows is refused before anything is
// read past its end; a zone count below 1 and a missing table too.
TEST_F(MeritTest, CountsZonesAndNoTable) {
  run("make merit 3\n");
  EXPECT_NE(reported.find("[2613] no table selected"), std::string::npos) << reported;
  S_VATB* t = generated("g", 1, 2, 4.0);
  ASSERT_NE(t, nullptr);
  const int columns = t->nCol;
  S_VAIIAY* l = static_cast<S_VAIIAY*>(t->tb[column(t, "l")]);
  S_VADBAY* fc = static_cast<S_VADBAY*>(t->tb[column(t, "fc")]);
  const struct {
    S_VAAY* shortened;
    const char* command;
    const char* message;
  } cases[] = {
      {reinterpret_cast<S_VAAY*>(l), "make merit g 3\n", "[3082] Nof(g.l) != Nof(g)"},
      {reinterpret_cast<S_VAAY*>(fc), "make merit g 3\n", "[3083] Nof(g.fc) != Nof(g)"},
      {nullptr, "make merit g 0\n", "make merit needs at least 1 resolution zone, not 0"},
      {nullptr, "make merit g -4\n", "make merit needs at least 1 resolution zone, not -4"},
  };
  for (const auto& c : cases) {
    if (c.shortened) c.shortened->size--;
    run(c.command);
    if (c.shortened) c.shortened->size++;
    EXPECT_NE(reported.find(c.message), std::string::npos) << c.command << reported;
    EXPECT_EQ(t->nCol, columns) << c.message;
  }
  // A setting without operators.
  setInteger("defSymGroup", 0);
  run("make merit g 3\n");
  EXPECT_NE(reported.find("[3089] vek-absurd"), std::string::npos) << reported;
  setInteger("defSymGroup", 1);
}

// 200 zones make 100; the debugging lines name each zone once.
TEST_F(MeritTest, AtMostHundredZones) {
  S_VATB* t = generated("g", 1, 4, 1.6);
  ASSERT_NE(t, nullptr);
  setLogical("l_bug", 1);
  run("make merit g 200\n");
  setLogical("l_bug", 0);
  EXPECT_NE(printed.find(" abcd_> zone 99 "), std::string::npos);
  EXPECT_EQ(printed.find(" abcd_> zone 100"), std::string::npos);
  EXPECT_NE(printed.find(" zones> dmin=1.6"), std::string::npos) << printed.substr(0, 200);
  EXPECT_EQ(compare(t, "g", 100, 1, 2e-3), 0);
}

// Rows that take no part get m 0, D 0 and ep 90: resolutions of 0, below 0
// and the -999 gap; a zone whose reflections carry test values other than 1;
// a zone whose moments vanish ([3081], the command goes on). Equal
// resolutions everywhere make one zone instead of a zone of width 0.
TEST_F(MeritTest, RowsWithoutEstimate) {
  S_VATB* t = generated("g", 1, 9, 2.5);
  ASSERT_NE(t, nullptr);
  double* rz = reals(t, "rz");
  double* fo = reals(t, "fo");
  int* test = ints(t, "test");
  const int n = t->nRow;
  rz[0] = 0, rz[1] = -999, rz[2] = -3;
  writeCsv("g", t);
  run("make merit g 3\n");
  EXPECT_EQ(reported, "");
  EXPECT_EQ(compare(t, "g", 3, 1, 2e-3), 0);
  for (int i = 0; i < 3; i++) {
    EXPECT_EQ(reals(t, "m")[i], 0) << i;
    EXPECT_EQ(reals(t, "d")[i], 0) << i;
    EXPECT_EQ(reals(t, "ep")[i], 90) << i;
  }

  // The highest zone: test values 2 there; the lowest: observed amplitudes 0.
  double lo = 1e30, hi = 0;
  for (int i = 3; i < n; i++) lo = std::fmin(lo, rz[i]), hi = std::fmax(hi, rz[i]);
  const double s2lo = 1 / (hi * hi), width = (1 / (lo * lo) - s2lo) / (3 - 0.00001);
  std::vector<int> zone(static_cast<size_t>(n), -1);
  for (int i = 3; i < n; i++) {
    zone[static_cast<size_t>(i)] = static_cast<int>(std::floor((1 / (rz[i] * rz[i]) - s2lo) / width));
    if (zone[static_cast<size_t>(i)] == 2 && test[i] == 1) test[i] = 2;
    if (zone[static_cast<size_t>(i)] == 0) fo[i] = 0;
  }
  run("make merit g 3\n");
  EXPECT_NE(reported.find("[3081] invalid value a or b or c or d"), std::string::npos) << reported;
  int middle = 0;
  for (int i = 3; i < n; i++) {
    const int z = zone[static_cast<size_t>(i)];
    if (z == 1) {
      middle += reals(t, "d")[i] > 0;
      continue;
    }
    ASSERT_EQ(reals(t, "m")[i], 0) << i;
    ASSERT_EQ(reals(t, "d")[i], 0) << i;
    ASSERT_EQ(reals(t, "ep")[i], 90) << i;
  }
  EXPECT_GT(middle, 0);  // the zone between them is estimated

  // A fresh table whose resolutions are all equal: one zone, estimated.
  S_VATB* e = generated("e", 1, 13, 3.0);
  ASSERT_NE(e, nullptr);
  for (int i = 0; i < e->nRow; i++) reals(e, "rz")[i] = 3.0;
  writeCsv("e", e);
  run("make merit e 5\n");
  EXPECT_EQ(reported, "");
  int estimated = 0;
  for (int i = 0; i < e->nRow; i++) {
    ASSERT_TRUE(std::isfinite(reals(e, "m")[i]) && std::isfinite(reals(e, "ep")[i])) << i;
    estimated += reals(e, "d")[i] > 0;
  }
  EXPECT_EQ(estimated, e->nRow);
  EXPECT_EQ(compare(e, "e", 5, 1, 2e-3), 0);
}

// The Bessel forms against scipy: the ratio I1/I0 with its sign, I0 (scaled
// by exp(-x) from 3.75 on) and ln I0, on both sides of 3.75.
TEST_F(MeritTest, BesselFormsAgainstScipy) {
  const auto& xs = kBesselXs;
  const std::vector<double> want = numbers(reference(besselArgs()));
  ASSERT_EQ(want.size(), 3 * (sizeof xs / sizeof xs[0]));
  for (size_t i = 0; i < sizeof xs / sizeof xs[0]; i++) {
    const float x = static_cast<float>(xs[i]);
    float i0 = -1;
    EXPECT_NEAR(bessi1i0(x), want[3 * i], 1e-6) << xs[i];
    EXPECT_NEAR(bessi1i02(x, &i0), want[3 * i], 1e-6) << xs[i];
    EXPECT_NEAR(i0, want[3 * i + 1], 1e-6 * want[3 * i + 1]) << xs[i];
    EXPECT_NEAR(bessi0ln(x), want[3 * i + 2], 1e-6 * std::fmax(1, want[3 * i + 2])) << xs[i];
  }
}

// Figure of merit and phase error of one reflection: X = 0 gives m 0 and
// ep 90 either way; very large X m near 1 and ep near 0; against scipy
// between, also where the acentric integrand is a narrow peak (X 60, 400).
TEST_F(MeritTest, QualityAgainstScipy) {
  const auto& xs = kQualityXs;
  for (int centric = 0; centric < 2; centric++) {
    const std::vector<double> want = numbers(reference(qualityArgs(centric)));
    ASSERT_EQ(want.size(), 2 * (sizeof xs / sizeof xs[0]));
    for (size_t i = 0; i < sizeof xs / sizeof xs[0]; i++) {
      double m = -1, ep = -1;
      quality(centric, xs[i], &m, &ep);
      EXPECT_NEAR(m, want[2 * i], 1e-6) << centric << " " << xs[i];
      EXPECT_NEAR(ep, want[2 * i + 1], 1e-3) << centric << " " << xs[i];
    }
    double m = -1, ep = -1;
    quality(centric, 0, &m, &ep);
    EXPECT_EQ(m, 0);
    EXPECT_NEAR(ep, 90, 1e-9);
    quality(centric, 1e5, &m, &ep);
    EXPECT_NEAR(m, 1, 1e-5);
    EXPECT_LT(ep, 0.15);
    // Negative products (a missing amplitude of -999) give no NaN.
    quality(centric, -1e4, &m, &ep);
    EXPECT_TRUE(std::isfinite(m) && std::isfinite(ep)) << centric;
  }
}

}  // namespace merit_test
