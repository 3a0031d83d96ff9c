// Tests of the tree drawing: the EPS file of a neighbour-joining tree over
// real sequences (header, labels, title, information line), branch lengths,
// the geometry of a hand tree, labels that would break out of their
// PostScript strings, the write gate for page input, and the title and
// logo texts.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdio>
#include <regex>
#include <string>
#include <vector>

#include "engine/sequence/align/njtree.h"
#include "engine/sequence/align/seqdistance.h"
#include "engine/shell/interp/interrupt.h"  // sfwna
#include "engine/shell/interp/pagegate.h"
#include "tests/engine/sequence/align/alignpeer.h"
#include "tests/engine/testscript.h"

namespace treedraw_test {

const char* const kHmg = "/usr/share/doc/t-coffee/examples/sample_seq1.fasta";

struct Matrix {
  std::vector<float> cells;
  std::vector<float*> rows;
  explicit Matrix(int n) : cells(static_cast<size_t>(n * n), 0.0f) {
    for (int i = 0; i < n; i++) rows.push_back(&cells[static_cast<size_t>(i * n)]);
  }
  void set(int i, int j, float d) { rows[i][j] = rows[j][i] = d; }
};

size_t count(const std::string& text, const std::string& part) {
  size_t n = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) n++;
  return n;
}

bool exists(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0;
}

class TreeDrawTest : public testscript::ScriptTest {
protected:
  void SetUp() override {
    ScriptTest::SetUp();
    enterHomeForWriting();
  }
  // The four-leaf tree: pairs at distance 2, 6 between them.
  // Its nodes are scratch; the matrix is needed only while joining.
  S_NJTREE* fourLeaves() {
    Matrix four(4);
    four.set(0, 1, 2);
    four.set(2, 3, 2);
    for (int i : {0, 1})
      for (int j : {2, 3}) four.set(i, j, 6);
    S_NJTREE* root = nullptr;
    EXPECT_EQ(mknjtree(four.rows.data(), 4, &root), 1);
    return root;
  }
  int draw(S_NJTREE* root, std::vector<const char*> labels, const std::string& path, unsigned long long flags = 0) {
    testing::internal::CaptureStderr();
    int r = drnjtree(root, const_cast<char**>(labels.data()), path.empty() ? nullptr : path.c_str(), flags);
    reported = testing::internal::GetCapturedStderr() + testshell::drain(err);
    printed = testshell::drain(out);
    return r;
  }
};

TEST_F(TreeDrawTest, DrawsTheTreeOfRealSequences) {
  alignpeer::Sequences seqs = alignpeer::readFasta(kHmg);
  ASSERT_EQ(seqs.size(), 4u) << kHmg << " missing: install t-coffee-examples";
  const int n = static_cast<int>(seqs.size());
  Matrix m(n);
  std::vector<const char*> labels;
  for (int i = 0; i < n; i++) {
    labels.push_back(seqs[i].first.c_str());
    for (int j = i + 1; j < n; j++)
      m.set(i, j, str_norm_dist(seqs[i].second.c_str(), seqs[j].second.c_str(), nullptr, -1, -1, 0));
  }
  S_NJTREE* root = nullptr;
  ASSERT_EQ(mknjtree(m.rows.data(), n, &root), 1);
  const std::string path = home + "/s4.eps";
  ASSERT_EQ(draw(root, labels, path), 1) << reported;
  EXPECT_EQ(reported, "");
  EXPECT_EQ(printed, " Info> Evolutionary tree created by the Neighbor-joining method written to file " + path + "\n");
  const std::string eps = testshell::readFile(path);
  EXPECT_EQ(eps.rfind("%!PS-Adobe-3.0 EPSF-3.0\n%%Creator: " + std::string(sfwna) +
                          " software\n%%BoundingBox: 0 0 612 792\n%%Pages: 1\n%%DocumentFonts:\n%%EndComments\n"
                          "%%EndProlog\n%%Page: 1\n/q {quit} def\n",
                      0),
            0u)
      << eps.substr(0, 300);
  for (const auto& s : seqs) EXPECT_EQ(count(eps, "( " + s.first + ") show\n"), 1u) << s.first;
  EXPECT_NE(eps.find("( hmgb_chite) show"), std::string::npos);
  EXPECT_NE(eps.find("(Evolutionary Neighbour-Joining Tree) dup stringwidth pop 2 div neg 0 rmoveto show\n"),
            std::string::npos);
  EXPECT_NE(eps.find("/Times-Roman findfont 0.700000 scalefont setfont\n/label { moveto show }def\n"),
            std::string::npos);
  EXPECT_EQ(count(eps, "rlineto 0 -0.250 rmoveto"), 4u);  // one line per leaf
  EXPECT_EQ(count(eps, " rmoveto 0 "), 3u);               // one per inner node
  EXPECT_EQ(eps.substr(eps.size() - 16), "stroke\nshowpage\n");
  EXPECT_EQ(count(eps, "num"), 0u);

  // Without l_info the file is written silently; a null path writes nothing.
  setLogical("l_info", 0);
  ASSERT_EQ(draw(root, labels, home + "/quiet.eps"), 1);
  EXPECT_EQ(printed, "");
  EXPECT_EQ(testshell::readFile(home + "/quiet.eps"), eps);
  EXPECT_EQ(draw(root, labels, ""), 1);
  EXPECT_EQ(printed + reported, "");
}

// The larger subtree above, leaves ending at their distance from the root
// on one horizontal scale, and with bit 21 every branch length printed.
TEST_F(TreeDrawTest, GeometryAndBranchLengths) {
  S_NJTREE* root = fourLeaves();
  ASSERT_NE(root, nullptr);
  const std::string path = home + "/four.eps";
  ASSERT_EQ(draw(root, {"A", "B", "C", "D"}, path, 0x200000), 1) << reported;
  const std::string eps = testshell::readFile(path);
  EXPECT_NE(eps.find("/lab {/Times-Roman findfont 0.700000 scalefont setfont} bind def\n"
                     "/num {/Times-Roman findfont 0.350000 scalefont setfont} bind def\n"),
            std::string::npos);
  // Seven nodes, each with its length; the root's is the smallest float.
  EXPECT_EQ(count(eps, "\nnum "), 7u);
  EXPECT_EQ(count(eps, "(0.00 ) dup stringwidth"), 1u);
  EXPECT_EQ(count(eps, "(2.50 ) dup stringwidth"), 2u);
  EXPECT_EQ(count(eps, "(1.00 ) dup stringwidth"), 4u);
  std::smatch s;
  ASSERT_TRUE(std::regex_search(eps, s, std::regex("\n([0-9.]+) ([0-9.]+) scale\n")));
  const double ys = std::stod(s[1]);
  EXPECT_EQ(s[1], s[2]);
  // Leaves: x, y, run, label.
  std::regex leaf("lab ([-0-9.]+) ([-0-9.]+) moveto ([-0-9.]+) 0 rlineto 0 -0.250 rmoveto \\( (.)\\) show");
  std::vector<std::string> order;
  std::vector<double> ys_;
  for (auto it = std::sregex_iterator(eps.begin(), eps.end(), leaf); it != std::sregex_iterator(); ++it) {
    const std::smatch& l = *it;
    order.push_back(l[4]);
    ys_.push_back(std::stod(l[2]));
    // Every leaf lies 3.5 from the root: its line ends where the label room
    // of a four-leaf tree begins.
    EXPECT_NEAR(std::stod(l[1]) + std::stod(l[3]), (612 * 460.0 / 600 - (3.0 / 2 + 1) * 50) / ys, 1e-3) << l[4];
  }
  EXPECT_EQ(order, (std::vector<std::string>{"B", "A", "D", "C"}));
  for (size_t i = 1; i < ys_.size(); i++) EXPECT_GT(ys_[i - 1], ys_[i]) << order[i];
  // The drawing fills the page height: the top leaf half a unit under the
  // top, the bottom one half a unit over the bottom.
  EXPECT_NEAR(ys_.front() + 0.5, 792 * 580.0 / 800 / ys, 1e-3);
  EXPECT_NEAR(ys_.back() - 0.5, 0, 1e-3);
}

// Labels come from sequence names and table rows: nothing in them may end
// the string or reach the interpreter.
TEST_F(TreeDrawTest, LabelsAreEscaped) {
  S_NJTREE* root = fourLeaves();
  ASSERT_NE(root, nullptr);
  const std::string path = home + "/esc.eps";
  ASSERT_EQ(draw(root, {"a)b", "c\\d(", ") show quit (", "tab\there\x01\xe9"}, path), 1);
  const std::string eps = testshell::readFile(path);
  struct {
    const char* written;
  } cases[] = {{"( a\\)b) show\n"}, {"( c\\\\d\\() show\n"}, {"( \\) show quit \\() show\n"},
               {"( tab\\011here\\001\\351) show\n"}};
  for (const auto& c : cases) EXPECT_EQ(count(eps, c.written), 1u) << c.written << "\n" << eps;
  EXPECT_EQ(eps.find('\t'), std::string::npos);
  EXPECT_EQ(eps.find('\x01'), std::string::npos);
}

TEST_F(TreeDrawTest, PageScriptsMayNotWriteTheDrawing) {
  S_NJTREE* root = fourLeaves();
  ASSERT_NE(root, nullptr);
  ASSERT_EQ(pageMakePrivateDir(), 1);
  setLogical("l_confirm", 1);
  sh->autoStartup = 1;
  const std::string path = home + "/page.eps";
  EXPECT_EQ(draw(root, {"A", "B", "C", "D"}, path), 0);
  EXPECT_NE(reported.find("[3252] " + path + ": a script from a web page cannot write this file"), std::string::npos)
      << reported;
  EXPECT_FALSE(exists(path));
  EXPECT_EQ(printed, "");
  // The private directory is where page input may write.
  const std::string own = std::string(pagePrivateDir()) + "tree.eps";
  EXPECT_EQ(draw(root, {"A", "B", "C", "D"}, own), 1) << reported;
  EXPECT_TRUE(exists(own));
  sh->autoStartup = 0;
  // A file that cannot be opened: 0, and l_confirm is given back.
  EXPECT_EQ(draw(root, {"A", "B", "C", "D"}, home + "/no/such/dir.eps"), 0);
  EXPECT_NE(reported.find("[3180] could not open file  " + home + "/no/such/dir.eps"), std::string::npos);
  int type = 0;
  EXPECT_EQ(static_cast<S_VALO*>(fnimnaValue("l_confirm", &type))->value, 1);
  pageRemovePrivateDir();
}

// The passes work in the records' fields; the caller gets its tree back
// with every value as it was (the alignment weighs its leaves by them).
TEST_F(TreeDrawTest, DrawingLeavesTheTreeAsItWas) {
  S_NJTREE* root = fourLeaves();
  ASSERT_NE(root, nullptr);
  std::vector<S_NJTREE*> nodes{root};
  for (size_t i = 0; i < nodes.size(); i++)
    for (S_NJTREE* c : {nodes[i]->left, nodes[i]->right})
      if (c) nodes.push_back(c);
  ASSERT_EQ(nodes.size(), 7u);
  std::vector<S_NJTREE> before;
  for (const S_NJTREE* v : nodes) before.push_back(*v);
  ASSERT_EQ(draw(root, {"A", "B", "C", "D"}, home + "/kept.eps", 0x200000), 1) << reported;
  for (size_t i = 0; i < nodes.size(); i++) {
    const S_NJTREE &v = *nodes[i], &w = before[i];
    EXPECT_EQ(v.left, w.left) << i;
    EXPECT_EQ(v.right, w.right) << i;
    EXPECT_EQ(v.leaves, w.leaves) << i;
    EXPECT_EQ(v.length, w.length) << i;
    EXPECT_EQ(v.height, w.height) << i;
    EXPECT_EQ(v.dsum, w.dsum) << i;
    EXPECT_EQ(v.lLength, w.lLength) << i;
    EXPECT_EQ(v.lHeight, w.lHeight) << i;
    EXPECT_EQ(v.lDsum, w.lDsum) << i;
    EXPECT_EQ(v.rLength, w.rLength) << i;
    EXPECT_EQ(v.rHeight, w.rHeight) << i;
    EXPECT_EQ(v.rDsum, w.rDsum) << i;
  }
}

TEST_F(TreeDrawTest, TitleAndLogo) {
  const std::string path = home + "/parts.ps";
  FILE* f = fopen(path.c_str(), "w");
  ASSERT_NE(f, nullptr);
  ps_title(f, "Tree (a)", 16, 100, 200);
  ps_veklogo(f, 0.5, 10, 20);
  ps_veklogo(f, 12, 0, 0);
  fclose(f);
  EXPECT_EQ(testshell::readFile(path),
            "gsave\n/Times-Roman findfont 16.000000 scalefont setfont \n50.000000 220.000000 moveto\n"
            "(Tree \\(a\\)) dup stringwidth pop 2 div neg 0 rmoveto show\ngrestore\n"
            "gsave\n10.000000 20.000000 translate\n/Times-Italic findfont 10.000000 scalefont setfont\n"
            ".95 -.05 0\n{setgray 0 0 moveto (VEK) show -1 .5 translate} for\n1 -.5 translate\n"
            "1 setgray 0 0 moveto (VEK) show\ngrestore\n"
            "gsave\n0.000000 0.000000 translate\n/Times-Italic findfont 12.000000 scalefont setfont\n"
            ".95 -.05 0\n{setgray 0 0 moveto (VEK) show -1 .5 translate} for\n1 -.5 translate\n"
            "1 setgray 0 0 moveto (VEK) show\ngrestore\n");
}

}  // namespace treedraw_test
