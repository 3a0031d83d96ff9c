// Tests of the compiled patterns of find prosite: at every start position
// of every text they give what the wildcard matcher gives, and patterns
// that could strain the matcher's limits, or whose checks it makes only
// when reached, are left to it.
#include <gtest/gtest.h>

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
  };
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
  for (const char* pattern : patterns) {
    const prositematch::Compiled compiled(pattern);
    EXPECT_TRUE(compiled.usable()) << pattern;
    if (!compiled.usable()) continue;
    for (const char* text : texts) {
      const std::string t = text;
      for (size_t p = 0; p <= t.size(); p++) {
        sh->pnopen = 0;
        EXPECT_EQ(compiled.match(text + p), pn_new_match(pattern, text + p))
            << pattern << " on " << text << " at " << p;
      }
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
