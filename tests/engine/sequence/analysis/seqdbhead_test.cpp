// Cleaning of protein database header records: BER definition lines made
// by the test writer (and hand-made broken ones) and text headers, each
// through the whole cleaning into identifier and description.
#include "engine/sequence/analysis/seqdbhead.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/engine/sequence/analysis/seqdbwriter.h"
#include "tests/engine/testshell.h"

namespace seqdbhead_test {

// Ordinal 0 with the flag false puts id itself into the record as a local string identifier; the
// one case with an ordinal calls berHeader directly.
std::string ber(const std::string& title, const std::string& id) {
  return seqdbwriter::berHeader(title, id, 0, false);
}

// isBer is handed to cleanSeqdbHeader and ok is the value it must return; id and de are what
// splitSeqdbHeader must then make of the cleaned text.
struct Case {
  const char* name;
  std::string record;
  int isBer;
  const char* id;
  const char* de;
  int ok;  // 0: [1216] reported
};

class SeqdbHeadTest : public testshell::ShellOutputTest {};

TEST_F(SeqdbHeadTest, HeadersAreCleanedIntoIdentifierAndDescription) {
  // Both strings must outlive cases, whose de pointers point into them. Their sizes select the BER
  // length form: 200 is written as 0x81 and one byte, 300 as 0x82 and two.
  const std::string t300(300, 't'), t200(200, 'u');
  // A record that fails to parse still has an expected text: its bytes up to the first NUL,
  // unprintable ones as underscores, so 0x80 0x1a gives "__". A length beyond the record is cut to
  // what is there: 16 announced with three bytes left gives "abc". That literal is split after
  // \x10 because the hex escape would otherwise take in the letters abc.
  const Case cases[] = {
      {"identifier and title", ber("Lysozyme C", "1abc"), 1, "1abc", "Lysozyme C", 1},
      {"chain letter", ber("Chain B, Lysozyme", "1abc"), 1, "1abc_B", "Chain B, Lysozyme", 1},
      {"chain digit", ber("Chain 1, Lysozyme", "1abc"), 1, "1abc", "Chain 1, Lysozyme", 1},
      {"chain without comma", ber("Chain B Lysozyme", "1abc"), 1, "1abc", "Chain B Lysozyme", 1},
      {"ordinal identifier", seqdbwriter::berHeader("Lysozyme C", "", 3, true), 1, "Lysozyme", "C", 1},
      {"short identifier", ber("x", "BL_ORD"), 1, "BL_ORD", "x", 1},
      {"swissprot name", ber("Some protein", "sp|Q00001|ABC_HUMAN"), 1, "ABC_HUMAN", "Some protein", 1},
      {"swissprot after gi", ber("desc", "gi|5|sp|P1|NAME_HUMAN"), 1, "NAME_HUMAN", "desc", 1},
      {"swissprot name missing", ber("Some protein", "sp|Q00001|"), 1, "sp|Q00001|", "Some protein", 1},
      {"not swissprot", ber("d", "wsp|Q1|N"), 1, "wsp|Q1|N", "d", 1},
      {"refseq", ber("x", "gi|5|ref|NP_000001.1|"), 1, "NP_000001.1|", "x", 1},
      {"several lines", ber("first line\x01second line", "1abc"), 1, "1abc", "first line", 1},
      {"unprintable bytes", ber("x a\tb\x7f", "1abc"), 1, "1abc", "x a_b_", 1},
      {"one-byte long form", ber(t200, "P1"), 1, "P1", t200.c_str(), 1},
      {"two-byte long form", ber(t300, "P1"), 1, "P1", t300.c_str(), 1},
      {"length past the record", std::string("\x80\x1a\x10" "abc", 6), 1, "abc", "", 1},
      {"identifier past the record", std::string("\x80\x1a\x01t\x80\x1a\x09id", 9), 1, "id", "t", 1},
      {"empty record", "", 1, "", "", 0},
      {"one byte", "\x80", 1, "_", "", 0},
      {"no string", "abc def", 1, "abc", "def", 0},
      {"no length byte", "\x80\x1a", 1, "__", "", 0},
      {"five-byte length", std::string("\x80\x1a\x85\x00\x00\x00\x00\x01x", 9), 1, "___", "", 0},
      {"text with marker", ">  name desc", 0, "name", "desc", 1},
      {"marker alone", ">", 0, "", "", 1},
      {"entry name second", "12345 ABC_HUMAN protein", 0, "ABC_HUMAN", "protein", 1},
      {"ordinal prefix", "gnl|BL_ORD_ID|0 MYG_ESCGI", 0, "MYG_ESCGI", "", 1},
      {"chain name first", "1abc_A chain", 0, "1abc_A", "chain", 1},
      {"one word", "oneword", 0, "oneword", "", 1},
      {"second word starts with _", "xyz _abc", 0, "xyz", "_abc", 1},
      {"two blanks", "12345  ABC_HUMAN", 0, "12345", "ABC_HUMAN", 1},
      {"blanks between", "ABC_HUMAN   Some protein", 0, "ABC_HUMAN", "Some protein", 1},
      {"text ends at NUL", std::string("ab cd\0ef", 8), 0, "ab", "cd", 1},
  };
  for (const Case& c : cases) {
    // Cleaning rewrites the string in place, so each case works on a copy.
    std::string text = c.record, id, de;
    std::string errors = testshell::errorsOf([&] { EXPECT_EQ(cleanSeqdbHeader(&text, c.isBer), c.ok) << c.name; });
    errors += testshell::drain(err);
    // The split runs after a failed parse too, as those cases also expect an identifier and a
    // description.
    splitSeqdbHeader(text, &id, &de);
    EXPECT_EQ(id, c.id) << c.name;
    EXPECT_EQ(de, c.de) << c.name;
    // Compared both ways: the message must appear when ok is 0 and be absent when ok is 1.
    EXPECT_EQ(errors.find("[1216] failed to parse ASN header") != std::string::npos, c.ok == 0) << c.name << errors;
  }
}

// The parse is in place and never writes past the record and its spare byte.
TEST_F(SeqdbHeadTest, ParsingStaysInsideTheRecord) {
  for (const std::string& r : {ber("Chain B, x", "1abc"), ber("t", "gi|5|ref|")}) {
    // The byte at r.size() is the spare one, which may be overwritten and is not compared; the
    // guard text starts one past it.
    std::string buffer = r + '\0' + "guard";
    ASSERT_EQ(parse_ASN_naively(&buffer[0], static_cast<int>(r.size())), 1);
    EXPECT_EQ(buffer.substr(r.size() + 1), "guard");
  }
}

}  // namespace seqdbhead_test
