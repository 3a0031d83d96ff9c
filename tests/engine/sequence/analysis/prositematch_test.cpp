// Tests of the compiled patterns of find prosite: at every start position
// of every text they give what the wildcard matcher gives, and patterns
// that could strain the matcher's limits, or whose checks it makes only
// when reached, are left to it.
#include <gtest/gtest.h>

#include <iterator>
#include <string>
#include <vector>

#include "engine/sequence/analysis/prositematch.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/util/wildcard.h"
#include "tests/engine/testscript.h"

namespace prositematch_test {

class PrositeMatchTest : public testscript::ScriptTest {};

TEST_F(PrositeMatchTest, SameMatchesAsTheMatcher) {
  // Searched forms: a star appended, or none where the match must reach
  // the text's end.
  const char* const patterns[] = {
      "W??W*",
      "C???[FYWLIV]D?\\{3,4\\}C[FW]??[STAGV]?\\{8,9\\}C[PF]*",
      "[GSTALIVMFYWC][GSTANCPDE][!EDPKRH]??[LIVMNQGA]*",
      "A\\{2,5\\}*",
      "A\\{2,5\\}A\\{1,3\\}B*",
      "[A-C]\\{1,3\\}[!A-B]C*",
      "?\\{2,4\\}W",
      "M?[ST]",
      "C?\\{2,4\\}C?\\{2,4\\}C*",
      "[]A*",
      "]A$*",
      "[!]B*",
      "A-C*",
      "K\\{3\\}**",
      "A\\{70\\}*",  // longer than the 64 positions tested at once
  };
  // 64 positions tested at once and the rest searched.
  const std::string longer = std::string(65, '?') + "A\\{1,2\\}B*";
  const std::string longText = std::string(80, 'A') + "B" + std::string(70, 'A') + "AB";
  const char* const texts[] = {
      "MWAAWAAWCGHKC",
      "CAAAFDAAAACFAASAAAAAAAACPAACGGGYDKKKKCWLLTQQQQQQQQQCF",
      "AAAAAAAAAB",
      "AAB",
      "ABCCCBAC",
      "GSAAALAAWGTEAAAVAAAAW",
      "MAS",
      "MASK",
      "CAACAAACCAACAAAAC",
      "]AA$A-CKKKKKKB",
      "",
  };
  std::vector<const char*> all(std::begin(patterns), std::end(patterns));
  all.push_back(longer.c_str());
  std::vector<const char*> textsToo(std::begin(texts), std::end(texts));
  textsToo.push_back(longText.c_str());
  for (const char* pattern : all) {
    const prositematch::Compiled compiled(pattern);
    EXPECT_TRUE(compiled.usable()) << pattern;
    if (!compiled.usable()) continue;
    for (const char* text : textsToo) {
      const std::string t = text;
      std::string expected;
      const int starts = static_cast<int>(t.size()) - pn_len(pattern) + 1;
      for (size_t p = 0; p <= t.size(); p++) {
        sh->pnopen = 0;
        const int v = pn_new_match(pattern, text + p);
        EXPECT_EQ(compiled.match(text + p), v) << pattern << " on " << text << " at " << p;
        if (v && static_cast<int>(p) < starts) expected += std::to_string(p) + ":" + std::to_string(v) + " ";
      }
      // The scan over all starts finds the same matches, in order.
      std::string scanned;
      compiled.scan(text, starts, [&](int p, int v) {
        scanned += std::to_string(p) + ":" + std::to_string(v) + " ";
        return true;
      });
      EXPECT_EQ(scanned, expected) << pattern << " on " << text;
      // ... and stops where it is told to.
      std::string first;
      compiled.scan(text, starts, [&](int p, int v) {
        first = std::to_string(p) + ":" + std::to_string(v) + " ";
        return false;
      });
      EXPECT_EQ(first, expected.substr(0, expected.find(' ') + 1)) << pattern << " on " << text;
    }
  }
}

TEST_F(PrositeMatchTest, LeftToTheMatcher) {
  std::string deep = "A";
  for (int i = 0; i < 40; i++) deep += "?\\{0,30\\}";
  std::string wide;
  for (int i = 0; i < 10; i++) wide += "?\\{1,30\\}";
  const std::vector<std::string> patterns = {
      "",                   // no element
      "*",
      "A*B*",               // a star inside
      "A?\\{0,2\\}B*",      // a zero minimum
      "]\\{01\\}*",         // read as one by the matcher's check of a zero minimum
      "AB$",                // a last '$' that the least length leaves out
      "\\{2\\}A*",          // a modifier after nothing
      "A\\{2\\}\\{3\\}*",   // after a modifier
      "A\\{2*",             // unclosed
      "A\\{3,2\\}*",        // below its minimum
      "A\\{2,x\\}*",
      "A\\B*",              // a backslash
      "[AB*",               // an unclosed class
      deep,
      wide,                 // 30^10 paths
      "A?\\{1,400\\}B*",    // nested deeper than the matcher goes
  };
  for (const std::string& p : patterns) EXPECT_FALSE(prositematch::Compiled(p.c_str()).usable()) << p;
}

}  // namespace prositematch_test
