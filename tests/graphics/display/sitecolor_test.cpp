// The color site form of the colour command: numbered sites of the first
// selected molecule take the first colour; the refusals of selections,
// colours and numbers.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "engine/io/write/colorlookup.h"  // vkfnkr
#include "engine/objects/commands/sites.h"  // newSite
#include "engine/objects/model/objtree.h"
#include "engine/sequence/align/sitelist.h"
#include "tests/graphics/display/dsfixture.h"

namespace sitecolor_test {

class SiteColorTest : public dsfixture::Ubiquitin {
protected:
  // Four sites on ubiquitin's chain, the second of two records.
  void SetUp() override {
    Ubiquitin::SetUp();
    if (HasFatalFailure()) return;
    const int ranges[][2] = {{12, 15}, {18, 20}, {23, 25}, {30, 31}, {40, 41}};
    S_SWFT** link = &sh->cuob->firstMol->sites;
    for (int i = 0; i < 5; i++) {
      S_SWFT* s = newSite();
      std::snprintf(s->key, sizeof s->key, "%s", i == 1 || i == 2 ? "BINDING" : "SITE");
      s->from = ranges[i][0];
      s->to = ranges[i][1];
      if (i == 1) s->flags |= SITE_CONTINUED;
      *link = s;
      link = &s->next;
    }
  }
  // The colour index of each site's first record.
  std::vector<int> colours() {
    std::vector<int> v;
    for (const S_SWFT* s = sh->cuob->firstMol->sites; s; s = siteNext(s)) v.push_back(s->color);
    return v;
  }
};

TEST_F(SiteColorTest, NumberedSitesTakeTheFirstColour) {
  const int red = vkfnkr("red"), blue = vkfnkr("blue");
  ASSERT_GT(red, 0);
  const char* syntax = "Syntax:\n color site <ms1_> index=<i_site|I_sites> <color_spec>\n";
  struct Case {
    const char* text;
    std::vector<int> colours;
    std::string error;  // empty: none
  } cases[] = {
      {"color site a_1ubi.a index=2 red\n", {0, red, 0, 0}, ""},
      {"color site a_1ubi.a index={3,1,3} blue\n", {blue, 0, blue, 0}, ""},
      // No colour given: nothing changes.
      {"color site a_1ubi.a index=2\n", {0, 0, 0, 0}, ""},
      {"color site a_1ubi.a index=5 red\n", {0, 0, 0, 0}, "some of the requested indices were out of the [1,4] range"},
      {"color site a_1ubi.a index={0,2} red\n", {0, 0, 0, 0}, "out of the [1,4] range"},
      {"color site a_1ubi.a index=2 nosuchcolour\n", {0, 0, 0, 0}, std::string("wrong color given. ") + syntax},
      {"color site a_1ubi.a/10 index=2 red\n", {0, 0, 0, 0},
       std::string("this command is only applicable at molecule level. ") + syntax},
      {"color site index=2 red\n", {0, 0, 0, 0}, syntax},
  };
  for (const Case& c : cases) {
    for (S_SWFT* s = sh->cuob->firstMol->sites; s; s = s->next) s->color = 0;
    run(c.text);
    EXPECT_EQ(colours(), c.colours) << c.text;
    if (c.error.empty()) {
      EXPECT_EQ(reported, "") << c.text;
    } else {
      EXPECT_NE(reported.find(c.error), std::string::npos) << c.text << reported;
    }
  }
  // The continuation record keeps its own colour.
  run("color site a_1ubi.a index=2 red\n");
  EXPECT_EQ(sh->cuob->firstMol->sites->next->next->color, 0);
}

}  // namespace sitecolor_test
