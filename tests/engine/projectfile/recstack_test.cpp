// The stack record: exact bytes of the compressed form (the -1 markers of
// conformations stored whole, difference pairs, a new reference after too
// many changes), the best conformation, the record read back, the
// conditions block, and the stack and variable files.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "engine/objects/model/confstack.h"
#include "engine/objects/build/objnames.h"
#include "engine/projectfile/recstack.h"
#include "engine/projectfile/recstackfile.h"
#include "engine/projectfile/records.h"
#include "engine/shell/vars/delparts.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vocabulary.h"
#include "tests/engine/objects/model/seltree.h"
#include "tests/engine/projectfile/recfixture.h"
#include "tests/engine/projectfile/stackfixture.h"

namespace recstack_test {

using vkbbuilder::Body;
using vkbbuilder::Project;

// A file that cannot be opened gives an empty string, the same as an empty file, so tests that
// need the difference use fileExists().
std::string readFile(const std::string& path) {
  std::string bytes;
  FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return bytes;
  char buffer[4096];
  for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, f)) > 0;) bytes.append(buffer, n);
  std::fclose(f);
  return bytes;
}

bool fileExists(const std::string& path) { return access(path.c_str(), F_OK) == 0; }

class RecStackTest : public stackfixture::StackTest {
protected:
  // The head of a conformation as the compressed form writes it, without
  // switched-on terms.
  Body head(int i, double energy) {
    // The three 16-bit numbers are derived from the index i, so a head written for the wrong
    // conformation shows up in the bytes. The 0.5 is the same for each of them.
    Body b;
    b.i2(20 + i).i2(10 + i).i2(i).f8(energy).f8(0.5);
    return b;
  }
};

TEST_F(RecStackTest, CompressedFormStoresDifferencesFromTheLastWholeConformation) {
  // Five conformations of six values are chosen to take each path: whole, identical to the
  // reference, one value changed, six values changed, and identical to the new reference.
  const std::vector<double> c0 = {1, 2, 3, 4, 5, 6};
  std::vector<double> c2 = c0;
  c2[4] = -5;
  const std::vector<double> c3 = {9, 9, 9, 9, 9, 9};
  makeStack(2, {c0, c0, c2, c3, c3}, {-1, -3, -3, 0, 2});
  std::vector<long> sizes = write({{44, nullptr}});
  ASSERT_GT(sizes[0], 0);
  std::string bytes;
  S_VKDIRENTRY e = entry(0, &bytes);
  EXPECT_STREQ(e.name, "stack");
  EXPECT_EQ(e.kind, 44);
  Body want;
  want.i4(66668).i4(1).i4(1).i4(5).i4(7).i4(-2).raw(conditions()).i4(confStride(2, 0));
  // After the head, -1 means that the values follow in full. Any other number is the index of the
  // reference conformation, followed by the number of changed values and then a pair of position
  // and value for each.
  want.raw(head(0, -1).b).i4(-1);
  for (double v : c0) want.f8(v);
  want.raw(head(1, -3).b).i4(0).i4(0);                   // identical: r = 0, d = 0
  // The reference is 0 and not the preceding conformation 1, because 1 was itself stored as a
  // difference. The position counts from 0, so the pair 4, -5 replaces the fifth value.
  want.raw(head(2, -3).b).i4(0).i4(1).i4(4).f8(-5);      // one pair
  want.raw(head(3, 0).b).i4(-1);                         // six values differ: whole
  for (double v : c3) want.f8(v);
  want.raw(head(4, 2).b).i4(3).i4(0);                    // the new reference
  EXPECT_EQ(bytes, want.b);
  // The start value of -1 would show if the count were never set. The three differences are
  // conformations 1, 2 and 4.
  int differences = -1;
  RecOut o;
  stackBytes(o, sh->ak, 1, &differences);
  EXPECT_EQ(differences, 3);
}

TEST_F(RecStackTest, BestConformationIsTheFirstOfEqualLowestEnergies) {
  // NaN energies are passed over, so 5 wins at index 1. When no energy qualifies, because they are
  // NaN or 4e38 exceeds the largest float of about 3.4e38, the result falls back to index 0, which
  // callers cannot tell from a real best at 0.
  const struct {
    std::vector<double> energies;
    int best;
  } cases[] = {
      {{3, 1, 1, 2}, 1},
      {{NAN, 5, NAN}, 1},
      {{NAN, NAN}, 0},
      {{4e38, 4e38}, 0},  // none below the largest float
      {{0}, 0},
  };
  for (const auto& c : cases) {
    std::vector<std::vector<double>> coords(c.energies.size(), std::vector<double>(3, 0.0));
    makeStack(1, coords, c.energies);
    EXPECT_EQ(bestConformation(sh->ak), c.best);
  }
}

TEST_F(RecStackTest, ProjectRecordRoundTrip) {
  // The two conformations differ in one value, so the second is stored as a difference and reading
  // has to rebuild it from the first.
  makeStack(2, {{1, 2, 3, 4, 5, 6}, {1, 2, 3, 4, 5, 7}}, {0, 1});
  std::string before = stackData();
  write({{44, nullptr}});
  dtStack(sh->ak);
  EXPECT_EQ(readAll(), 1);
  ASSERT_EQ(sh->ak->count, 2);
  // The second conformation starts blocks * CF_BLOCK bytes into the data. The 48 bytes after its
  // header are its six doubles.
  EXPECT_EQ(std::memcmp(conf(1) + CF_HEADER, before.data() + sh->ak->blocks * CF_BLOCK + CF_HEADER, 48), 0);
}

TEST_F(RecStackTest, ConditionsBlockTexts) {
  sh->terms[0].active = 1;
  sh->terms[1].active = 1;
  std::string b = conditions();
  // Splits the block into its texts. Each has a 4-byte length, high byte first, that includes the
  // closing null, so "vw,14" has length 6. The lambda holds b by reference and can therefore be
  // called again once b has been replaced.
  auto texts = [&]() {
    std::vector<std::string> out;
    size_t at = 0;
    while (at + 4 <= b.size()) {
      unsigned n = static_cast<unsigned char>(b[at]) << 24 | static_cast<unsigned char>(b[at + 1]) << 16 |
                   static_cast<unsigned char>(b[at + 2]) << 8 | static_cast<unsigned char>(b[at + 3]);
      EXPECT_EQ(b[at + 4 + n - 1], '\0');
      out.push_back(b.substr(at + 4, n - 1));
      at += 4 + n;
    }
    // Ending exactly at the size shows that no stray bytes follow the last text.
    EXPECT_EQ(at, b.size());
    return out;
  };
  std::vector<std::string> t = texts();
  ASSERT_GE(t.size(), 5u);
  EXPECT_EQ(t.front(), "vw,14");
  EXPECT_EQ(t.back(), "");
  auto has = [&](const std::string& s) {
    for (const std::string& x : t)
      if (x == s) return true;
    return false;
  };
  // Whole real numbers keep a trailing point, integers have none and strings are quoted, so the
  // type can be seen in the text.
  EXPECT_TRUE(has("temperature=300."));
  EXPECT_TRUE(has("vicinity=15."));
  EXPECT_TRUE(has("mnconf=50"));
  EXPECT_TRUE(has("minimizeMethod=\"auto\""));
  EXPECT_TRUE(has("TOOLS.tsWeight=1."));
  run("temperature = 0.5\n");
  for (int k = 0; k < VK_N_TERMS; k++) sh->terms[k].active = 0;
  b = conditions();
  t = texts();
  EXPECT_EQ(t.front(), "");  // no term: an empty first text, length field 1
  EXPECT_TRUE(has("temperature=0.5"));
}

TEST_F(RecStackTest, StackFile) {
  setLogical("l_warn", 1);
  setLogical("l_info", 1);
  dtStack(sh->ak);
  testshell::drain(out);
  std::string base = home + "/search";
  // An empty stack gives a warning, yet the call still returns 1, so the result alone does not
  // show that a file was written.
  EXPECT_EQ(wrStack((base + ".pdb").c_str(), 1), 1);
  EXPECT_EQ(testshell::drain(out), " Warning> [339] Stack is empty, nothing to save.\n");
  EXPECT_FALSE(fileExists(base + ".cnf"));
  makeStack(1, {{1, 2, 3}, {1, 2, 3}}, {0, 0});
  EXPECT_EQ(wrStack((base + ".pdb").c_str(), 1), 1);
  // The extension .pdb is replaced by .cnf. Of two equal conformations the first is stored whole,
  // so one is reported as compressed.
  EXPECT_EQ(testshell::drain(out), " Info> 2 stack conformations saved to " + base + ".cnf [1 compressed]\n");
  RecOut o;
  int differences = 0;
  stackBytes(o, sh->ak, 1, &differences);
  // The file must hold the same bytes that stackBytes() yields, with nothing around them.
  EXPECT_EQ(readFile(base + ".cnf"), o.b);
}

TEST_F(RecStackTest, VariableFile) {
  S_OB* ob = seltree::addObject("vob", 0, {seltree::Mol{"m", {seltree::Res{"ala", 1, {"n", "ca", "c"}}}}});
  setLogical("l_info", 1);
  // No atom is marked for variable set 3 yet, so the call has to fail with the error text and
  // return 0.
  std::string reported = testshell::errorsOf([] { EXPECT_EQ(wrVariable(3), 0); });
  EXPECT_NE(reported.find("[2856] empty selection"), std::string::npos) << reported;
  // Set number 3 corresponds to bit 3 in the masks. Atom 2 is marked first and atom 1 second, yet
  // the file is expected to list atom 1 first, so the order of marking does not matter.
  seltree::atomAt(ob, 2)->vk->tMask = 1u << 3;
  seltree::atomAt(ob, 1)->vk->bMask = 1u << 3;
  std::string cwd = home + "/";
  // The file is named after the object, in the working folder.
  char before[4096];
  // The folder is changed for the whole process, so the old one is remembered and restored; if it
  // could not be determined, the step back is skipped.
  bool back = getcwd(before, sizeof before) != nullptr;
  ASSERT_EQ(chdir(home.c_str()), 0);
  testshell::drain(out);
  EXPECT_EQ(wrVariable(3), 1);
  EXPECT_EQ(testshell::drain(out), " Info> 2 variables saved to vob.var\n");
  if (back) {
    EXPECT_EQ(chdir(before), 0);
  }
  std::string text = readFile(cwd + "vob.var");
  EXPECT_EQ(text, std::string(blst(seltree::atomAt(ob, 1), 1)) + "\n" + tost(seltree::atomAt(ob, 2), 1) + "\nend\n");
}

}  // namespace recstack_test
