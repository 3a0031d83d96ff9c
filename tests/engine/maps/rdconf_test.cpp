// read conf on a built peptide: a stack file written by the stack writer,
// the conformation chosen by number or the lowest energy, and the refusals
// that leave the object's values and free flags as they were.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/objects/build/ictree.h"
#include "engine/objects/model/confstack.h"
#include "engine/objects/model/fixvars.h"
#include "engine/objects/model/objtree.h"
#include "engine/objects/model/selslots.h"
#include "engine/projectfile/recstack.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/vars/delparts.h"
#include "tests/engine/objects/commands/buildfixture.h"

namespace rdconf_test {

// Drives read conf and read stack on a small peptide whose phi and psi torsions are free.
// writeStack turns the object three ways, stores each state, sets the energies directly in the
// stack's memory and writes the stack to p.cnf. The tests then run a read command and compare
// torsions() with the copies in stored, or with the values taken before a refusal. The shell's
// current object and stack are shared by these steps, so writeStack has to come before a read.
class RdConfTest : public buildfixture::BuildScriptTest {
protected:
  void SetUp() override {
    BuildScriptTest::SetUp();
    // A fatal assertion in the base SetUp only returns from that function, so this check keeps the
    // rest from running on a half-made shell.
    if (HasFatalFailure()) return;
    enterHomeForWriting();
    setLogical("l_warn", 0);
    run("build string \"ml a\\nse 0 acet ala gly cmet\\n\" name=\"pep\"\n");
    ASSERT_NE(sh->cuob, nullptr) << reported;
    ob = sh->cuob;
    run("unfix V_//phi,psi\n");
  }
  // Torsions of the free variables, in atom order.
  std::vector<double> torsions() {
    std::vector<double> t;
    for (S_AT* a = obFirstAtom(ob); a; a = a->next)
      if (a->vk) t.push_back(a->vk->torsion);
    return t;
  }
  std::vector<int> freeSet() {
    std::vector<int> v;
    for (S_AT* a = obFirstAtom(ob); a; a = a->next)
      for (int k = 0; k < 3; k++) v.push_back(varFree(a, k));
    return v;
  }
  void turn(double by) {
    for (S_AT* a = obFirstAtom(ob); a; a = a->next)
      if (!isVirtual(a) && varFree(a, 0)) a->vk->torsion += by;
    vkcoat();
  }
  // Three conformations (turned by 0.4, -0.7 and 1.1) in p.cnf, written
  // plain or compressed; the second has the lowest energy.
  void writeStack(int compress) {
    dtStack(sh->ak);
    for (double by : {0.4, -0.7, 1.1}) {
      turn(by);
      stored.push_back(torsions());
      run("store conf\n");
      // Turning back keeps the offsets relative to one start; otherwise the second state would sit
      // at 0.4 - 0.7 = -0.3 instead of -0.7.
      turn(-by);
    }
    ASSERT_EQ(sh->ak->count, 3);
    for (int i = 0; i < 3; i++) {
      // The energies become 2, -5 and 4, so the lowest is neither the first nor the last.
      double e = i == 1 ? -5.0 : 2.0 + i;
      // Record i begins i * blocks * CF_BLOCK bytes into the data, with its energy as a double at
      // byte 8.
      std::memcpy(static_cast<char*>(sh->ak->data) + static_cast<size_t>(i) * sh->ak->blocks * CF_BLOCK + 8, &e, 8);
    }
    int fd = open("p.cnf", O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ASSERT_GE(fd, 0);
    int differences = 0;
    ASSERT_EQ(wrStackBinary(fd, compress, &differences), 1);
    close(fd);
  }
  S_OB* ob = nullptr;
  std::vector<std::vector<double>> stored;
};

TEST_F(RdConfTest, LoadsTheChosenConformation) {
  const struct {
    int compress;
    const char* command;
    int loaded;  // 1-based
  } cases[] = {
      {0, "read conf 3 \"p\"", 3}, {1, "read conf 3 \"p.cnf\"", 3}, {1, "read conf 0 \"p\"", 2},
      {0, "read conf \"p\"", 2},   {1, "read conf 1 \"p\"", 1},
  };
  for (const auto& c : cases) {
    // The object stays where the previous case left it: once +1.1 is loaded, the next stack holds
    // turns of 1.5, 0.4 and 2.2 from the built shape, so the old copies must go.
    stored.clear();
    writeStack(c.compress);
    const std::vector<int> free = freeSet();
    run(c.command);
    EXPECT_NE(reported.find(" Info> stack conformation #" + std::to_string(c.loaded) + " loaded from p"),
              std::string::npos)
        << c.command << ": " << reported;
    std::vector<double> now = torsions(), want = stored[static_cast<size_t>(c.loaded - 1)];
    ASSERT_EQ(now.size(), want.size());
    for (size_t k = 0; k < now.size(); k++) EXPECT_NEAR(now[k], want[k], 1e-9) << c.command << " " << k;
    EXPECT_EQ(freeSet(), free) << c.command;
  }
}

TEST_F(RdConfTest, RefusalsChangeNothing) {
  writeStack(1);
  // Taken after writeStack because turning forth and back can change the last bits, and the
  // comparison below is exact.
  std::vector<double> before = torsions();
  // The same file with the stack-flags kind, and one for another atom count.
  std::string bytes;
  {
    FILE* f = std::fopen("p.cnf", "rb");
    ASSERT_NE(f, nullptr);
    char b[4096];
    size_t n;
    while ((n = std::fread(b, 1, sizeof b, f)) > 0) bytes.append(b, n);
    std::fclose(f);
  }
  auto save = [&](const char* name, std::string b) {
    FILE* f = std::fopen(name, "wb");
    std::fwrite(b.data(), 1, b.size(), f);
    std::fclose(f);
  };
  std::string kind = bytes;
  // 66670 & 0xff is 110; byte 3 is the low byte of a big-endian word, so its upper three bytes
  // stay as written.
  kind[3] = static_cast<char>(66670 & 0xff);
  save("k.cnf", kind);
  std::string atoms = bytes;
  // With 30 atoms the word would hold -31; one more in its low byte gives -30, which stands for 29
  // atoms.
  atoms[23] = static_cast<char>(atoms[23] + 1);  // minus nat - 1
  save("a.cnf", atoms);
  const struct {
    const char* command;
    const char* message;
  } cases[] = {
      {"read conf 5 \"p\"", "[2412] conf number out of range [1:3]"},
      {"read conf -2 \"p\"", "[2412] conf number out of range [1:3]"},
      {"read conf 1 \"k\"", "[2411] this file does not contain VEK conformational stack"},
      {"read conf 1 \"a\"", "[2413] this stack is not compatible with current object"},
      {"read conf 1 \"none\"", "none"},
  };
  for (const auto& c : cases) {
    run(c.command);
    EXPECT_NE(reported.find(c.message), std::string::npos) << c.command << ": " << reported;
    EXPECT_EQ(torsions(), before) << c.command;
  }
  run("read conf 5 \"p\"");
  EXPECT_NE(reported.find("[3610] while reading stack conformation from file p"), std::string::npos) << reported;
}

TEST_F(RdConfTest, ReadStackThenItsCount) {
  writeStack(1);
  // Emptied first, so the three conformations counted below come from the file.
  dtStack(sh->ak);
  run("read stack \"p\"\n");
  EXPECT_NE(reported.find(" Info> 3 stack conformations loaded from p"), std::string::npos) << reported;
  EXPECT_EQ(sh->ak->count, 3);
  run("read stack \"p\" append\n");
  EXPECT_EQ(sh->ak->count, 6);
}

}  // namespace rdconf_test
