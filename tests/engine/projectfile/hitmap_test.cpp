// Tests of the hit-map report: a table of three hits at PLOT.fontSize 8
// gives a 750 x 58 picture whose bars carry the identity colours (100 %
// orange, an E. coli hit of 99.96 % brown, 18 % white), and a page of
// three areas in page coordinates plus the fixed one; the table's texts
// escaped for their places and cut to their fields; missing columns.
#include "engine/projectfile/hitmap.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "engine/projectfile/makeimage.h"
#include "engine/projectfile/pixeldraw.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/vars/vkvars.h"
#include "engine/util/vkalloc.h"
#include "tables/shell/vektable.h"
#include "tests/engine/projectfile/imagefixture.h"

namespace hitmap_test {

size_t count(const std::string& text, const std::string& what) {
  size_t n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) n++;
  return n;
}

class HitMapTest : public imagefixture::ImageTest {
protected:
  void SetUp() override {
    ImageTest::SetUp();
    if (HasFatalFailure()) return;
    run("PLOT.fontSize = 8\n");
  }
  void TearDown() override {
    free(pixels);
    ImageTest::TearDown();
  }
  // Table T of the columns named (in that order, assigned by the script
  // beforehand as T.<name>) with nRow rows.
  S_VATB* table(const std::vector<std::pair<const char*, int>>& columns, int nRow) {
    VekTable v;
    v.makeInShell("T", 0, false);
    S_VATB* t = v.record();
    const int n = static_cast<int>(columns.size());
    t->tb = NNEW0(void*, n);
    t->tbty = NNEW0(int, n);
    for (int i = 0; i < n; i++) {
      int type = 0;
      t->tb[i] = fnimnaValue((std::string("T.") + columns[i].first).c_str(), &type);
      EXPECT_EQ(type, columns[i].second + 1) << columns[i].first;
      t->tbty[i] = columns[i].second;
    }
    t->nCol = n;
    t->nRow = nRow;
    t->ms = NNEW0(int, nRow);
    return t;
  }
  // The standard columns of a hit table, in their positions.
  S_VATB* hits(int nRow) {
    return table({{"Query", WD_SARRAYCONST},
                  {"Rank", WD_IARRAYCONST},
                  {"Score", WD_RARRAYCONST},
                  {"Pval", WD_SARRAYCONST},
                  {"IdPerc", WD_RARRAYCONST},
                  {"Sim", WD_RARRAYCONST},
                  {"Qstart", WD_IARRAYCONST},
                  {"Qend", WD_IARRAYCONST},
                  {"Hstart", WD_IARRAYCONST},
                  {"Hend", WD_IARRAYCONST},
                  {"Len", WD_IARRAYCONST},
                  {"ID", WD_SARRAYCONST},
                  {"Def", WD_SARRAYCONST},
                  {"Gaps", WD_IARRAYCONST}},
                 nRow);
  }
  // Element k of the string array T.<name> replaced by text (which the
  // command language cannot quote).
  void setText(const char* name, int k, const char* text) {
    int type = 0;
    S_VASTAY* a = static_cast<S_VASTAY*>(fnimnaValue((std::string("T.") + name).c_str(), &type));
    ASSERT_EQ(type, WD_SARRAY);
    ASSERT_LT(k, a->size);
    if (a->pt[k] != sh->emptyText) free(a->pt[k]);
    a->pt[k] = msncpy(text, -1);
  }
  // makeImage with input=T for the image h.tif; 1 or 0.
  int report() {
    free(pixels);
    pixels = nullptr;
    width = height = 0;
    return call("image input=T", cm_image, [&] {
      hitMapImageName((home + "/h.tif").c_str());
      return makeImage(&width, &height, &pixels, 1, 0);
    });
  }
  std::string at(int x, int y) const {
    return std::string(reinterpret_cast<const char*>(pixels) + (static_cast<size_t>(y) * width + x) * 3, 3);
  }
  unsigned char* pixels = nullptr;
  int width = 0, height = 0;
};

const char kThreeHits[] =
    "T.Query = {\"q1\",\"q1\",\"q1\"}\nT.Rank = {1,2,3}\nT.Score = {99.5,80.25,12.0}\n"
    "T.Pval = {\"1e-40\",\"2e-30\",\"0.5\"}\nT.IdPerc = {100.0,99.96,18.0}\nT.Sim = {100.0,99.5,30.0}\n"
    "T.Qstart = {1,10,20}\nT.Qend = {50,80,90}\nT.Hstart = {1,5,30}\nT.Hend = {50,75,100}\n"
    "T.Len = {60,90,200}\nT.ID = {\"sp|P1\",\"P2\",\"ab&c d\"}\n"
    "T.Def = {\"first hit\",\"Escherichia coli K-12 protein\",\"third\"}\n"
    "T.Gaps = {0,2,4}\n";

// Three hits: the size, the bar colours at each bar's first column, and
// the page's areas (page coordinates: later rows lower), links, image.
TEST_F(HitMapTest, ThreeHits) {
  run(kThreeHits);
  hits(3);
  ASSERT_EQ(report(), 1) << reported;
  EXPECT_EQ(width, 750);
  EXPECT_EQ(height, 58);
  // Axis: V = 122, s = 5.06; rows k at y = 22 - 8k, bars from y - 1.
  EXPECT_EQ(at(122, 21), std::string("\xff\x80\x00", 3));  // 100 %: orange
  EXPECT_EQ(at(167, 13), std::string("\x63\x48\x00", 3));  // 99.96 % of E. coli: brown
  EXPECT_EQ(at(218, 5), std::string("\xff\xff\xff", 3));   // 18 %: white
  EXPECT_EQ(at(5, 5), bg);

  const std::string page = file("h.html");
  EXPECT_EQ(count(page, "<area shape=rect coords="), 4u) << page;
  EXPECT_NE(page.find("<area shape=rect coords=122,30,425,36 HREF=\""), std::string::npos) << page;
  EXPECT_NE(page.find("<area shape=rect coords=147,38,602,44 HREF=\""), std::string::npos) << page;
  // The third hit runs past the right edge: it ends before the number
  // Len - Hend written at the edge ("100", 16 pixels wide, and 1).
  EXPECT_NE(page.find("<area shape=rect coords=71,46,733,52 HREF=\""), std::string::npos) << page;
  EXPECT_NE(page.find("<area shape=rect coords=520,779,790,793"), std::string::npos);
  EXPECT_NE(page.find("<A NAME=imageq1></A>\nq1<map name=img_mapq1>\n"), std::string::npos) << page;
  EXPECT_NE(page.find("<IMG WIDTH=750 HEIGHT=58 USEMAP=#img_mapq1 BORDER=0 SRC=\"/email/h.tif\" align=\"top\" ISMAP>"),
            std::string::npos)
      << page;
  EXPECT_NE(page.find("DISPLFORM.hsp.value='71';\n"), std::string::npos);  // 1 + max(75 - 5, 80 - 10)
  EXPECT_NE(page.find("DISPLFORM.gaps.value='4';\">\n"), std::string::npos);
  EXPECT_NE(page.find("DISPLFORM.pval.value='2e-30';\n"), std::string::npos);
  EXPECT_NE(page.find("</map>\n"), std::string::npos);
}

// A quote in a definition line cannot leave the script or the attribute:
// texts in the mouse-over are JavaScript-escaped, the identifier in the
// address URL-encoded, the query name HTML-escaped.
TEST_F(HitMapTest, TextsEscapedForTheirPlaces) {
  run(kThreeHits);
  run("T.Query = {\"a<b\",\"a<b\",\"a<b\"}\n");
  setText("Def", 2, "it's \"quoted\" </script>&");
  hits(3);
  ASSERT_EQ(report(), 1) << reported;
  const std::string page = file("h.html");
  EXPECT_NE(page.find("DISPLFORM.defline.value='it\\x27s \\x22quoted\\x22 \\x3C/script\\x3E\\x26';\n"),
            std::string::npos)
      << page;
  EXPECT_NE(page.find("DISPLFORM.seqid.value='ab\\x26c d';\n"), std::string::npos) << page;
  EXPECT_NE(page.find("?ID=ab%26c%20d&DB=ncbi\" target=\"dblink\""), std::string::npos) << page;
  EXPECT_NE(page.find("?ID=sp%7CP1&DB=ncbi"), std::string::npos) << page;
  EXPECT_NE(page.find("<A NAME=imagea&lt;b></A>"), std::string::npos) << page;
  EXPECT_EQ(page.find("</script>"), std::string::npos);
  EXPECT_EQ(page.find("a<b"), std::string::npos);
}

// Definition lines and identifiers longer than their fields are cut.
TEST_F(HitMapTest, LongTextsCut) {
  run(kThreeHits);
  const std::string def(300, 'd'), id(100, 'i');
  run(("T.Def = {\"" + def + "\",\"x\",\"y\"}\nT.ID = {\"" + id + "\",\"P2\",\"P3\"}\n").c_str());
  hits(3);
  ASSERT_EQ(report(), 1) << reported;
  const std::string page = file("h.html");
  EXPECT_NE(page.find("defline.value='" + std::string(HIT_DEFLINE_SIZE, 'd') + "';"), std::string::npos);
  EXPECT_NE(page.find("seqid.value='" + std::string(HIT_ID_SIZE, 'i') + "';"), std::string::npos);
}

// A missing named column is reported and the last array of its kind
// serves; a table without integer arrays makes no picture and no page.
TEST_F(HitMapTest, MissingColumns) {
  run(kThreeHits);
  table({{"Query", WD_SARRAYCONST}, {"Rank", WD_IARRAYCONST}, {"Score", WD_RARRAYCONST}, {"Pval", WD_SARRAYCONST},
         {"IdPerc", WD_RARRAYCONST}, {"Sim", WD_RARRAYCONST}, {"Qstart", WD_IARRAYCONST}, {"Qend", WD_IARRAYCONST},
         {"Hstart", WD_IARRAYCONST}, {"Hend", WD_IARRAYCONST}, {"Len", WD_IARRAYCONST}},
        3);
  ASSERT_EQ(report(), 1) << reported;
  EXPECT_NE(reported.find("[2867] T.Gaps   not found"), std::string::npos) << reported;
  EXPECT_EQ(reported.find("[2866]"), std::string::npos) << reported;
  EXPECT_NE(file("h.html").find("DISPLFORM.gaps.value='60';"), std::string::npos);  // Len, the last iarray

  run("delete T\n");
  run("T.Query = {\"q\"}\nT.IdPerc = {50.0}\n");
  table({{"Query", WD_SARRAYCONST}, {"IdPerc", WD_RARRAYCONST}}, 1);
  unlink((home + "/h.html").c_str());
  EXPECT_EQ(report(), 0);
  EXPECT_NE(reported.find("[2860] no iarrays found in T"), std::string::npos) << reported;
  EXPECT_EQ(pixels, nullptr);
  EXPECT_FALSE(exists("h.html"));
}

// The identity scale: floor(100.95 - IdPerc), orange at 0, red at 1,
// white from 82 on, gradual between its rows.
TEST_F(HitMapTest, IdentityScale) {
  struct Case {
    double idPerc;
    int index;
    unsigned char r, g, b;
  };
  const Case cases[] = {{100.0, 0, 255, 128, 0}, {99.96, 0, 255, 128, 0}, {99.9, 1, 255, 0, 0},
                        {90.95, 10, 255, 5, 230}, {35.95, 65, 0, 45, 255}, {18.95, 82, 255, 255, 255},
                        {18.0, 82, 255, 255, 255}, {-5.0, 101, 255, 255, 255}, {150.0, 0, 255, 128, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.idPerc);
    EXPECT_EQ(identityIndex(c.idPerc), c.index);
    unsigned char rgb[3];
    identityColour(c.index, rgb);
    EXPECT_EQ(rgb[0], c.r);
    EXPECT_EQ(rgb[1], c.g);
    EXPECT_EQ(rgb[2], c.b);
  }
  unsigned char mid[3];
  identityColour(15, mid);  // halfway from (255, 5, 230) to (210, 14, 210)
  EXPECT_EQ(mid[0], 233);
  EXPECT_EQ(mid[2], 220);
}

// The font primitives: widths without drawing, blanks, alignment results.
TEST_F(HitMapTest, TextPrimitives) {
  EXPECT_EQ(stringPut(0, 0, "1", TEXT_MEASURE, nullptr, nullptr, 8), 4);
  EXPECT_EQ(stringPut(0, 0, "100", TEXT_MEASURE, nullptr, nullptr, 8), 16);
  EXPECT_EQ(stringPut(0, 0, "  ", TEXT_MEASURE, nullptr, nullptr, 6), 8);
  EXPECT_EQ(stringPut(0, 0, "  ", TEXT_MEASURE, nullptr, nullptr, 7), 12);
  EXPECT_EQ(stringPut(0, 0, "\t\x7f", TEXT_MEASURE, nullptr, nullptr, 8), 0);
  unsigned char buffer[20 * 12 * 3] = {0};
  const S_PIXBUF b = {buffer, 20, 12, 60, 3};
  const unsigned char ink[3] = {9, 9, 9};
  EXPECT_EQ(stringPut(2, 0, "1", TEXT_LEFT, ink, &b, 8), 7);
  EXPECT_EQ(stringPut(19, 0, "1", TEXT_RIGHT, ink, &b, 8), 14);
  EXPECT_EQ(numberPut(2, 0, 100, TEXT_LEFT, ink, &b, 8), 19);
  // The "1" drawn from x 2: its stem (glyph column 2) on x 3, from the
  // baseline y (cell row 7 at line height 7) up to y + 6 (cell row 1).
  EXPECT_EQ(buffer[(0 * 20 + 3) * 3], 9);
  EXPECT_EQ(buffer[(6 * 20 + 3) * 3], 9);
  EXPECT_EQ(buffer[(7 * 20 + 3) * 3], 0);
}

}  // namespace hitmap_test
