// Tests of the bridge between shell sequence records and Sequence values:
// residue types, a full round trip with ordinary, structure and
// accessibility sites, the shared default extension, site texts, ranges
// clipped to the sequence, open ends and point sites, scratch records,
// the alphabet and length of item arrays, and the sequence of a protein's
// residues with the warnings for residues left out.
#include "engine/sequence/align/vksequence.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "engine/forcefield/energy/colortable.h"
#include "engine/objects/commands/sites.h"
#include "engine/objects/model/objtree.h"
#include "engine/objects/model/restype.h"
#include "engine/sequence/align/alphabet.h"
#include "engine/sequence/align/asite.h"
#include "engine/sequence/align/residuesites.h"
#include "engine/sequence/align/sequence.h"
#include "engine/shell/interp/scratch.h"
#include "engine/shell/vars/seqextras.h"
#include "engine/shell/vars/varfree.h"
#include "engine/shell/vars/vkvars.h"
#include "tests/engine/objects/commands/buildfixture.h"
#include "tests/engine/sequence/align/testsequence.h"

namespace vksequence_test {

using testsequence::lettersOf;
using testsequence::str;

// Copies with strdup because the HeapRecord destructor releases these texts with free; a null text
// stays null, so an optional description can be passed straight through.
char* heapCopy(const char* t) { return t ? strdup(t) : nullptr; }

// A heap sequence record outside the store, freed at the end.
struct HeapRecord {
  // Owned by this struct and released in the destructor, so a HeapRecord must not be copied. It
  // may be null, as when asVASE returned nothing; tests check it before use.
  S_VASE* r;
  // The record starts zeroed, so the extension and the unset texts are null until something fills
  // them. The letters must not be null, because their length is taken here, and a long name is cut
  // to the size of the field.
  HeapRecord(const char* name, const char* letters, const char* de = nullptr)
      : r(static_cast<S_VASE*>(std::calloc(1, sizeof(S_VASE)))) {
    std::snprintf(r->name, sizeof r->name, "%s", name);
    r->se = heapCopy(letters);
    r->length = static_cast<int>(std::strlen(letters));
    r->de = heapCopy(de);
  }
  // Takes over a record that asVASE made with its scratch argument false. A scratch record must
  // not be given to it, since the destructor calls free on the record and its texts.
  explicit HeapRecord(S_VASE* taken) : r(taken) {}
  // The extension goes first, because freeSeex reaches it through the record, which has to be
  // still valid at that point.
  ~HeapRecord() {
    if (!r) return;
    freeSeex(r);
    std::free(r->se);
    std::free(r->de);
    std::free(r);
  }
  // Gives the record an extension of its own, so it changes the record. A test about a record
  // without an extension must not call this or site() before its check.
  S_SEEX* x() { return ownSeex(r); }
  // Appends a site run of position pairs (from 1) and returns its first
  // record.
  S_SWFT* site(const char* key, const char* de, std::initializer_list<int> positions) {
    // The count passed on is the number of positions, not of pairs: {4, 6, 9, 10} passes 4 and
    // yields two chained records, 4-6 and 9-10. What a test then sets on the returned record
    // applies to the first of them only; the second is reached through next.
    std::vector<int> p(positions);
    return siteAdd2Seq(r, p.data(), static_cast<int>(p.size()), de, key, 0, false);
  }
};

// The record's site list, one line a record: key from-to, the open and
// continuation marks, description, colour index and number.
std::string recordsOf(const S_VASE* r) {
  // A record without an extension gives the same empty text as one whose extension has no sites. A
  // null description prints as (null), an empty one as [], so the two stay distinguishable in
  // comparisons.
  std::string t;
  for (const S_SWFT* s = r->seex ? r->seex->sites : nullptr; s; s = s->next) {
    char line[256];
    std::snprintf(line, sizeof line, "%s %d-%d%s%s%s [%s] c%d n%d\n", s->key, s->from, s->to,
                  s->flags & SITE_OPEN_START ? " <" : "", s->flags & SITE_OPEN_END ? " >" : "",
                  s->flags & SITE_CONTINUED ? " +" : "", s->de ? s->de : "(null)", s->color, s->number);
    t += line;
  }
  return t;
}

// Sites count residues from 0 and records from 1; the argument 1 shifts the text to the record's
// counting, so a range stored as 3..5 reads 4:6.
std::string rangeOf(const ASite* site) { return str(site->toString(1)); }

class VekSequenceTest : public testshell::ShellOutputTest {};

// The two mappings are not inverse to each other. 0 becomes type 1 and returns as 0, and 2 stays 2
// both ways, but the other listed values fall to type 0, which returns as 13. So 3 comes back as
// 13.
TEST(VekSequenceTypes, ResidueTypesAndAlphabetTypes) {
  const struct {
    int reso, type;
  } fromReso[] = {{0, 1}, {1, 0}, {2, 2}, {3, 0}, {12, 0}, {13, 0}, {14, 0}, {-1, 0}};
  for (const auto& c : fromReso) EXPECT_EQ(VekSequence::sequenceTypeFromRESO(c.reso), c.type) << c.reso;
  const struct {
    int type, reso;
  } asReso[] = {{0, 13}, {1, 0}, {2, 2}, {3, 13}, {-1, 13}};
  for (const auto& c : asReso) EXPECT_EQ(VekSequence::sequenceTypeAsRESO(c.type), c.reso) << c.type;
}

// Fills a record with each kind of site, reads it into a Sequence, writes that to a new record and
// compares the two site lists as text. The checks in between pin down the intermediate form, so a
// mistake that cancels out over both directions still shows.
TEST_F(VekSequenceTest, RoundTripCarriesLettersTextsSitesStructureAndAccessibility) {
  const char* letters = "MKTAYIAKQRQISFVKSHFSRQ";  // 22 residues
  HeapRecord rec("p1", letters, "a small protein");
  S_SEEX* x = rec.x();
  ASSERT_NE(x, nullptr);
  // Both strings hold one character per residue, 22 in all. The H run covers residues 3 to 6 and
  // the E run 10 to 12, which are the same ranges the SECSTRUC record below carries, so the
  // written records can equal the original ones.
  x->ss = heapCopy("__HHHH___EEE__________");
  x->ac = heapCopy("!!P~~~P!!!!!!!!!!!!!!P");
  S_SWFT* binding = rec.site("BINDING", "catalytic:: binds Zn", {4, 6, 9, 10});
  binding->number = 5;
  // The colour count is global. It is kept here and put back at the end of the test, because
  // loading the palette may change it.
  const int namedBefore = nkr;
  // Colour index 3 is used below, so more than three colours must be present; the palette is
  // loaded only when they are not.
  if (nkr <= 3) {
    ASSERT_EQ(rd_krcd(0), 1);  // the built-in palette
  }
  binding->color = 3;
  rec.site("COMMENT", "note", {11, 13});
  S_SWFT* domain = rec.site("DOMAIN", "tail", {15, 22});
  domain->flags |= SITE_OPEN_END;
  rec.site("SECSTRUC", "from dssp", {3, 6, 10, 12})->number = 2;
  rec.site("SURF_ACC", "relative", {1, 22});
  // Taken after the last flag, number and colour is set, since it is the text the written record
  // must reproduce.
  const std::string before = recordsOf(rec.r);

  Sequence s;
  ASSERT_TRUE(VekSequence::fromVASE(&s, rec.r, VekSequence::All));
  EXPECT_EQ(lettersOf(s), letters);
  EXPECT_EQ(s.alphabet, &AlphabetAmino::a());
  EXPECT_EQ(str(s.text(Sequence::TextName)), "p1");
  EXPECT_EQ(str(s.text(Sequence::TextDescription)), "a small protein");
  // The seven records make five sites: the two BINDING records are one run and so are the two
  // SECSTRUC records.
  ASSERT_EQ(s.sites.size(), 5);
  // Structure and accessibility come from ss and ac, their records add
  // only texts, colour and number.
  const ASite* ss = s.sites[s.findSiteByType(ASite::SStruct)];
  EXPECT_EQ(rangeOf(ss), "3:6,10:12");
  EXPECT_EQ(str(ss->text(ASite::TextDescription)), "from dssp");
  // Record numbers count from 1 and site numbers from 0, so the record's 2 reads as 1. In the same
  // way the 5 of the BINDING record reads as 4 below, and writing adds the one again.
  EXPECT_EQ(ss->number, 1);
  EXPECT_EQ(str(s.getSStructureString()), "__HHHH___EEE__________");
  const ASite* b = s.sites[s.findSiteByCategory(KivString("BINDING"))];
  EXPECT_EQ(b->type, ASite::Plain);
  EXPECT_EQ(rangeOf(b), "4:6,9:10");
  EXPECT_EQ(str(b->text(ASite::TextName)), "catalytic");
  EXPECT_EQ(str(b->text(ASite::TextDescription)), "binds Zn");
  EXPECT_EQ(b->number, 4);
  EXPECT_EQ(s.sites[s.findSiteByType(ASite::Comment)]->type, ASite::Comment);
  const ASite* d = s.sites[s.findSiteByCategory(KivString("DOMAIN"))];
  EXPECT_TRUE(d->isRightOpen());

  HeapRecord back(VekSequence::asVASE(&s, false, VekSequence::All));
  ASSERT_NE(back.r, nullptr);
  EXPECT_STREQ(back.r->se, letters);
  EXPECT_EQ(back.r->length, 22);
  EXPECT_STREQ(back.r->name, "p1");
  EXPECT_STREQ(back.r->de, "a small protein");
  ASSERT_NE(back.r->seex, nullptr);
  EXPECT_EQ(back.r->seex->reso, 0);
  EXPECT_STREQ(back.r->seex->ss, x->ss);
  EXPECT_STREQ(back.r->seex->ac, x->ac);
  // Equality of the whole list shows that the name mark was joined back into the description, the
  // numbers were raised again, and the continuation and open marks were set anew.
  EXPECT_EQ(recordsOf(back.r), before);
  nkr = namedBefore;
}

// Reading must work from the default without attaching an extension to the record, hence the null
// check after fromVASE. Saving a structure then has to create one: _HHH__ gives a SECSTRUC record
// over residues 2 to 4, while the letters stay untouched.
TEST_F(VekSequenceTest, SharedDefaultExtensionHasNoStructureUntilOneIsSaved) {
  HeapRecord rec("p2", "ACDEFG");
  Sequence s;
  ASSERT_TRUE(VekSequence::fromVASE(&s, rec.r, VekSequence::All));
  EXPECT_EQ(s.sites.size(), 0);
  EXPECT_EQ(s.alphabet, &AlphabetAmino::a());
  EXPECT_EQ(rec.r->seex, nullptr);

  ASSERT_TRUE(s.setSStructureString(KivString("_HHH__")));
  ASSERT_TRUE(VekSequence::saveToVASE(&s, rec.r, false, VekSequence::SitesOnly));
  ASSERT_NE(rec.r->seex, nullptr);
  EXPECT_EQ(rec.r->seex->reso, 0);  // the default's type
  EXPECT_STREQ(rec.r->seex->ss, "_HHH__");
  EXPECT_STREQ(rec.r->se, "ACDEFG");
  EXPECT_EQ(recordsOf(rec.r), "SECSTRUC 2-4 [] c0 n0\n");
}

// The extension exists but its ss is null. The range 2-4 of the record alone does not make a
// structure site, so nothing is read and the call still succeeds.
TEST_F(VekSequenceTest, StructureRecordWithoutStructureTextIsSkipped) {
  HeapRecord rec("p3", "ACDEFG");
  rec.site("SECSTRUC", "lonely", {2, 4});
  Sequence s;
  ASSERT_TRUE(VekSequence::fromVASE(&s, rec.r, VekSequence::All));
  EXPECT_EQ(s.sites.size(), 0);
}

TEST_F(VekSequenceTest, ResidueTypeOfTheExtensionSelectsTheAlphabet) {
  // The last case is the lossy one: 3 selects the generic alphabet, which is saved as 13.
  const struct {
    int reso;
    const Alphabet* alphabet;
    int savedReso;
  } cases[] = {{0, &AlphabetAmino::a(), 0}, {2, &AlphabetNucl::a(), 2}, {13, &AlphabetU26::a(), 13},
               {3, &AlphabetU26::a(), 13}};
  for (const auto& c : cases) {
    HeapRecord rec("n", "ACGT");
    rec.x()->reso = c.reso;
    Sequence s;
    ASSERT_TRUE(VekSequence::fromVASE(&s, rec.r, VekSequence::Residues));
    EXPECT_EQ(s.alphabet, c.alphabet) << c.reso;
    HeapRecord back(VekSequence::asVASE(&s, false, VekSequence::All));
    ASSERT_NE(back.r, nullptr);
    EXPECT_EQ(back.r->seex->reso, c.savedReso) << c.reso;
  }
}

// Only the first mark splits, so "a:: b:: c" gives the name "a" and the description "b:: c". A
// leading mark gives an empty name, which differs from the null name left when there is no mark at
// all.
TEST_F(VekSequenceTest, SiteDescriptionsSplitAtTheNameMark) {
  const struct {
    const char* de;
    const char* name;  // null: left untouched
    const char* description;
  } cases[] = {
      {"catalytic:: binds Zn", "catalytic", "binds Zn"},
      {"binds Zn", nullptr, "binds Zn"},
      {":: only text", "", "only text"},
      {"a:: b:: c", "a", "b:: c"},
      {"", nullptr, ""},
  };
  for (const auto& c : cases) {
    // The record lives on the stack and its description is a string literal, so
    // copySiteInformation must neither change nor free it.
    S_SWFT record{};
    record.de = const_cast<char*>(c.de);
    record.number = 3;
    ASite site;
    ASSERT_TRUE(VekSequence::copySiteInformation(&site, &record));
    if (c.name) EXPECT_EQ(str(site.text(ASite::TextName)), c.name) << c.de;
    else EXPECT_TRUE(site.text(ASite::TextName).isNull()) << c.de;
    EXPECT_EQ(str(site.text(ASite::TextDescription)), c.description) << c.de;
    EXPECT_EQ(site.number, 2);
    // The record's colour index is 0 here, and the site still receives exactly one colour entry.
    ASSERT_EQ(site.colors.size(), 1);
    EXPECT_EQ(site.colors[0].rgba(), 0x010101u);
  }
}

// Eleven residues have the site positions 0 to 10. The range 3..7 becomes 4-8, and 10..12 is cut
// to position 10 and becomes 11-11. The number 6 is written as 7 on the first record of the run;
// the following one carries 0.
TEST_F(VekSequenceTest, SiteRangesAreClippedToTheRecord) {
  HeapRecord rec("p4", "ACDEFGHIKLM");  // 11 residues
  ASite* site = new ASite();
  site->texts.resizeSetAt(ASite::TextKey, KivString("BINDING"));
  site->texts.resizeSetAt(ASite::TextName, KivString("zinc"));
  site->texts.resizeSetAt(ASite::TextDescription, KivString("ligand"));
  site->addSwissSiteRange(3, 7, false, false);
  site->addSwissSiteRange(10, 12, false, false);
  site->number = 6;
  // A new site starts with reference count 0. The holder takes a reference, so the site lasts
  // through the call and is released when the test ends.
  URefPointer<ASite> hold(site);
  ASSERT_TRUE(VekSequence::addSiteToVASE(site, rec.r, false));
  EXPECT_EQ(recordsOf(rec.r), "BINDING 4-8 + [zinc:: ligand] c0 n7\nBINDING 11-11 [zinc:: ligand] c0 n0\n");

  // Nothing within the sequence: no record.
  ASite* outside = new ASite();
  outside->addSwissSiteRange(20, 25, false, false);
  URefPointer<ASite> hold2(outside);
  // Having nothing to add counts as success: the range starts beyond the last position, 10, and
  // the list stays as it was.
  ASSERT_TRUE(VekSequence::addSiteToVASE(outside, rec.r, false));
  EXPECT_EQ(recordsOf(rec.r), "BINDING 4-8 + [zinc:: ligand] c0 n7\nBINDING 11-11 [zinc:: ligand] c0 n0\n");
}

TEST_F(VekSequenceTest, OpenEndsAndPointSitesFromRecords) {
  HeapRecord rec("p5", "ACDEFGHIKLMNPQ");  // 14
  S_SWFT* open = rec.site("REGION", "open", {1, 4, 10, 12});
  open->flags |= SITE_OPEN_START;
  // The second range ends at 12, but its open end makes it reach the end of the sequence, so it is
  // written back as 10-14.
  open->next->flags |= SITE_OPEN_END;
  S_SWFT* points = rec.site("METAL", "three", {2, 5});
  // One record can hold up to three single positions here: from, to and pos3. Setting the point
  // count to 3 makes 2, 5 and 9 separate points instead of the range 2:5.
  points->pos3 = 9;
  setSitePoints(points, 3);
  rec.site("COMMENT", "remark", {6, 7});
  Sequence s;
  ASSERT_TRUE(VekSequence::fromVASE(&s, rec.r, VekSequence::All));
  ASSERT_EQ(s.sites.size(), 3);
  const ASite* a = s.sites[0];
  EXPECT_TRUE(a->isLeftOpen());
  EXPECT_TRUE(a->isRightOpen());
  EXPECT_EQ(str(a->text(ASite::TextKey)), "REGION");
  EXPECT_EQ(rangeOf(s.sites[1]), "2,5,9");
  EXPECT_EQ(s.sites[2]->type, ASite::Comment);
  EXPECT_EQ(rangeOf(s.sites[2]), "6:7");

  HeapRecord back(VekSequence::asVASE(&s, false, VekSequence::All));
  ASSERT_NE(back.r, nullptr);
  // Point sites do not return to their compact form: the single METAL record comes back as a run
  // of three one-residue records, the first two marked as continued.
  EXPECT_EQ(recordsOf(back.r),
            "REGION 1-4 < + [open] c0 n0\nREGION 10-14 > [open] c0 n0\n"
            "METAL 2-2 + [three] c0 n0\nMETAL 5-5 + [three] c0 n0\nMETAL 9-9 [three] c0 n0\n"
            "COMMENT 6-7 [remark] c0 n0\n");
}

TEST_F(VekSequenceTest, RecordsWithoutLettersOrTargetFail) {
  HeapRecord rec("p6", "ACD");
  // The letters are freed and set to null so that the destructor does not free them twice. Reading
  // everything then fails, while reading the texts alone succeeds, because it needs no letters.
  std::free(rec.r->se);
  rec.r->se = nullptr;
  Sequence s;
  EXPECT_FALSE(VekSequence::fromVASE(&s, rec.r, VekSequence::All));
  EXPECT_FALSE(VekSequence::fromVASE(nullptr, rec.r, VekSequence::All));
  EXPECT_TRUE(VekSequence::fromVASE(&s, rec.r, VekSequence::Texts));
  EXPECT_EQ(str(s.text(Sequence::TextName)), "p6");
  EXPECT_FALSE(VekSequence::saveToVASE(nullptr, rec.r, false, VekSequence::All));
  EXPECT_EQ(VekSequence::asVASE(nullptr, false, VekSequence::All), nullptr);
}

TEST_F(VekSequenceTest, ScratchRecordKeepsEverythingInScratch) {
  // The letters are kept as given even though the alphabet is the nucleotide one; what the
  // alphabet decides is the residue type, 2, in the saved extension.
  Sequence s = testsequence::sequenceOf("MKVLA", &AlphabetNucl::a());
  s.texts.resizeSetAt(Sequence::TextName, KivString(std::string(200, 'n').c_str()));
  s.texts.resizeSetAt(Sequence::TextDescription, KivString("temp"));
  ASSERT_TRUE(s.setSStructureString(KivString("HH___")));
  // The result is not wrapped in a HeapRecord, since scratch memory must not be released with
  // free. The check below therefore covers each pointer the record leads to, down to the
  // description of its structure site.
  S_VASE* r = VekSequence::asVASE(&s, true, VekSequence::All);
  ASSERT_NE(r, nullptr);
  EXPECT_TRUE(isbfcm(r) && isbfcm(r->se) && isbfcm(r->de) && isbfcm(r->seex) && isbfcm(r->seex->ss) &&
              isbfcm(r->seex->sites) && isbfcm(r->seex->sites->de));
  EXPECT_STREQ(r->se, "MKVLA");
  EXPECT_EQ(std::strlen(r->name), 126u);  // the name is cut to 126 characters
  EXPECT_STREQ(r->de, "temp");
  EXPECT_EQ(r->seex->reso, 2);
  EXPECT_STREQ(r->seex->ss, "HH___");
}

// The old structure and sites refer to positions in the replaced letters, so saving new residues
// drops them, even where a range such as 2-3 would still fit the four new ones. Contrast the
// SitesOnly save, which keeps the letters.
TEST_F(VekSequenceTest, ResiduesReplaceTheExtensionAndItsSites) {
  HeapRecord rec("p7", "ACDEFGHI");
  rec.x()->ss = heapCopy("HHHHHHHH");
  rec.site("BINDING", "old", {2, 3});
  Sequence s = testsequence::sequenceOf("KLMN", &AlphabetAmino::a());
  ASSERT_TRUE(VekSequence::saveToVASE(&s, rec.r, false, VekSequence::All));
  EXPECT_STREQ(rec.r->se, "KLMN");
  EXPECT_EQ(rec.r->length, 4);
  ASSERT_NE(rec.r->seex, nullptr);
  EXPECT_EQ(rec.r->seex->ss, nullptr);
  EXPECT_EQ(recordsOf(rec.r), "");
}

TEST(VekSequenceArrays, AlphabetAndLengthOfItems) {
  Sequence a1 = testsequence::sequenceOf("ACD", &AlphabetAmino::a());
  Sequence a2 = testsequence::sequenceOf("ACDEFG", &AlphabetAmino::a());
  Sequence n1 = testsequence::sequenceOf("ACGT", &AlphabetNucl::a());
  // The array only points into the vector, so the vector must outlive it and must not grow while
  // it is used.
  auto array = [](std::vector<void*>& items) {
    S_VAPTAY p{};
    p.pt = items.data();
    p.size = static_cast<int>(items.size());
    return p;
  };
  // Set to true before the call so that the check proves the call clears it. A null array yields
  // no alphabet, whereas the empty array below yields the amino one; neither counts as having one
  // common alphabet.
  bool same = true;
  EXPECT_EQ(VekSequence::alphabet(nullptr, &same), nullptr);
  EXPECT_FALSE(same);
  EXPECT_EQ(VekSequence::maxLength(nullptr), 0);
  std::vector<void*> none;
  S_VAPTAY empty = array(none);
  same = true;
  EXPECT_EQ(VekSequence::alphabet(&empty, &same), &AlphabetAmino::a());
  EXPECT_FALSE(same);
  EXPECT_EQ(VekSequence::maxLength(&empty), 0);
  std::vector<void*> amino = {&a1, &a2};
  S_VAPTAY allAmino = array(amino);
  EXPECT_EQ(VekSequence::alphabet(&allAmino, &same), &AlphabetAmino::a());
  EXPECT_TRUE(same);
  EXPECT_EQ(VekSequence::maxLength(&allAmino), 6);
  std::vector<void*> mixed = {&a1, &n1, nullptr};
  S_VAPTAY mixedArray = array(mixed);
  // The first item decides the alphabet, and the differing second one clears the flag. The null
  // item adds nothing to the maximum length, which is the 4 of ACGT.
  EXPECT_EQ(VekSequence::alphabet(&mixedArray, &same), &AlphabetAmino::a());
  EXPECT_FALSE(same);
  EXPECT_EQ(VekSequence::maxLength(&mixedArray), 4);
  // A null first item counts as a default (generic) sequence.
  std::vector<void*> nullFirst = {nullptr, &a1};
  S_VAPTAY nullFirstArray = array(nullFirst);
  EXPECT_EQ(VekSequence::alphabet(&nullFirstArray, &same), &AlphabetU26::a());
  EXPECT_FALSE(same);
}

// The sequence of 1ubi's chain, and the residues a damaged backbone
// leaves out.
class ProteinSequenceTest : public buildfixture::BuildScriptTest {
public:
  // The selection bit these tests pass to fromSLAT. The neighbouring bit, 1u << 21, is never set
  // by markAll and serves as the empty selection.
  static constexpr unsigned int kSlot = 1u << 20;
  void markAll() {
    for (S_OB* ob = sh->firstObject; ob; ob = ob->next) {
      ob->selMask |= kSlot;
      for (S_ML* ml = ob->firstMol; ml; ml = ml->next) ml->selMask |= kSlot;
    }
  }
  // Residue number n of the first molecule, and its atom named name.
  S_RE* residue(int n) {
    for (S_RE* re = sh->firstObject->firstMol->firstRes; re; re = re->next)
      if (re->number == n) return re;
    return nullptr;
  }
  S_AT* atom(S_RE* re, const char* name) {
    // The test on a->re ends the walk at the residue's last atom, because the atom chain may run
    // on into the next residue.
    for (S_AT* a = re->firstAtom; a && a->re == re; a = a->next)
      if (std::strcmp(a->name, name) == 0) return a;
    return nullptr;
  }
  // Reading the warnings also empties both streams, so a call whose result is ignored discards
  // earlier output.
  std::string warnings() { return testshell::drain(out) + testshell::drain(err); }
};

const char kUbiquitin[] = "MQIFVKTLTGKTITLEVEPSDTIENVKAKIQDKEGIPPDQQRLIFAGKQLEDGRTLSDYNIQKESTLHLVLRLRGG";

TEST_F(ProteinSequenceTest, ResiduesOfUbiquitinWithAccessibilities) {
  readUbiquitin();
  // A fatal failure inside readUbiquitin leaves only that helper, so the test has to stop itself
  // before it follows pointers of a molecule that may not be there.
  if (HasFatalFailure()) return;
  markAll();
  setLogical("l_warn", 1);
  // Residue 2 has half its type's reference area; residue 3 no area.
  S_RE* two = residue(2);
  ASSERT_TRUE(two && two->rety);
  // The reference area belongs to the residue type, which other residues share, so it is put back
  // right after the sequence is read and before any check can end the test.
  float savedReference = two->rety->referenceArea;
  two->rety->referenceArea = 180;
  two->area = 90;
  residue(3)->area = -1;
  Sequence s;
  ASSERT_TRUE(VekSequence::fromSLAT(&s, kSlot));
  two->rety->referenceArea = savedReference;
  EXPECT_EQ(lettersOf(s), kUbiquitin);
  EXPECT_EQ(s.alphabet, &AlphabetAmino::a());
  ASSERT_EQ(s.sites.size(), 1);
  const ASite_Surface* surface = static_cast<const ASite_Surface*>(s.sites[0].get());
  EXPECT_EQ(surface->type, ASite::Surface);
  ASSERT_EQ(surface->values.size(), 76);
  // Values are indexed from 0, so index 1 is residue 2, whose ratio 90 / 180 = 0.5 gives 125.
  // Index 2 is residue 3, where the negative area gives 250.
  EXPECT_EQ(surface->values[1], 125);
  EXPECT_EQ(surface->values[2], 250);
  EXPECT_EQ(warnings(), "");
  // No molecule in the slots: an empty sequence.
  Sequence none;
  // An empty selection is not an error: the call succeeds with length 0. Only the missing target
  // below makes it fail.
  ASSERT_TRUE(VekSequence::fromSLAT(&none, 1u << 21));
  EXPECT_EQ(none.length(), 0);
  EXPECT_FALSE(VekSequence::fromSLAT(nullptr, kSlot));
}

TEST_F(ProteinSequenceTest, DamagedBackboneResiduesAreLeftOutWithWarnings) {
  struct Case {
    const char* what;
    // A plain function pointer, so the lambdas capture nothing and receive the fixture as their
    // argument to reach its atoms.
    void (*damage)(ProteinSequenceTest* t);
    const char* letters;  // the first 12 residues read
    int length;
    const char* warning;
  } cases[] = {
      {"N of residue 3 2.5 A from C of residue 2",
       [](ProteinSequenceTest* t) {
         S_AT* c = t->atom(t->residue(2), "c");
         S_AT* n = t->atom(t->residue(3), "n");
         // Along the bond direction, out to 2.5 A.
         double dx = n->x - c->x, dy = n->y - c->y, dz = n->z - c->z, d = std::sqrt(dx * dx + dy * dy + dz * dz);
         // The factor that stretches the C to N distance d to 2.5. Each atom moves by (shift - 1)
         // times the bond vector: with d = 1.25 the factor is 2 and the residue moves by 1.25.
         // Moving it as a whole keeps its inner geometry, so the break is what gets reported.
         double shift = 2.5 / d;
         for (S_AT* a = t->residue(3)->firstAtom; a && a->re == t->residue(3); a = a->next)
           a->x += dx * (shift - 1), a->y += dy * (shift - 1), a->z += dz * (shift - 1);
       },
       "MQFVKTLTGKTI", 75, " Warning> [342] chain break between "},
      {"residue 3 without its O",
       [](ProteinSequenceTest* t) { std::strcpy(t->atom(t->residue(3), "o")->name, "oz"); }, "MQFVKTLTGKTI", 75,
       " Warning> [340] incomplete residue "},
      {"O of residue 3 far from its C",
       [](ProteinSequenceTest* t) { t->atom(t->residue(3), "o")->x += 5; }, "MQFVKTLTGKTI", 75,
       " Warning> [343] distorted residue "},
      {"residue 3 on the C of residue 2",
       [](ProteinSequenceTest* t) {
         S_AT* c2 = t->atom(t->residue(2), "c");
         S_AT* c3 = t->atom(t->residue(3), "c");
         c3->x = c2->x, c3->y = c2->y, c3->z = c2->z;
       },
       // Residue 4 then follows residue 2 across a break.
       "MQVKTLTGKTIT", 74, " Warning> [341] skipping "},
  };
  for (const Case& c : cases) {
    while (sh->firstObject) dtObject(sh->firstObject, KF_simple);
    // Each case starts from a freshly read molecule, because the damage changes coordinates or
    // atom names in place.
    readUbiquitin();
    if (HasFatalFailure()) return;
    markAll();
    c.damage(this);
    // Discards what reading and marking printed, so that the text examined below comes from
    // fromSLAT.
    warnings();
    setLogical("l_warn", 1);
    Sequence s;
    ASSERT_TRUE(VekSequence::fromSLAT(&s, kSlot)) << c.what;
    EXPECT_EQ(lettersOf(s).substr(0, 12), c.letters) << c.what;
    EXPECT_EQ(s.length(), c.length) << c.what;
    std::string w = warnings();
    EXPECT_NE(w.find(c.warning), std::string::npos) << c.what << ": " << w;
    // The same damaged chain is read again with warnings off, which must silence the messages
    // while the call still succeeds.
    setLogical("l_warn", 0);
    Sequence quiet;
    ASSERT_TRUE(VekSequence::fromSLAT(&quiet, kSlot));
    EXPECT_EQ(warnings(), "") << c.what;
  }
}

}  // namespace vksequence_test
