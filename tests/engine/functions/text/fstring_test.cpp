// Tests of the String function through the command loop: its prototype
// order on plain values, arrays, character maps, symmetry operators,
// sequences, alignments, chemicals, tables and atom selections, and the
// messages. The digests are those of zlib and hashlib for the same bytes.
#include <gtest/gtest.h>

#include <string>

#include "tests/engine/io/read/rdtextfixture.h"
#include "tests/engine/testscript.h"
#include "tests/sourcedir.h"

namespace fstring_test {

using testscript::Script;

// Builds on the reader fixture because several tests first write small input files and read them
// into the shell; the String calls then work on the objects so created.
class StringTest : public rdtextfixture::ReaderTest {
protected:
  void SetUp() override {
    rdtextfixture::ReaderTest::SetUp();
    // Stops when the base set-up failed fatally, since such a failure returns from the base
    // function alone.
    if (HasFatalFailure()) return;
    setLogical("l_info", 0);
  }
};

// Where the range follows the text it is a start and a length: 5 (-1) runs from position 5 to the
// end, and start 0 acts as 1. Where it precedes the text it is a first and a last position: 4 2
// reads backwards as dcb, 0 stands for the last character, and an end beyond the text gives an
// empty result. A second text replaces only an empty first one, so a single blank is kept.
TEST_F(StringTest, PlainValues) {
  // The hash has 128 bits: 32 hexadecimal digits of 4 bits, or 26 characters in base 32, because
  // 25 characters carry only 125 bits. Cutting 0.000012345 to three decimals works on the mantissa
  // of 1.2345e-05 and leaves 1.234.
  const Script scripts[] = {
      {"print \"[\" + String() + \"]\" String(5) String(-5) String(3.) String(yes)\n", "[] 5 -5 3. yes \n", nullptr},
      // Decimals are cut, never rounded; an exponent may go with them.
      {"print String(3.14159 2) String(3.9 0) String(0.000012345 3) String(2.50) String(3.14159 (-1))\n",
       "3.14 3. 1.234 2.5 3.14159 \n", nullptr},
      {"print String(2.5 \"%.3f\") String(100000000000000000000.)\n", "2.500 1e+20 \n", nullptr},
      {"print String(2.5 \"%n\")\n", "", "[1653] wrong arguments. Syntax: \n String() => <s>"},
      {"print String(2.5 \"%f %f\")\n", "", "[1653] wrong arguments."},
      {"print String(\"ab\" 3) \"[\" + String(\"ab\" 0) + \"]\"\n", "ababab [] \n", nullptr},
      // An integer followed by a count fits no form.
      {"print String(5 2)\n", "", "[1653] wrong arguments. Syntax: \n"},
      {"print String(\"abc\" key) String(\"\" key)\n", "352441C2 00000000 \n", nullptr},
      {"print String(\"abc\" hash) String(\"abc\" 16 hash)\n",
       "900150983cd24fb0d6963f7d28e17f72 900150983cd24fb0d6963f7d28e17f72 \n", nullptr},
      {"s = String(\"abc\" 32 hash)\nprint s Length(s)\n", "gc005ci7iwj0bbsix9xgigxfi3 26 \n", nullptr},
      {"print String(\"abc\" 8 hash)\n", "", "only 16 (hex) or 32 bases are acceped\n"},
      {"print String(\"a b/c-_.~\" html)\n", "a+b%2Fc%2D%5F%2E%7E \n", nullptr},
      {"print String(\"abcdef\" 2 3) String(\"abcdef\" 0 2) String(\"abcdef\" 5 (-1)) \"[\" + String(\"abcdef\" 9 2) + "
       "\"]\"\n",
       "bcd ab ef [] \n", nullptr},
      {"print String(2 4 \"abcdef\") String(4 2 \"abcdef\") String(0 1 \"abcdef\") \"[\" + String(1 7 \"abcdef\") + "
       "\"]\"\n",
       "bcd dcb fedcba [] \n", nullptr},
      {"print String(\"\" \"def\") String(\" \" \"def\") String(yes \"a\" \"b\") String(no \"a\" \"b\")\n",
       "def   a b \n", nullptr},
      {"print String(l_info) String(all) String(all all)\n", "no all allall \n", nullptr},
  };
  CHECK_SCRIPTS(scripts);
}

// Values are scaled between the array's minimum and maximum onto the character list and rounded
// down: 0.5 in 0 to 1 lies 1.5 steps along the four plot characters and takes the second, and 1 in
// 0 to 2 still takes the a of "ab". Equal values have no range and take the first character.
TEST_F(StringTest, ArraysAndCharacterMaps) {
  // For transform the twelve numbers are three rows of x, y, z factors and a shift, so 0 1 0 0.25
  // becomes y+1/4. Shifts of 0.3 and of a whole 1. are refused, as is any array here that is not
  // twelve long. With text arrays, {3,1} gives a start position for each item and the last number
  // a common length, -1 meaning up to the end.
  const Script scripts[] = {
      {"print String({1,2,3,4} plot) String({5,5,5} plot) String({0,10} \"ab\") String({0,1,2} \"ab\")\n",
       ".:*# ... ab aab \n", nullptr},
      {"print String({0.,0.5,1.} plot) String({1.5 2.}) String({-3})\n", ".:# 1.5 2. -3 \n", nullptr},
      {"print String({1,2} \"\")\n", "", "[1643] empty s_translateString"},
      {"print String({1.,2.} \"\")\n", "", "[1642] empty s_translateString"},
      {"S = String({\"abcd\",\"wxyz\"} {3,1} (-1))\nprint S String({\"abcd\",\"wxyz\"} {3,1} 2)\n", "cd wxyz cd wx \n",
       nullptr},
      {"print \"[\" + String({\"a\",\"b\"}) + \"]\"\n", "[a] \n", nullptr},
      {"print String({1.,0.,0.,0., 0.,1.,0.,0., 0.,0.,1.,0.} transform)\n", "x,y,z \n", nullptr},
      {"print String({-1.,0.,0.,0., 0.,-1.,0.,0., 0.,0.,1.,0.5} transform)\n", "-x,-y,z+1/2 \n", nullptr},
      {"print String({0.,1.,0.,0.25, -1.,0.,0.,0., 0.,0.,1.,-0.75} transform)\n", "y+1/4,-x,z-3/4 \n", nullptr},
      {"print String({1.,0.,0.,0.3, 0.,1.,0.,0., 0.,0.,1.,0.} transform)\n", "",
       " Syntax:\n String( <R_12N> transform ) => <s_symbolic_transformations>"},
      {"print String({1.,0.,0.,1., 0.,1.,0.,0., 0.,0.,1.,0.} transform)\n", "", " Syntax:"},
      {"print String({1.,0.,0.} transform)\n", "", " Syntax:"},
  };
  CHECK_SCRIPTS(scripts);
}

// Member q is A-D, so it has three columns but two residues. Going from columns to residues needs
// three characters and drops the one over the gap, xyz to xz; going back needs two and puts the
// fill there, ab to a-b. That is why "xy" fails in the first direction and "abc" in the second.
TEST_F(StringTest, SequencesAlignmentsAndChemicals) {
  file("two.fa", ">p\nACD\n>q\nA-D\n");
  run("read alignment \"two.fa\" name=\"al\"\n");
  file("t.smi", "CCO ethanol\nC methane\n");
  run("read smiles \"t.smi\" name=\"T\"\n");
  // Dollar signs stand in brackets because a bare one is an anchor in a regular expression. Both
  // rows of T end with the four-dollar separator unless T.mol is given with mol, which yields a
  // single block without it.
  const Script scripts[] = {
      {"print String(p) String(q)\n", "ACD AD \n", nullptr},
      // One line per member, each with its newline.
      {"s = String(al)\nprint Length(s)\n", "8 \n", nullptr},
      // The column string onto member 2 and back (gaps keep the fill).
      {"print String(\"xyz\" al 2) String(\"xyz\" al q)\n", "xz xz \n", nullptr},
      {"print String(\"ab\" 2 al \"-\")\n", "a-b \n", nullptr},
      {"print String(\"xy\" al 2)\n", "", "[1647] string and alignment have different sizes"},
      {"print String(\"xyz\" al 3)\n", "", "[1649] Sequence number out of range 1:2 (in the alignment al)"},
      {"print String(\"abc\" 2 al \"-\")\n", "", "[1652] string and the sequence have different sizes"},
      {"s = String(T.mol)\nprint Nof(Match(all s \"[$][$][$][$]\"))\n", "2 \n", nullptr},
      {"s = String(T.mol mol)\nprint Nof(Match(all s \"M  END\")) Nof(Match(all s \"[$][$]\"))\n", "1 0 \n", nullptr},
      {"s = String(T mol)\nprint Nof(Match(all s \"[$][$][$][$]\"))\n", "2 \n", nullptr},
      {"print String(T \"TEX\")\n", "", "unsupported print format 'TEX'"},
  };
  CHECK_SCRIPTS(scripts);
}

// Two loop records of chains abcd A and wxyz _ (written as 1), three and
// two residues of twelve payload bytes; the damaged file ends inside an
// entry of its only record.
std::string loopRecord(const std::string& code, int residues) {
  // The explicit lengths matter: built from the bare literal, the string would end at its leading
  // zero byte, and the later pair would lose its last byte.
  std::string b("\0\x07", 2);
  b += code + std::string("\x01\x00", 2);
  // An entry takes 14 bytes, two of text and twelve of payload, so a record is 9 + 14 * residues
  // bytes long.
  for (int i = 0; i < residues; i++) b += "A " + std::string(12, '\x0a');
  return b;
}

// The loop numbers are 4 * 2^27 + 5 * 2^16 + record: 537198593 selects record 1 and the next
// integer record 2. Start 5 and length 4 print as [5:9]. Record 3 lies past the end of an intact
// file and gives empty text, not a message. The second row relies on the LIBRARY.lps set by the
// first.
TEST_F(StringTest, LoopDatabaseEntries) {
  file("t.lps", loopRecord("abcdA", 3) + loopRecord("wxyz_", 2));
  const std::string damaged = loopRecord("abcdA", 3);
  // Five bytes are less than one 14-byte entry, so the cut falls inside the last residue and not
  // on a boundary between entries.
  file("bad.lps", damaged.substr(0, damaged.size() - 5));
  // Record, first position 5 and length 4 packed in one integer.
  const Script scripts[] = {
      {"LIBRARY.lps = Path() + \"t.lps\"\nprint String(loop 537198593) String(loop 537198594)\n",
       "a_abcd.A/* [5:9] a_wxyz.1/* [5:9] \n", nullptr},
      {"print \"[\" + String(loop 537198595) + \"]\"\n", "[] \n", nullptr},
      {"LIBRARY.lps = Path() + \"bad.lps\"\nprint String(loop 537198594)\n", "", "[1876] in CRD in vkread:"},
      {"LIBRARY.lps = Path() + \"none.lps\"\nprint String(loop 1)\n", "", "[804] loop database (default= LIBRARY.lps="},
  };
  CHECK_SCRIPTS(scripts);
}

TEST_F(StringTest, AtomSelections) {
  run(("read pdb \"" + testsource::sourceDir() + "/tests/data/pdb/1ubi.pdb\"\n").c_str());
  // With this flag off residues print as numbers; the simple form still writes names such as
  // met,gln.
  setLogical("l_showResCodeInSelection", 0);
  // The 17 ATOM lines are the 8 atoms of residue 1, which also make up C5NOS, and the 9 of residue
  // 2. An index picks one atom by its order, 3 being the c after n and ca, and an index above the
  // selection's size is an error.
  const Script scripts[] = {
      {"print String(a_*.)\n", "a_1. \n", nullptr},
      {"print String(a_1ubi.a)\n", "a_1ubi.1 \n", nullptr},
      {"print String(a_1ubi.//1:4,7)\n", "a_1ubi.//1:4,7 \n", nullptr},
      {"print String(a_1ubi.//1:2 0)\n", "a_1ubi.a/1/n,ca \n", nullptr},
      {"print String(a_1ubi.//1:4 3)\n", "a_1ubi.a/1/c \n", nullptr},
      {"print String(a_1ubi.//* 700)\n", "", "[3412] index [700] exceeds the atom selection size ["},
      // Runs of residues: the full text first, then numbers.
      {"print String(a_1ubi.a/10:12,15)\n", "a_1ubi.a/10:12,15 \n", nullptr},
      {"print String(a_1ubi.a/*)\n", "a_1ubi.1/* \n", nullptr},
      {"print String(a_1ubi.a/1:2 simple)\n", "a_1ubi.a/met,gln \n", nullptr},
      {"print String(a_1ubi.a/1 simple molecule)\n", "a_1ubi.a \n", nullptr},
      {"print String(a_1ubi.a/1 simple bond)\n", "", "[1653] wrong arguments."},
      // The keyword before or after the selection.
      {"print String(a_1ubi.a/1 all) String(all a_1ubi.a/1) String(a_1ubi.a/1 dot)\n", "C5NOS C5NOS C5NOS \n",
       nullptr},
      {"s = String(a_1ubi.a/1:2 pdb)\nprint Nof(Match(all s \"ATOM  \")) Nof(Match(all s \"END\"))\n", "17 1 \n", nullptr},
  };
  CHECK_SCRIPTS(scripts);
}

}  // namespace fstring_test
