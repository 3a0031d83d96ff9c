// Tests of RESP charges: the input and potential files against golden
// texts, the fit run through a stand-in program on PATH (its arguments,
// the private directory removed afterwards, the charges read back), the
// refusal when the program is missing and for page input, and the punch
// reader on good, short, overlong and malformed texts.
#include "engine/objects/commands/resp.h"

#include <dirent.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/objects/model/objtree.h"
#include "engine/objects/model/selslots.h"
#include "engine/shell/interp/vkshell.h"
#include "tests/engine/objects/commands/setscript.h"
#include "tests/removetree.h"

namespace resp_test {

const char kWater[] =
    "@<TRIPOS>MOLECULE\nwat\n 3 2\nSMALL\nUSER_CHARGES\n\n\n"
    "@<TRIPOS>ATOM\n 1 O1 0.0 0.0 0.0 O.3 1 HOH -0.8\n 2 H1 0.96 0.0 0.0 H 1 HOH 0.4\n"
    " 3 H2 -0.24 0.93 0.0 H 1 HOH 0.4\n@<TRIPOS>BOND\n 1 1 2 1\n 2 1 3 1\n";

const char kPunch[] =
    "     Resp charges for organic molecules\n\n"
    "  Point charges before & after optimization\n"
    "    no.  At.no.    q(init)       q(opt)     ivary    d(rstr)/dq\n"
    "    1     8    -0.834000    -0.802113        0    0.000000\n"
    "    2     1     0.417000     0.401056        0    0.000000\n"
    "    3     1     0.417000     0.401057        1    0.000000\n";

std::string fileText(const std::string& path) {
  std::ifstream in(path);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// What a writer puts into a file.
template <class Write>
std::string written(Write write) {
  FILE* f = tmpfile();
  write(f);
  std::string s;
  rewind(f);
  for (int c; (c = fgetc(f)) != EOF;) s += static_cast<char>(c);
  fclose(f);
  return s;
}

class RespTest : public setscript::SetScriptTest {
protected:
  void SetUp() override {
    SetScriptTest::SetUp();
    if (HasFatalFailure()) return;
    char pattern[] = "/tmp/resptest.XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir = pattern;
    mkdir((dir + "/bin").c_str(), 0700);
    mkdir((dir + "/tmp").c_str(), 0700);
    setString("s_tempDir", dir + "/tmp");
    const char* path = getenv("PATH");
    savedPath = path ? path : "";
    std::ofstream(dir + "/wat.mol2") << kWater;
    run(("read mol2 \"" + dir + "/wat.mol2\"\n").c_str());
    ob = sh->lastObject;
    ASSERT_NE(ob, nullptr) << reported;
  }
  void TearDown() override {
    setenv("PATH", savedPath.c_str(), 1);
    testfiles::removeTree(dir);
    SetScriptTest::TearDown();
  }
  // A stand-in for the fitting program: it keeps its arguments and its two
  // input files in the test folder and punches text.
  void installProgram(const std::string& punch, int status = 0) {
    std::ofstream(dir + "/punch.txt") << punch;
    const std::string script = dir + "/bin/resp";
    std::ofstream(script) << "#!/bin/sh\n"
                          << "echo \"$@\" > '" << dir << "/args'\n"
                          << "/bin/cp \"$3\" '" << dir << "/in.copy'\n"
                          << "/bin/cp \"$9\" '" << dir << "/esp.copy'\n"
                          << "/bin/cp '" << dir << "/punch.txt' \"$7\"\n"
                          << "exit " << status << "\n";
    chmod(script.c_str(), 0700);
    setenv("PATH", (dir + "/bin").c_str(), 1);
  }
  // Runs setChargeResp on the two points of the golden potential file.
  int fit() {
    float p0[4] = {1, 0, 0, 0.5f}, p1[4] = {0, 2, 0, -0.25f};
    float* rows[2] = {p0, p1};
    run("select a_wat.\n");
    testing::internal::CaptureStderr();
    const int r = setChargeResp(0, 2, rows);
    reported = testing::internal::GetCapturedStderr() + testshell::drain(err);
    printed = testshell::drain(out);
    return r;
  }
  std::vector<float> charges() const {
    std::vector<float> v;
    for (S_AT* a = obFirstAtom(ob); a; a = a->next) v.push_back(a->charge);
    return v;
  }
  bool tempEmpty() const {
    DIR* d = opendir((dir + "/tmp").c_str());
    if (!d) return false;
    int n = 0;
    while (dirent* e = readdir(d)) n += std::strcmp(e->d_name, ".") && std::strcmp(e->d_name, "..");
    closedir(d);
    return n == 0;
  }
  std::string dir, savedPath;
  S_OB* ob = nullptr;
};

// The RESP input: header, the molecule's name, its total formal charge
// (twelfths summed, truncated to whole charges) and atom count, then
// atomic numbers with equivalence entries.
TEST_F(RespTest, InputFileByFormalCharge) {
  struct Case {
    int o, h1, h2;  // formal charges in twelfths
    const char* line;
  } cases[] = {{0, 0, 0, "    0    3\n"},
               {-12, 0, 0, "   -1    3\n"},
               {4, 4, 0, "    0    3\n"},
               {12, 6, 6, "    2    3\n"},
               {-12, -6, -4, "   -1    3\n"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    S_AT* a = obFirstAtom(ob);
    a->fcharge12 = static_cast<signed char>(c.o);
    a->next->fcharge12 = static_cast<signed char>(c.h1);
    a->next->next->fcharge12 = static_cast<signed char>(c.h2);
    const std::string want = std::string("TITLE\n &cntrl nmol=1, ihfree=1\n &end\n1.0\n") + ob->firstMol->name +
                             "\n" + c.line + "    8    0\n    1    0\n    1    0\n\n\n\n\n";
    EXPECT_EQ(written([&](FILE* f) { writeRespInput(f, ob); }), want);
  }
}

// Dimethyl ether: two equivalent carbons and six equivalent hydrogens.
const char kEther[] =
    "@<TRIPOS>MOLECULE\nmoe\n 9 8\nSMALL\nNO_CHARGES\n\n\n@<TRIPOS>ATOM\n"
    " 1 C1 1.1473 0.0823 -0.0381 C.3 1 MOE 0.0\n 2 O1 -0.0482 0.2492 -0.6922 O.3 1 MOE 0.0\n"
    " 3 C2 -1.1595 -0.0399 0.0721 C.3 1 MOE 0.0\n 4 H1 1.3114 -0.9719 0.3233 H 1 MOE 0.0\n"
    " 5 H2 1.3176 0.8121 0.7842 H 1 MOE 0.0\n 6 H3 1.9591 0.2530 -0.7806 H 1 MOE 0.0\n"
    " 7 H4 -1.1839 -1.0825 0.4382 H 1 MOE 0.0\n 8 H5 -2.0478 0.0556 -0.6155 H 1 MOE 0.0\n"
    " 9 H6 -1.2959 0.6420 0.9358 H 1 MOE 0.0\n@<TRIPOS>BOND\n"
    " 1 1 2 1\n 2 2 3 1\n 3 1 4 1\n 4 1 5 1\n 5 1 6 1\n 6 3 7 1\n 7 3 8 1\n 8 3 9 1\n";

// In a VEK-object each further atom of a class of chemically equivalent
// atoms names the first one (its number among the molecule's atoms); the
// first and the atoms alone give 0. The object as read has no classes.
TEST_F(RespTest, EquivalentAtomsOfAVekObject) {
  std::ofstream(dir + "/moe.mol2") << kEther;
  run(("read mol2 \"" + dir + "/moe.mol2\"\n").c_str());
  S_OB* read = sh->lastObject;
  ASSERT_NE(read, nullptr) << reported;
  ASSERT_NE(read->type, 0);
  const std::string head = "TITLE\n &cntrl nmol=1, ihfree=1\n &end\n1.0\n";
  EXPECT_EQ(written([&](FILE* f) { writeRespInput(f, read); }),
            head + read->firstMol->name + "\n    0    9\n    6    0\n    8    0\n    6    0\n" +
                "    1    0\n    1    0\n    1    0\n    1    0\n    1    0\n    1    0\n\n\n\n\n");
  run((std::string("convert a_") + read->name + ". \"vmoe\"\n").c_str());
  S_OB* vek = sh->lastObject;
  ASSERT_TRUE(vek && vek != read && vek->type == 0) << reported;
  std::string atoms;
  for (S_AT* a = obFirstAtom(vek); a; a = a->next)
    if (!isVirtual(a)) atoms += std::string(a->name) + " ";
  ASSERT_EQ(atoms, "h1 c1 h2 h3 o1 c2 h4 h5 h6 ");
  EXPECT_EQ(written([&](FILE* f) { writeRespInput(f, vek); }),
            head + vek->firstMol->name + "\n    0    9\n    1    0\n    6    0\n    1    1\n    1    1\n" +
                "    8    0\n    6    2\n    1    1\n    1    1\n    1    1\n\n\n\n\n");
}

// The potential file in bohr: counts, atoms after sixteen blanks, then the
// potential before the point's coordinates.
TEST_F(RespTest, PotentialFile) {
  float p0[4] = {1, 0, 0, 0.5f}, p1[4] = {0, 2, 0, -0.25f};
  float* rows[2] = {p0, p1};
  const std::string want =
      "    3    2\n"
      "                   0.0000000e+00   0.0000000e+00   0.0000000e+00\n"
      "                   1.8141376e+00   0.0000000e+00   0.0000000e+00\n"
      "                  -4.5353440e-01   1.7574458e+00   0.0000000e+00\n"
      "   5.0000000E-01   1.8897267E+00   0.0000000E+00   0.0000000E+00\n"
      "  -2.5000000E-01   0.0000000E+00   3.7794533E+00   0.0000000E+00\n";
  EXPECT_EQ(written([&](FILE* f) { writeEspInput(f, ob, 2, rows); }), want);
  const std::string none = "    3    0\n" + want.substr(11, want.find("   5.0") - 11);
  EXPECT_EQ(written([&](FILE* f) { writeEspInput(f, ob, 0, rows); }), none);
}

// The program is started by its argument vector with the four files in a
// private directory, which is gone afterwards; the punched charges reach
// the atoms.
TEST_F(RespTest, FitThroughTheProgram) {
  installProgram(kPunch);
  setLogical("l_info", 1);
  ASSERT_EQ(fit(), 1) << reported;
  EXPECT_EQ(printed, " Info> 3 charges read from RESP output\n");
  const std::vector<float> want = {-0.802113f, 0.401056f, 0.401057f};
  EXPECT_EQ(charges(), want);
  const std::string args = fileText(dir + "/args");
  const std::string base = dir + "/tmp/vekresp.";
  std::istringstream words(args);
  std::vector<std::string> w;
  for (std::string s; words >> s;) w.push_back(s);
  ASSERT_EQ(w.size(), 9u) << args;
  const char* suffix[] = {"wat_resp.in", "wat_resp.out", "wat_resp.dat", "wat_esp.in"};
  const char* option[] = {"-i", "-o", "-p", "-e"};
  for (int k = 0; k < 4; k++) {
    EXPECT_EQ(w[1 + 2 * k], option[k]);
    EXPECT_EQ(w[2 + 2 * k].compare(0, base.size(), base), 0) << w[2 + 2 * k];
    EXPECT_EQ(w[2 + 2 * k].substr(w[2 + 2 * k].rfind('/') + 1), suffix[k]);
  }
  EXPECT_EQ(fileText(dir + "/in.copy"), written([&](FILE* f) { writeRespInput(f, ob); }));
  EXPECT_NE(fileText(dir + "/esp.copy").find("   5.0000000E-01   1.8897267E+00"), std::string::npos);
  EXPECT_TRUE(tempEmpty());
}

// The command form: a matrix of four columns is a set of potential points;
// one of three columns is not, and without a value the form refuses.
TEST_F(RespTest, SetChargeWithPointMatrix) {
  installProgram(kPunch);
  matrix("pts", 2, 4, {1, 0, 0, 0.5f, 0, 2, 0, -0.25f});
  matrix("xyz", 2, 3, {1, 0, 0, 0, 2, 0});
  const std::vector<float> before = charges();
  run("set charge a_wat. xyz\n");
  EXPECT_NE(reported.find("[2622] new charge not defined"), std::string::npos) << reported;
  EXPECT_EQ(charges(), before);
  run("set charge a_wat. pts\n");
  EXPECT_EQ(charges(), std::vector<float>({-0.802113f, 0.401056f, 0.401057f})) << reported;
  EXPECT_EQ(fileText(dir + "/esp.copy").substr(0, 11), "    3    2\n");
}

// An object's name makes file names of safe characters only, inside the
// private directory.
TEST_F(RespTest, UnsafeNameMakesSafeFileNames) {
  installProgram(kPunch);
  std::strcpy(ob->name, "../x y;$(z)");
  ASSERT_EQ(fit(), 1) << reported;
  std::istringstream words(fileText(dir + "/args"));
  std::vector<std::string> w;
  for (std::string s; words >> s;) w.push_back(s);
  ASSERT_EQ(w.size(), 9u);
  EXPECT_EQ(w[2].substr(w[2].rfind('/') + 1), ".._x_y___z__resp.in");
  EXPECT_EQ(w[2].substr(0, w[2].rfind('/')).rfind(dir + "/tmp/vekresp.", 0), 0u) << w[2];
  EXPECT_TRUE(tempEmpty());
}

// A missing program or a failing one: [2267] with the command, the charges
// kept, the directory removed; page input starts nothing.
TEST_F(RespTest, RefusalsKeepTheCharges) {
  const std::vector<float> before = charges();
  setenv("PATH", (dir + "/bin").c_str(), 1);
  EXPECT_EQ(fit(), 0);
  EXPECT_NE(reported.find("[2267] couldn't execute RESP call \"resp -O -i " + dir + "/tmp/vekresp."),
            std::string::npos)
      << reported;
  EXPECT_EQ(charges(), before);
  EXPECT_TRUE(tempEmpty());

  installProgram(kPunch, 3);
  EXPECT_EQ(fit(), 0);
  EXPECT_NE(reported.find("[2267] couldn't execute RESP call"), std::string::npos) << reported;
  EXPECT_EQ(charges(), before);

  installProgram(kPunch);
  unlink((dir + "/args").c_str());
  sh->autoStartup = 1;
  EXPECT_EQ(fit(), 0);
  sh->autoStartup = 0;
  EXPECT_NE(reported.find("[3250] resp: a script from a web page cannot start a program"), std::string::npos)
      << reported;
  EXPECT_EQ(charges(), before);
  EXPECT_FALSE(std::ifstream(dir + "/args").good());
}

// The punch reader: charges after the line that follows the heading, one
// per real atom, stopping at a short line or when the atoms run out; a
// word that is not a finite number, or an overlong line, is an error.
TEST_F(RespTest, PunchReader) {
  const std::string head = "\n  Point charges\n skipped line\n";
  struct Case {
    std::string text;
    int result, count;
    std::vector<float> charges;  // of the three atoms, from 9 each
  } cases[] = {
      {kPunch, 1, 3, {-0.802113f, 0.401056f, 0.401057f}},
      {"no heading at all\n 1 2 3 4\n", 1, 0, {9, 9, 9}},
      {head, 1, 0, {9, 9, 9}},
      {head + " 1 8 0 -0.5\n 2 1 0 0.25", 1, 2, {-0.5f, 0.25f, 9}},
      {head + " 1 8 0 -0.5\n 2 1 0\n 3 1 0 0.25\n", 1, 1, {-0.5f, 9, 9}},
      {head + " a b c 1\n a b c 2\n a b c 3\n a b c 4\n", 1, 3, {1, 2, 3}},
      {head + " 1 8 0 -0.5 extra words\n", 1, 1, {-0.5f, 9, 9}},
      {head + " 1 8 0 -0.5\n 2 1 0 x.5\n", 0, 1, {-0.5f, 9, 9}},
      {head + " 1 8 0 0.5x\n", 0, 0, {9, 9, 9}},
      {head + " 1 8 0 nan\n", 0, 0, {9, 9, 9}},
      {head + " 1 8 0 1e999\n", 0, 0, {9, 9, 9}},
      {head + " 1 8 0 1e300\n", 0, 0, {9, 9, 9}},
      {head + " 1 8 0 -3.0e38\n", 1, 1, {-3.0e38f, 9, 9}},
      {head + " 1 8 0 " + std::string(600, '1') + "\n", 0, 0, {9, 9, 9}},
      {std::string(600, 'x') + "\n" + head + " 1 8 0 1\n", 0, 0, {9, 9, 9}},
      {"Point charges\n" + std::string(600, ' ') + "\n 1 8 0 1\n", 0, 0, {9, 9, 9}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text.substr(0, 80));
    for (S_AT* a = obFirstAtom(ob); a; a = a->next) a->charge = 9;
    FILE* f = tmpfile();
    fwrite(c.text.data(), 1, c.text.size(), f);
    rewind(f);
    int count = -1;
    testing::internal::CaptureStderr();
    const int r = readRespPunch(f, ob, &count);
    const std::string messages = testing::internal::GetCapturedStderr() + testshell::drain(err);
    fclose(f);
    EXPECT_EQ(r, c.result);
    EXPECT_EQ(count, c.count);
    EXPECT_EQ(charges(), c.charges);
    EXPECT_EQ(messages.find(" Error> while reading RESP output") != std::string::npos, c.result == 0) << messages;
  }
}

}  // namespace resp_test
