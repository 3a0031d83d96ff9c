// Tests of the sequence items of object arrays (their making from texts,
// shell records and bytes, their texts and distance, their entry in the
// parray item table) and of the byte form of a sequence variable's sites,
// including blocks that announce more than they hold.
#include "engine/sequence/align/seqitems.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "engine/objects/commands/sites.h"
#include "engine/objects/model/objtree.h"
#include "engine/sequence/align/alphabet.h"
#include "engine/sequence/align/asite.h"
#include "engine/sequence/align/sequence.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/vars/seqextras.h"
#include "engine/shell/vars/varfree.h"
#include "engine/shell/vars/vkvars.h"
#include "tables/shell/pitem.h"
#include "tests/engine/sequence/align/testsequence.h"
#include "tests/engine/testshell.h"

namespace seqitems_test {

using testsequence::lettersOf;
using testsequence::str;

// Reads the void pointers that the item functions hand back. It dereferences at once, so a test
// must rule out null with ASSERT_NE before calling it, and the caller still owns the item.
const Sequence& item(const void* p) { return *static_cast<const Sequence*>(p); }

// A heap record with sites, ss and ac, freed at the end.
struct Record {
  S_VASE* r;
  // The zero fill matters: de, seex and the other pointers start as null, which recordsOf tests
  // for and the destructor relies on when a test never sets them.
  explicit Record(const char* letters) : r(static_cast<S_VASE*>(std::calloc(1, sizeof(S_VASE)))) {
    std::strcpy(r->name, "rec");
    r->se = strdup(letters);
    r->length = static_cast<int>(std::strlen(letters));
  }
  // Every text goes back through std::free, so a test that sets se or de must use strdup or
  // another malloc-family call. A field set to null is fine here, as free ignores null.
  ~Record() {
    freeSeex(r);
    std::free(r->se);
    std::free(r->de);
    std::free(r);
  }
  // The numbers in p are from-to pairs, counted from 1 with both ends included: {2, 4, 7, 8} makes
  // the two sites 2-4 and 7-8. The size passed on counts numbers, not pairs, and siteAdd2Seq takes
  // the description before the key.
  void site(const char* key, const char* de, std::vector<int> p) {
    siteAdd2Seq(r, p.data(), static_cast<int>(p.size()), de, key, 0, false);
  }
};

// Writes one "key from-to description" line for each site in list order, so comparing the text
// also checks the order. A record without seex gives an empty text, and a null description leaves
// a blank before the line end, as in "SECSTRUC 2-5 ".
std::string recordsOf(const S_VASE* r) {
  std::string t;
  for (const S_SWFT* s = r->seex ? r->seex->sites : nullptr; s; s = s->next)
    t += std::string(s->key) + " " + std::to_string(s->from) + "-" + std::to_string(s->to) + " " + (s->de ? s->de : "") +
         "\n";
  return t;
}

class SeqItemsTest : public testshell::ShellOutputTest {};

TEST(SeqItems, ItemsFromLettersByResidueType) {
  // The first row shows the clean-up: "mk-vl*a" loses the gap and the star and comes out in upper
  // case as MKVLA. An empty text still makes an item, whereas a null text or the types 1 and 5
  // make none.
  const struct {
    const char* text;
    int type;
    const Alphabet* alphabet;  // null: no item
    const char* letters;
  } cases[] = {
      {"mk-vl*a", 0, &AlphabetAmino::a(), "MKVLA"},
      {"acgt", 2, &AlphabetNucl::a(), "ACGT"},
      {"acgt", 13, &AlphabetAmino::a(), "ACGT"},
      {"", 0, &AlphabetAmino::a(), ""},
      {"acgt", 5, nullptr, nullptr},
      {"acgt", 1, nullptr, nullptr},
      {nullptr, 0, nullptr, nullptr},
  };
  for (const auto& c : cases) {
    void* p = sequence_from_string(c.text, c.type);
    if (!c.alphabet) {
      // The text may be null in these rows, so it is replaced before it is streamed; the continue
      // keeps such rows away from the checks below, which stream and dereference freely.
      EXPECT_EQ(p, nullptr) << (c.text ? c.text : "(null)") << " " << c.type;
      continue;
    }
    ASSERT_NE(p, nullptr) << c.text << " " << c.type;
    EXPECT_EQ(item(p).alphabet, c.alphabet) << c.text;
    EXPECT_FALSE(item(p).isNull());
    EXPECT_EQ(lettersOf(item(p)), c.letters);
    delete static_cast<Sequence*>(p);
  }
  // A default item reports isNull, unlike the item made from "" above, which has no letters but is
  // not null.
  void* d = sequence_create();
  EXPECT_EQ(item(d).alphabet, &AlphabetAmino::a());
  EXPECT_TRUE(item(d).isNull());
  delete static_cast<Sequence*>(d);
}

TEST_F(SeqItemsTest, ItemsToAndFromShellRecords) {
  Record rec("MKVLAT");
  rec.r->de = strdup("kinase");
  rec.site("BINDING", "atp", {2, 3});
  void* p = sequence_from_se(rec.r);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(lettersOf(item(p)), "MKVLAT");
  EXPECT_EQ(str(item(p).text(Sequence::TextName)), "rec");
  EXPECT_EQ(str(item(p).text(Sequence::TextDescription)), "kinase");
  ASSERT_EQ(item(p).sites.size(), 1);
  char* text = sequence_as_string(p);
  EXPECT_STREQ(text, ("MKVLAT\n" + str(item(p).sitesAll())).c_str());
  // The comparison above takes its site part from sitesAll and would still pass if that were
  // empty; this literal check makes sure the BINDING line really follows the letters.
  EXPECT_EQ(std::string(text).find("MKVLAT\nBINDING"), 0u) << text;
  std::free(text);

  S_VASE* back = sequence_as_se(p, false);
  ASSERT_NE(back, nullptr);
  EXPECT_STREQ(back->se, "MKVLAT");
  EXPECT_STREQ(back->name, "rec");
  EXPECT_EQ(recordsOf(back), "BINDING 2-3 atp\n");
  // The record came from sequence_as_se and belongs to the test: freeSequence releases what it
  // holds, then std::free releases the structure itself.
  freeSequence(back);
  std::free(back);
  delete static_cast<Sequence*>(p);

  // A null record and a record without letters are told apart: the first gives an empty item, the
  // second no item at all.
  void* empty = sequence_from_se(nullptr);
  ASSERT_NE(empty, nullptr);
  EXPECT_EQ(item(empty).length(), 0);
  delete static_cast<Sequence*>(empty);
  std::free(rec.r->se);
  // Must follow the free above, or the destructor of rec would free the same letters again.
  rec.r->se = nullptr;
  EXPECT_EQ(sequence_from_se(rec.r), nullptr);
  S_VASE* none = sequence_as_se(nullptr, true);
  ASSERT_NE(none, nullptr);
  EXPECT_EQ(none->length, 0);
}

TEST_F(SeqItemsTest, ItemBytesRoundTripAndDamagedBlocks) {
  Sequence s = testsequence::sequenceOf("MKVLATTR", &AlphabetAmino::a());
  s.texts.resizeSetAt(Sequence::TextName, KivString("item"));
  ASSERT_TRUE(s.setSStructureString(KivString("_HHH_EE_")));
  s.addSite(testsequence::siteOver(1, 3));
  unsigned int n = 0;
  char* bytes = sequence_as_bin(&s, &n);
  ASSERT_NE(bytes, nullptr);
  ASSERT_GT(n, 16u);
  unsigned int used = 0;
  void* p = sequence_from_bin(bytes, n, &used);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(used, n);
  EXPECT_EQ(lettersOf(item(p)), "MKVLATTR");
  EXPECT_EQ(str(item(p).text(Sequence::TextName)), "item");
  EXPECT_EQ(str(item(p).getSStructureString()), "_HHH_EE_");
  EXPECT_EQ(item(p).sites.size(), 2);
  delete static_cast<Sequence*>(p);

  // A cut block gives no half-read sequence, and uses nothing.
  for (unsigned int cut : {n - 1, n / 2, 3u}) {
    // A value that no call here would produce, so the zero expected below proves that the refused
    // read wrote to used.
    used = 12345;
    EXPECT_EQ(sequence_from_bin(bytes, cut, &used), nullptr) << cut;
    EXPECT_EQ(used, 0u) << cut;
  }
  EXPECT_EQ(sequence_from_bin(nullptr, n, &used), nullptr);
  EXPECT_EQ(sequence_from_bin(bytes, 0, &used), nullptr);
  EXPECT_EQ(used, 0u);
  std::free(bytes);

  // A null item is written as an empty sequence.
  char* empty = sequence_as_bin(nullptr, &n);
  ASSERT_NE(empty, nullptr);
  void* e = sequence_from_bin(empty, n, nullptr);
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(item(e).length(), 0);
  delete static_cast<Sequence*>(e);
  std::free(empty);
}

TEST_F(SeqItemsTest, DistanceOfItems) {
  void* a = sequence_from_string("MKVLATTR", 0);
  void* b = sequence_from_string("MKVLATTR", 0);
  // Identical sequences give this tiny positive value and not zero; the comparison is exact on
  // purpose.
  EXPECT_EQ(sequence_distance(a, b), 1.1754943508222875e-38);
  void* c = sequence_from_string("WWWWWWWW", 0);
  EXPECT_GT(sequence_distance(a, c), 0.5);
  testshell::drain(err);
  for (void* p : {a, b, c}) delete static_cast<Sequence*>(p);
}

TEST_F(SeqItemsTest, KindFiveInTheParrayItemTable) {
  ASSERT_TRUE(installSequenceItems());
  void* d = pitem_make_default(PT_SEQUENCE);
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(item(d).alphabet, &AlphabetAmino::a());
  Record rec("ACDEF");
  // Two kinds meet here: PT_SEQUENCE picks the entry in the item table, WD_SEQUENCE tells it what
  // sort of shell object rec.r is.
  void* s = pitem_from_shell_object(PT_SEQUENCE, WD_SEQUENCE, rec.r);
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(lettersOf(item(s)), "ACDEF");
  void* c = pitem_make_copy(PT_SEQUENCE, s);
  ASSERT_NE(c, nullptr);
  unsigned int n = 0;
  char* bytes = pitem_as_bin(PT_SEQUENCE, c, &n, 0);
  ASSERT_NE(bytes, nullptr);
  unsigned int used = 0;
  void* r = pitem_from_bin(PT_SEQUENCE, bytes, n, &used, nullptr);
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(used, n);
  EXPECT_EQ(lettersOf(item(r)), "ACDEF");
  EXPECT_EQ(str(pitemToString(PT_SEQUENCE, r, 0)), "ACDEF\n");
  std::free(bytes);
  // Both s and its copy c are freed, so the copy has to be an item of its own; a shared pointer
  // would be freed twice.
  for (void* p : {d, s, c, r}) pitem_free(PT_SEQUENCE, p);
}

// The record of the site tests: 12 residues with a structure text, an
// accessibility text and two ordinary sites.
void fill(Record& rec) {
  // Both texts have one character for each of the 12 residues, so a record of another length needs
  // other texts. In the structure text H fills positions 2 to 5 and E positions 8 to 10, which
  // come back as the two SECSTRUC sites.
  S_SEEX* x = ownSeex(rec.r);
  x->ss = strdup("_HHHH__EEE__");
  x->ac = strdup("!!P~~P!!!!!!");
  rec.site("BINDING", "zinc:: metal", {2, 4, 7, 8});
  rec.site("COMMENT", "look here", {10, 12});
}

// Decodes the eight-byte size at the start of a site block, lowest byte first: the bytes 4, 1 and
// six zeros give 260. The cast to unsigned char stops bytes above 127 from being sign-extended
// into the higher ones.
long long sizeField(const char* bytes) {
  long long v = 0;
  for (int i = 7; i >= 0; i--) v = v << 8 | static_cast<unsigned char>(bytes[i]);
  return v;
}

TEST_F(SeqItemsTest, SiteBlockRestoresSitesStructureAndAccessibility) {
  Record from("ACDEFGHIKLMN");
  fill(from);
  long long n = -1;
  char* block = vase_sites_as_bin(from.r, &n);
  ASSERT_NE(block, nullptr);
  ASSERT_GT(n, 8);
  // The field counts only what follows it: a block of 100 bytes would announce 92.
  EXPECT_EQ(sizeField(block), n - 8);

  Record to("ACDEFGHIKLMN");
  // This older site must be gone afterwards, which shows that reading a block replaces the sites
  // instead of adding to them.
  to.site("DOMAIN", "old", {1, 12});
  ASSERT_TRUE(vase_sites_from_bin(to.r, block, n));
  EXPECT_STREQ(to.r->se, "ACDEFGHIKLMN");
  ASSERT_NE(to.r->seex, nullptr);
  EXPECT_STREQ(to.r->seex->ss, "_HHHH__EEE__");
  EXPECT_STREQ(to.r->seex->ac, "!!P~~P!!!!!!");
  EXPECT_EQ(recordsOf(to.r),
            "BINDING 2-4 zinc:: metal\nBINDING 7-8 zinc:: metal\nCOMMENT 10-12 look here\n"
            "SECSTRUC 2-5 \nSECSTRUC 8-10 \nSURF_ACC 1-12 \n");
  std::free(block);

  long long untouched = 77;
  EXPECT_EQ(vase_sites_as_bin(nullptr, &untouched), nullptr);
  EXPECT_EQ(untouched, 77);
}

TEST_F(SeqItemsTest, SiteBlocksThatAnnounceMoreThanTheyHoldAreRefused) {
  Record from("ACDEFGHIKLMN");
  fill(from);
  long long n = 0;
  char* block = vase_sites_as_bin(from.r, &n);
  ASSERT_NE(block, nullptr);
  // Built with an explicit length because the block is binary and may hold zero bytes, at which a
  // plain C string would end.
  std::string good(block, static_cast<size_t>(n));
  std::free(block);
  auto withSize = [&](unsigned long long size) {
    std::string b = good;
    for (int i = 0; i < 8; i++) b[i] = static_cast<char>(size >> (8 * i) & 0xFF);
    return b;
  };
  // A correct size is n - 8, so n - 7 is one too many. In the wrapping row 8 + 0xFFFFFFFFFFFFFFF9
  // is 1 in 64 bits. The cut rows keep the true size but hold fewer bytes, down to half of the
  // field itself.
  const struct {
    const char* what;
    std::string bytes;
  } cases[] = {
      {"size one beyond the block", withSize(static_cast<unsigned long long>(n - 7))},
      // 8 + size wraps to a small number: the sum would pass a check.
      {"size that wraps", withSize(0xFFFFFFFFFFFFFFF9ULL)},
      {"largest positive size", withSize(0x7FFFFFFFFFFFFFFFULL)},
      {"cut inside the site list", good.substr(0, good.size() - 3)},
      {"size field alone", good.substr(0, 8)},
      {"half a size field", good.substr(0, 4)},
  };
  for (const auto& c : cases) {
    Record to("ACDEFGHIKLMN");
    to.site("DOMAIN", "old", {1, 12});
    EXPECT_FALSE(vase_sites_from_bin(to.r, c.bytes.data(), static_cast<long long>(c.bytes.size()))) << c.what;
    // The old site must survive and no structure text may appear, so a refusal has to come before
    // the record is touched.
    EXPECT_EQ(recordsOf(to.r), "DOMAIN 1-12 old\n") << c.what;
    EXPECT_EQ(to.r->seex->ss, nullptr) << c.what;
  }
  Record to("ACDEFGHIKLMN");
  EXPECT_FALSE(vase_sites_from_bin(nullptr, good.data(), n));
  EXPECT_FALSE(vase_sites_from_bin(to.r, nullptr, n));
  EXPECT_FALSE(vase_sites_from_bin(to.r, good.data(), 0));
  // A size smaller than what follows is accepted: the block holds it.
  std::string smaller = withSize(4);
  EXPECT_TRUE(vase_sites_from_bin(to.r, smaller.data(), static_cast<long long>(smaller.size())));
}

// Bytes from outside: blocks with bytes changed at random never make the
// readers go past them, and a refused site block leaves the record alone.
TEST_F(SeqItemsTest, ChangedBytesStayWithinTheirBlocks) {
  Sequence s = testsequence::sequenceOf("MKVLATTRQQ", &AlphabetAmino::a());
  ASSERT_TRUE(s.setSStructureString(KivString("_HHH_EE___")));
  s.addSite(testsequence::siteOver(1, 3));
  unsigned int n = 0;
  // This local name hides the function item() for the rest of the test.
  char* item = sequence_as_bin(&s, &n);
  ASSERT_NE(item, nullptr);
  const std::string itemBytes(item, n);
  std::free(item);
  Record from("ACDEFGHIKLMN");
  fill(from);
  long long m = 0;
  char* sites = vase_sites_as_bin(from.r, &m);
  ASSERT_NE(sites, nullptr);
  const std::string siteBytes(sites, static_cast<size_t>(m));
  std::free(sites);

  // The fixed seed gives the same changes on every run, so a failure can be repeated from its
  // round number.
  std::mt19937 rng(11);
  for (int round = 0; round < 400; round++) {
    std::string a = itemBytes, b = siteBytes;
    for (int k = 0; k < 3; k++) {
      a[rng() % a.size()] = static_cast<char>(rng());
      b[rng() % b.size()] = static_cast<char>(rng());
    }
    unsigned int used = 0;
    // Copies in blocks of their own size, so a read past them is caught by
    // the address checker.
    std::vector<char> blockA(a.begin(), a.end()), blockB(b.begin(), b.end());
    void* p = sequence_from_bin(blockA.data(), static_cast<unsigned int>(blockA.size()), &used);
    EXPECT_LE(used, blockA.size());
    if (!p) {
      // A changed block may still be readable, so nothing is said about the letters of an accepted
      // item; only a refusal has a fixed outcome.
      EXPECT_EQ(used, 0u) << round;  // refused whole
    }
    delete static_cast<Sequence*>(p);
    Record to("ACDEFGHIKLMN");
    to.site("DOMAIN", "old", {1, 12});
    // An accepted block may carry altered sites, so only the residues, which a site block must not
    // change, are checked in that case. The record is new in each round, so one round cannot
    // affect the next.
    if (!vase_sites_from_bin(to.r, blockB.data(), static_cast<long long>(blockB.size())))
      EXPECT_EQ(recordsOf(to.r), "DOMAIN 1-12 old\n") << round;
    else
      EXPECT_STREQ(to.r->se, "ACDEFGHIKLMN") << round;
  }
}

}  // namespace seqitems_test
