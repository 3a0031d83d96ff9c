// Tests of Version, Error and Info through the command loop: version
// texts, the error flag, the last error text and the issued numbers, erfc
// and its inverse, energy-term lists and the messages.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

#include "tests/engine/objects/model/seltree.h"
#include "tests/engine/testscript.h"

namespace fversion_test {

using testscript::Script;
using testscript::ScriptTest;

class VersionTest : public ScriptTest {};

TEST_F(VersionTest, VersionTexts) {
  const Script scripts[] = {
      {"v = Version()\nw = Version(number)\nprint Index(v w) Version(gui) Length(Version(graphic))\n",
       "1 0 0 \n", nullptr},
      {"print Version(amber)\n", "0 \n", nullptr},
      {"print Version(window)\n", "", "wrong arguments.Syntax:\n Version( [number|full] )=>s_vekVersion\n"},
      {"print Version(\"nope.vkb\" binary)\n", "", "cannot open 'nope.vkb' for reading"},
      {"print Version(\"nope.vkb\" binary)\n", "", "wrong arguments. Syntax:\n Version( [number|full] )"},
      {"print Version(\"nope.vkb\" window)\n", "", "wrong arguments. Syntax:"},
  };
  CHECK_SCRIPTS(scripts);
}

// A numbered error leaves its text, its number and the flag.
TEST_F(VersionTest, ErrorState) {
  std::memset(sh->issuedMessages, 0, sizeof sh->issuedMessages);
  unsetenv("VKB_NONE_SET");
  const Script scripts[] = {
      {"print Getenv(\"VKB_NONE_SET\")\n", "", "[1718]"},
      {"s = Error(string)\nprint i_out Index(s \" Error> [1718]\")\n", "1718 1 \n", nullptr},
      {"print Error() Error()\n", "yes no \n", nullptr},
      {"print Error(number)\n", " 1718  \n", nullptr},
      {"print Error(1718) Error(1718) Error(9000) Error(-1)\n", "yes no no no \n", nullptr},
      {"print Error(\"text\" 5)\n", "no \n", nullptr},
      {"print Error(window)\n", "", "Syntax:\n  Error()->yes/no\n"},
  };
  CHECK_SCRIPTS(scripts);
}

TEST_F(VersionTest, ErrorFunction) {
  const Script scripts[] = {
      {"print Error(0.0) Error(1. reverse) Error({0. 1.})\n", "1. 0. 1. 0.157299 \n", nullptr},
      {"print Error({1. 0.157299} reverse)\n", "0. 1. \n", nullptr},
  };
  CHECK_SCRIPTS(scripts);
}

// A centre atom with two bonds in a line; bending one end ends it.
TEST_F(VersionTest, StraightBondAngles) {
  using seltree::Mol;
  using seltree::Res;
  S_OB* ob = seltree::addObject("x", 3, {Mol{"a", {Res{"ala", 1, {"c1", "c2", "c3"}}}}});
  S_AT* a = ob->firstMol->firstRes->firstAtom;
  seltree::bond(a->next, a);
  seltree::bond(a->next, a->next->next);
  setLogical("l_info", 0);
  const Script straight[] = {
      {"print Error(a_x.a/1/* angle)\n", "yes \n", nullptr},
  };
  CHECK_SCRIPTS(straight);
  a->next->next->y = 1.;
  const Script bent[] = {
      {"print Error(a_x.a/1/* angle)\n", "no \n", nullptr},
  };
  CHECK_SCRIPTS(bent);
}

TEST_F(VersionTest, InfoTerms) {
  const Script scripts[] = {
      {"print Info(term mmff)\n", "vw,14,hb,to,bb,el,bs,af \n", nullptr},
      {"print \"[\" + Info(term map) + \"]\"\n", "[] \n", nullptr},
      {"print Info(term) != \"\"\n", "yes \n", nullptr},
      {"print Info(window)\n", "", "wrong arguments. Syntax:\n Info( [string] )=> <s_lastInfo>\n"},
      {"print Info(term window)\n", "", "wrong arguments. Syntax:\n Info("},
  };
  CHECK_SCRIPTS(scripts);
}

}  // namespace fversion_test
