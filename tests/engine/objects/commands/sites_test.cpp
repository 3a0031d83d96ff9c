// Tests of sites: the FT site string, adding position ranges, the set site
// form on polymer and non-polymer molecules and on sequences, and copying
// sites between sequences through containment, with append and only.
#include "engine/objects/commands/sites.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "engine/objects/commands/sitecmd.h"
#include "engine/objects/model/objtree.h"
#include "engine/sequence/align/sitelist.h"  // siteDeleteAll
#include "engine/shell/interp/cmwords.h"
#include "engine/shell/interp/lexer.h"
#include "engine/shell/interp/vocabulary.h"
#include "engine/shell/vars/evaluate.h"
#include "engine/shell/vars/seqextras.h"
#include "tests/engine/lexline.h"
#include "tests/engine/objects/commands/buildfixture.h"

namespace sites_test {

// A site record as "first-last key [description]" with "+" when continued.
std::string text(const S_SWFT* s) {
  std::string t = std::to_string(s->from) + "-" + std::to_string(s->to) + " " + s->key;
  if (s->flags & SITE_CONTINUED) t += "+";
  if (s->de) t += std::string(" [") + s->de + "]";
  return t;
}

std::vector<std::string> texts(const S_SWFT* s) {
  std::vector<std::string> v;
  for (; s; s = s->next) v.push_back(text(s));
  return v;
}

TEST(SiteString, FtLinesAndPlainTexts) {
  struct Case {
    const char* text;
    int ok, plain;
    const char* site;  // text() of the parsed record
    char kind = 'F';   // the key's kind; unknown keys and plain texts are of kind F
  } cases[] = {
      {"FT ACT_SITE 253 253 a funny residue", 1, 0, "253-253 ACT_SITE [a funny residue]", 'A'},
      {"FT SITE 0 3", 1, 0, "0-3 SITE"},
      {"FT BINDINGSITE 4 6   zinc ", 1, 0, "4-6 BINDINGS [zinc ]"},
      {"FT AVERYLONGFEATUREKEYOFMORETHANSIXTYFOURCHARACTERSXXXXXXXXXXXXXXXXXXXXXXX 7 9", 1, 0, "7-9 AVERYLON"},
      {"FT HELIX 10 5", 0, 0, nullptr},
      {"FT  7 9", 0, 0, nullptr},
      {"FT HELIX 10", 0, 0, nullptr},
      {"FT HELIX -1 5", 0, 0, nullptr},
      {"FT HELIX ten 12", 0, 0, nullptr},
      {"catalytic triad", 1, 1, "0-0 SITE [catalytic triad]"},
      {"FT", 1, 1, "0-0 SITE [FT]"},
  };
  for (const Case& c : cases) {
    S_SWFT s = {};
    int plain = -1;
    testing::internal::CaptureStderr();
    int r = parseSiteString(c.text, &s, &plain);
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(r, c.ok) << c.text;
    if (c.ok) {
      EXPECT_EQ(plain, c.plain) << c.text;
      EXPECT_EQ(text(&s), c.site) << c.text;
      EXPECT_EQ(s.kind, c.kind) << c.text;
    }
    free(s.de);
  }
}

TEST(SiteAdd, PairsContinuationsAndClamp) {
  struct Case {
    std::vector<int> positions;
    int length;
    std::vector<std::string> sites;
  } cases[] = {
      {{3, 9, 12}, 0, {"3-9 ACT+ [d]", "12-12 ACT [d]"}},
      {{8, 20}, 10, {"8-10 ACT [d]"}},
      {{0, 4}, 10, {"1-4 ACT [d]"}},
      {{5}, 10, {"5-5 ACT [d]"}},
      // A start beyond the length makes no range.
      {{2, 3, 12, 14, 5, 6}, 10, {"2-3 ACT+ [d]", "5-6 ACT [d]"}},
      {{1, 2, 4, 5, 7, 7}, 0, {"1-2 ACT+ [d]", "4-5 ACT+ [d]", "7-7 ACT [d]"}},
  };
  for (const Case& c : cases) {
    S_SWFT* list = nullptr;
    S_SWFT* last = nullptr;
    S_SWFT* first = siteAdd(&list, c.positions.data(), static_cast<int>(c.positions.size()), "d", "ACT", c.length,
                            &last, false);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first, list);
    EXPECT_EQ(texts(list), c.sites);
    S_SWFT* tail = list;
    while (tail->next) tail = tail->next;
    EXPECT_EQ(last, tail);
    siteDeleteAll(&list);
  }
}

TEST(SiteAdd, AppendsAfterTheListAndKeepsAKeyOfEightCharacters) {
  S_SWFT* list = nullptr;
  int a[] = {2, 3};
  siteAdd(&list, a, 2, nullptr, "FIRST", 0, nullptr, false);
  siteAdd(&list, a, 1, nullptr, "VERYLONGKEY", 0, nullptr, false);
  EXPECT_EQ(texts(list), (std::vector<std::string>{"2-3 FIRST", "2-2 VERYLONG"}));
  siteDeleteAll(&list);
}

class SiteScriptTest : public buildfixture::BuildScriptTest {
protected:
  void SetUp() override {
    BuildScriptTest::SetUp();
    if (HasFatalFailure()) return;
    setLogical("l_info", 1);
    setLogical("l_warn", 1);
  }
  S_VASE* sequence(const char* name, const char* letters) {
    S_VASE* s = &sh->vase[variable(name, WD_SEQUENCE)];
    s->se = msncpy(letters, -1);
    s->length = static_cast<int>(std::strlen(letters));
    return s;
  }
  static const S_SWFT* sitesOf(const S_VASE* s) { return s && s->seex ? s->seex->sites : nullptr; }
  S_ML* molecule(const char* name) {
    for (S_ML* ml = sh->firstObject ? sh->firstObject->firstMol : nullptr; ml; ml = ml->next)
      if (!std::strcmp(ml->name, name)) return ml;
    return nullptr;
  }
};

TEST_F(SiteScriptTest, ResiduesOfAPolymerMakeRangesWithContinuations) {
  readUbiquitin();
  run("set site a_1ubi.a/5:7,10 \"my site\" type=\"BINDING\"\n");
  S_ML* a = molecule("a");
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(texts(a->sites), (std::vector<std::string>{"5-7 BINDING+ [my site]", "10-10 BINDING [my site]"}));
  EXPECT_NE(printed.find(" Info> 2 site(s) set to 'a'\n"), std::string::npos) << printed;
  // The default label style is the number of the preference's choices.
  EXPECT_EQ(a->sites->ftclass >> 4, 4);
  // A second site is appended; only replaces them all.
  run("set site a_1ubi.a/20 \"other\" label=2\n");
  EXPECT_EQ(texts(a->sites).size(), 3u);
  run("set site a_1ubi.a/30:31 \"last\" only\n");
  EXPECT_EQ(texts(a->sites), (std::vector<std::string>{"30-31 SITE [last]"}));
}

TEST_F(SiteScriptTest, AtomLevelKeepsTheAtomNameAndRedundantSitesWarn) {
  readUbiquitin();
  run("set site a_1ubi.a/3/ca \"x\"\n");
  S_ML* a = molecule("a");
  ASSERT_NE(a, nullptr);
  ASSERT_NE(a->sites, nullptr);
  EXPECT_STREQ(a->sites->atom, "ca");
  run("set site a_1ubi.a/3 \"x\"\n");
  EXPECT_NE(reported.find(" Warning> potentially redundant site for residue"), std::string::npos) << reported;
}

TEST_F(SiteScriptTest, RefusalsAndEmptySelections) {
  readUbiquitin();
  static const testscript::Script scripts[] = {
      {"set site a_1ubi.a/10 \"FT HELIX 10 5\"\n", "",
       "[2661] bad s_SiteString \"FT HELIX 10 5\".  Example: \"FT ACT_SITE 253 253 a funny residue\""},
      {"set site\n", "", "wrong arguments. Syntax:\n set site <rs_> <s_siteComment>"},
      {"set site a_1ubi.a/10\n", "", "wrong arguments. Syntax:"},
      {"set site a_1ubi.a/300 \"x\"\n", "", " Warning> [3833] empty selection in 'set site'\n"},
  };
  CHECK_SCRIPTS(scripts);
  EXPECT_EQ(molecule("a")->sites, nullptr);
}

TEST_F(SiteScriptTest, SequenceSitesFromPositionsAndStrings) {
  S_VASE* s = sequence("sq", "ACDEFGHIKL");
  run("set site sq {3,9,12} \"pocket\" type=\"ACT_SITE\"\n");
  // 12 lies beyond the ten residues: no range is made for it.
  EXPECT_EQ(texts(sitesOf(s)), (std::vector<std::string>{"3-9 ACT_SITE [pocket]"}));
  EXPECT_NE(s->flags & 0x4000000u, 0u);
  run("set site sq \"FT UNSURE 2 4 first helix\"\n");
  // An FT string is copied in place: ordered by start within its class
  // (UNSURE and ACT_SITE are both of class 4), with no note on its origin.
  EXPECT_EQ(texts(sitesOf(s)), (std::vector<std::string>{"2-4 UNSURE [first helix]", "3-9 ACT_SITE [pocket]"}));
  run("set site sq \"a note\" only\n");
  EXPECT_EQ(texts(sitesOf(s)), (std::vector<std::string>{"0-0 SITE [a note]"}));
  // Another sequence keeps the shared default extension.
  S_VASE* t = sequence("other", "ACD");
  EXPECT_EQ(sitesOf(t), nullptr);
}

TEST_F(SiteScriptTest, CopyingToASubsequenceMapsRangesOnce) {
  S_VASE* s = sequence("src", "ACDEFGHIKL");
  S_VASE* t = sequence("part", "DEFGH");
  run("set site src {3,5} \"zinc\" type=\"BINDING\"\n");
  run("set site src {9,10} \"tail\"\n");
  S_SEEX* x = ownSeex(t);
  ASSERT_NE(x, nullptr);
  int n = 0;
  testshell::drain(out);
  EXPECT_EQ(copySiteCore(nullptr, s, t, nullptr, &x->sites, s->seex->sites, 0, 1, 0, &n, 0), 1);
  printed = testshell::drain(out);
  EXPECT_NE(printed.find(" Info> part is a subsequence of src [3:7]\n"), std::string::npos) << printed;
  // The site beyond the target's end is not copied.
  EXPECT_EQ(texts(x->sites), (std::vector<std::string>{"1-3 BINDING [zinc (from src)]"}));
  EXPECT_EQ(n, 1);
  // Appending the same sites again finds them there.
  EXPECT_EQ(copySiteCore(nullptr, s, t, nullptr, &x->sites, s->seex->sites, 0, 1, 0, &n, 0), 1);
  EXPECT_EQ(texts(x->sites).size(), 1u);
  EXPECT_EQ(n, 1);
  // Copying back from the shorter sequence maps the other way.
  S_VASE* back = sequence("back", "ACDEFGHIKL");
  S_SEEX* bx = ownSeex(back);
  ASSERT_NE(bx, nullptr);
  EXPECT_EQ(copySiteCore(nullptr, t, back, nullptr, &bx->sites, x->sites, 0, 0, 0, nullptr, 0), 1);
  EXPECT_EQ(texts(bx->sites), (std::vector<std::string>{"3-5 BINDING [zinc (from src) (from part)]"}));
}

TEST_F(SiteScriptTest, AnAlignmentGivesTheIdentityInTheNote) {
  S_VASE* s = sequence("src", "ACDEFGHIKL");
  S_VASE* t = sequence("tgt", "CDWFGHIKLM");
  S_VASE* u = sequence("u", "ACD");
  run("set site src {2,4} \"loop\"\n");
  run("set site src {1} \"start\"\n");
  // src one column ahead of tgt: A- CC DD EW FF ... L L -M
  std::vector<int> r1 = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, -1};
  std::vector<int> r2 = {-1, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
  int* rows[2] = {r1.data(), r2.data()};
  S_VASE* members[2] = {s, t};
  S_VAAL a = {};
  std::strcpy(a.name, "ali");
  a.nseq = 2;
  a.length = 11;
  a.se = members;
  a.al = rows;
  S_SEEX* x = ownSeex(t);
  ASSERT_NE(x, nullptr);
  int n = 0;
  EXPECT_EQ(copySiteCore(nullptr, s, t, &a, &x->sites, s->seex->sites, 0, 1, 0, &n, 0), 1);
  // 8 of 10 columns identical; the start site has no residue in tgt.
  EXPECT_EQ(texts(x->sites), (std::vector<std::string>{"1-3 SITE [loop (from src, 80% ID)]"}));
  EXPECT_EQ(n, 1);
  // Three separate positions follow the map; a start without a residue
  // moves to the next mapped one and the positions mode is dropped.
  S_SWFT* points = newSite();
  ASSERT_NE(points, nullptr);
  std::strcpy(points->key, "TRIAD");
  points->ftclass = 8;
  setSitePoints(points, 3);
  points->from = 3, points->to = 6, points->pos3 = 8;
  S_SWFT* moved = newSite();
  ASSERT_NE(moved, nullptr);
  std::strcpy(moved->key, "MOVED");
  moved->ftclass = 8;
  setSitePoints(moved, 2);
  moved->from = 1, moved->to = 4;
  points->next = moved;
  EXPECT_EQ(copySiteCore(nullptr, s, t, &a, &x->sites, points, 1, 0, 0, &n, 0), 1);
  ASSERT_NE(x->sites, nullptr);
  EXPECT_EQ(texts(x->sites), (std::vector<std::string>{"1-3 MOVED", "2-5 TRIAD"}));
  const S_SWFT* triad = x->sites->next;
  EXPECT_EQ(triad->pos3, 7);
  EXPECT_EQ(sitePoints(triad), 3);
  EXPECT_EQ(sitePoints(x->sites), 0);
  siteDeleteAll(&points);
  testing::internal::CaptureStderr();
  EXPECT_EQ(copySiteCore(nullptr, s, u, &a, &x->sites, s->seex->sites, 0, 1, 0, &n, 0), 0);
  std::string err = testing::internal::GetCapturedStderr() + testshell::drain(this->err);
  EXPECT_NE(err.find("[2666] ali doesn't contain u"), std::string::npos) << err;
}

TEST_F(SiteScriptTest, SequenceSitesCopiedToTheMoleculeThatContainsThem) {
  readUbiquitin();
  // Residues 2 to 11 of the chain.
  S_VASE* s = sequence("stretch", "QIFVKTLTGK");
  run("set site stretch {1,3} \"start\"\n");
  run("set site a_1ubi.a stretch\n");
  S_ML* a = molecule("a");
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(texts(a->sites), (std::vector<std::string>{"2-4 SITE [start (from stretch)]"}));
  EXPECT_EQ(integer("i_out"), 1);
  EXPECT_EQ(integer("i_2out"), 1);
  EXPECT_NE(printed.find(" Info> 1 site appended to a_1ubi.a\n"), std::string::npos) << printed;
  (void)s;
}

TEST_F(SiteScriptTest, SwissTakesTheSequenceNamedByTheDatabaseName) {
  readUbiquitin();
  S_ML* a = molecule("a");
  ASSERT_NE(a, nullptr);
  std::strcpy(a->markP, "nosuch");
  sequence("ubq", "QIFVKTLTGK");
  run("set site ubq {1,3} \"start\"\n");
  // A name without a sequence of that name is skipped.
  run("set site a_1ubi.a swiss\n");
  EXPECT_EQ(a->sites, nullptr);
  EXPECT_EQ(integer("i_out"), 0);
  EXPECT_EQ(integer("i_2out"), 0);
  std::strcpy(a->markP, "ubq");
  run("set site a_1ubi.a swiss only\n");
  EXPECT_EQ(texts(a->sites), (std::vector<std::string>{"2-4 SITE [start (from ubq)]"}));
  EXPECT_NE(printed.find(" Info> 1 site set to a_1ubi.a\n"), std::string::npos) << printed;
  EXPECT_EQ(integer("i_2out"), 1);
}

}  // namespace sites_test

namespace sites_test {

// The copy form run on a lexed and evaluated "copy site ..." line, as the
// copy command hands it over once its keyword site is taken.
class CopySiteTest : public SiteScriptTest {
protected:
  int copy(const std::string& line) {
    EXPECT_TRUE(lexline::lexLine(line)) << line;
    gecmop(cm_site);
    testing::internal::CaptureStderr();
    int r = vkCopySite();
    sh->command = nullptr;
    reported = testing::internal::GetCapturedStderr() + testshell::drain(err);
    printed = testshell::drain(out);
    return r;
  }
  // The positions of a site: "first-last" for a range, else the mode and
  // its separate positions.
  static std::string positions(const S_SWFT* s) {
    int mode = sitePoints(s);
    std::string t = std::to_string(s->from) + (mode ? "," : "-") + std::to_string(s->to);
    if (mode >= 3) t += "," + std::to_string(s->pos3);
    if (mode >= 4) t += "," + std::to_string(s->pos4);
    return t;
  }
};

TEST_F(CopySiteTest, PlainStringPositionsFromMarkedResidues) {
  readUbiquitin();
  struct Case {
    const char* residues;
    const char* site;
  } cases[] = {
      {"5:7,10", "5-7"},       // a gap after three residues stops the walk
      {"3,8", "3,8"},          // a gap after one residue: separate positions
      {"3:4,8", "3,4,8"},      // after two: their ends and the third
      {"3,8,9,12", "3,8,9,12"},
      {"3,8,9,12,15", "3,8,9,12"},  // a fifth position stops the walk
      {"20:25", "20-25"},
  };
  S_ML* a = molecule("a");
  ASSERT_NE(a, nullptr);
  for (const Case& c : cases) {
    EXPECT_EQ(copy(std::string("copy site \"note\" a_1ubi.a/") + c.residues + " only"), 1) << reported;
    ASSERT_NE(a->sites, nullptr) << c.residues;
    EXPECT_EQ(a->sites->next, nullptr) << c.residues;
    EXPECT_EQ(positions(a->sites), c.site) << c.residues;
    EXPECT_STREQ(a->sites->de, "note") << c.residues;
  }
  EXPECT_EQ(integer("i_out"), 1);
}

TEST_F(CopySiteTest, RefusalsAndSequenceTargets) {
  readUbiquitin();
  S_VASE* src = sequence("src", "ACDEFGHIKL");
  S_VASE* tgt = sequence("tgt", "EFGHI");
  struct Case {
    const char* line;
    int result;
    const char* reported;
  } cases[] = {
      {"copy site \"note\" a_1ubi.a/5/ca", 0, "[2663] wrong selection level for  `set site s_simpleString rs_' "},
      {"copy site \"note\" tgt", 0, "[2664] Syntax: set site s_simpleString rs_ , NOT seq_"},
      {"copy site src", 0, "[2668] Use: set site {s_Site|seq_from [ali_] |default=linked_seq} {ms_to|seq_to}"},
      {"copy site src tgt", 1, " Warning> [317] no sites in sequence src\n"},
      {"copy site \"FT SITE 2 x\" tgt", 0, "[2661] bad s_SiteString"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(copy(c.line), c.result) << c.line;
    EXPECT_NE(reported.find(c.reported), std::string::npos) << c.line << " reported: " << reported;
  }
  EXPECT_EQ(sitesOf(tgt), nullptr);
  EXPECT_EQ(molecule("a")->sites, nullptr);
  run("set site src {5,7} \"hinge\"\n");
  EXPECT_EQ(copy("copy site src tgt"), 1) << reported;
  EXPECT_EQ(texts(sitesOf(tgt)), (std::vector<std::string>{"2-4 SITE [hinge (from src)]"}));
  EXPECT_NE(printed.find(" Info> 1 site (i_out) appended to tgt\n"), std::string::npos) << printed;
  EXPECT_EQ(integer("i_out"), 1);
  // A sequence copied onto itself with only keeps one record per site.
  EXPECT_EQ(copy("copy site tgt tgt only"), 1) << reported;
  EXPECT_EQ(texts(sitesOf(tgt)), (std::vector<std::string>{"2-4 SITE [hinge (from src) (from tgt)]"}));
  // An FT string on a sequence is its own source, with no note.
  // HELIX is of the secondary-structure class: copied only with sstructure.
  EXPECT_EQ(copy("copy site \"FT HELIX 2 4 h\" tgt only"), 1) << reported;
  EXPECT_EQ(texts(sitesOf(tgt)), std::vector<std::string>{});
  EXPECT_EQ(copy("copy site \"FT HELIX 2 4 h\" tgt only sstructure"), 1) << reported;
  EXPECT_EQ(texts(sitesOf(tgt)), (std::vector<std::string>{"2-4 HELIX [h]"}));
  EXPECT_NE(printed.find(" Info> 1 site (i_out) set to tgt\n"), std::string::npos) << printed;
  (void)src;
}

TEST_F(CopySiteTest, ANonPolymerGetsOneCopyAndKeepsItsSitesWithoutOne) {
  readUbiquitin();
  S_ML* water = nullptr;
  for (S_ML* ml = sh->firstObject->firstMol; ml; ml = ml->next)
    if (!sitePolymer(ml)) water = ml;
  ASSERT_NE(water, nullptr);
  std::string sel = std::string("a_1ubi.") + water->name;
  run(("set site " + sel + " \"first\"\n").c_str());
  ASSERT_NE(water->sites, nullptr);
  EXPECT_EQ(text(water->sites), "0-0 SITE [first]");
  // Nothing to copy: the sites stay.
  EXPECT_EQ(copy("copy site " + sel), 1) << reported;
  EXPECT_EQ(texts(water->sites), (std::vector<std::string>{"0-0 SITE [first]"}));
  EXPECT_EQ(copy("copy site \"FT BINDING 1 1 metal\" " + sel), 1) << reported;
  EXPECT_EQ(texts(water->sites), (std::vector<std::string>{"1-1 BINDING [metal]"}));
}

}  // namespace sites_test

namespace sites_test {

TEST_F(SiteScriptTest, FtStringOnAMoleculeAndArrowDistances) {
  readUbiquitin();
  S_ML* a = molecule("a");
  ASSERT_NE(a, nullptr);
  // The FT range counts the chain's residues, whatever residue is selected.
  run("set site a_1ubi.a/1 \"FT BINDING 10 12 loop\"\n");
  EXPECT_EQ(texts(a->sites), (std::vector<std::string>{"10-12 BINDING [loop]"}));
  EXPECT_EQ(integer("i_out"), 1);
  ASSERT_NE(a->sites, nullptr);
  a->sites->labelOffset[0] = 1;
  a->sites->arrowEnd[0] = 2;
  run("set site distance a_1ubi.a 2.\n");
  EXPECT_EQ(reported, "");
  EXPECT_EQ(a->sites->labelOffset[0], SITE_OFFSET_ANEW);
  EXPECT_EQ(a->sites->arrowEnd[0], 0);
  EXPECT_EQ(texts(a->sites).size(), 1u);
}

}  // namespace sites_test

namespace sites_test {

// Sites copied between the alpha and beta chains of hemoglobin, neither
// inside the other, go through the alignment of the two: alpha's distal
// and proximal histidines (58, 87) are beta's (63, 92), and back; onto a
// molecule the same through its sequence.
TEST_F(SiteScriptTest, RelatedChainsMapThroughTheirAlignment) {
  const char* file = "/usr/share/EMBOSS/test/data/structure/2hhb.ent";
  ASSERT_EQ(access(file, R_OK), 0) << file << " is missing: install emboss-test";
  setLogical("l_warn", 0);
  run((std::string("read pdb \"") + file + "\" mute\nmake sequence a_2hhb.a,b\n").c_str());
  setLogical("l_warn", 1);
  run("set site 2hhb_a {87} \"proximal\" type=\"BINDING\"\nset site 2hhb_a {58} \"distal\" type=\"BINDING\"\n");
  ASSERT_EQ(reported, "");
  struct Case {
    const char* script;
    const char* target;  // a sequence, or a molecule of 2hhb
    std::vector<std::string> sites;
    const char* info;
  } cases[] = {
      {"copy site 2hhb_a 2hhb_b only\n", "2hhb_b",
       {"63-63 BINDING [distal (from 2hhb_a, 43% ID)]", "92-92 BINDING [proximal (from 2hhb_a, 43% ID)]"},
       " Info> identity   = 43.3%\n Info> 2 sites (i_out) set to 2hhb_b\n"},
      {"copy site 2hhb_b 2hhb_a only\n", "2hhb_a",
       {"58-58 BINDING [distal (from 2hhb_a, 43% ID) (from 2hhb_b, 43% ID)]",
        "87-87 BINDING [proximal (from 2hhb_a, 43% ID) (from 2hhb_b, 43% ID)]"},
       " Info> identity   = 43.3%\n Info> 2 sites (i_out) set to 2hhb_a\n"},
      {"set site a_2hhb.b 2hhb_a only\n", "b",
       {"63-63 BINDING [distal (from 2hhb_a, 43% ID) (from 2hhb_b, 43% ID) (from 2hhb_a, 43% ID)]",
        "92-92 BINDING [proximal (from 2hhb_a, 43% ID) (from 2hhb_b, 43% ID) (from 2hhb_a, 43% ID)]"},
       " Info> 2 sites set to a_2hhb.b\n"},
  };
  for (const Case& c : cases) {
    run(c.script);
    // The similarity of alpha and beta is low for the matrix: it warns.
    EXPECT_NE(reported.find(" Warning> [318] UNRELIABLE similarity"), std::string::npos) << c.script << reported;
    EXPECT_EQ(reported.find("Error>"), std::string::npos) << c.script << reported;
    EXPECT_NE(printed.find(c.info), std::string::npos) << c.script << printed;
    const S_ML* ml = molecule(c.target);
    int index = -1;
    const S_SWFT* list = ml ? ml->sites
                            : fnimna(c.target, &index) == WD_SEQUENCE ? sitesOf(&sh->vase[index]) : nullptr;
    EXPECT_EQ(texts(list), c.sites) << c.script;
  }
}

TEST_F(SiteScriptTest, UnrelatedSequencesNeedTheComparisonMatrix) {
  S_VASE* s = sequence("src", "ACDEFGHIKL");
  S_VASE* t = sequence("tgt", "WWYWW");
  run("set site src {2,4} \"loop\"\n");
  S_SEEX* x = ownSeex(t);
  ASSERT_NE(x, nullptr);
  const int matrices = sh->ncmmt;
  sh->ncmmt = 0;
  testing::internal::CaptureStderr();
  int r = copySiteCore(nullptr, s, t, nullptr, &x->sites, s->seex->sites, 0, 1, 0, nullptr, 0);
  std::string reports = testing::internal::GetCapturedStderr() + testshell::drain(err);
  sh->ncmmt = matrices;
  EXPECT_EQ(r, 0);
  EXPECT_NE(reports.find("[2667] compMatrix is not loaded. command skipped"), std::string::npos) << reports;
  EXPECT_EQ(x->sites, nullptr);
}

}  // namespace sites_test
