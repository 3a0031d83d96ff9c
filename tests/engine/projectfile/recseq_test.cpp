// Sequence and alignment records: sequences with their extension and
// sites, the shared extension, length 0, files without site lists;
// alignments embedding their members or naming them (fetched from the same
// file's directory), the order of the colour-block values, blocks with bit
// 0 set left out, the position table's forms and its absence at length 1,
// the version gates of old files, and hostile members and positions.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "engine/objects/model/objtree.h"
#include "engine/projectfile/recseq.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/vars/sequence_services.h"
#include "engine/shell/vars/vkvars.h"
#include "engine/util/vkalloc.h"
#include "tests/engine/projectfile/recfixture.h"

namespace recseq_test {

using vkbbuilder::Body;
using vkbbuilder::Project;

// Builds sequences, sites, alignments and colour blocks directly in memory, so that a test can
// choose the fields, write them, delete the variables and compare what the reader builds anew.
class RecSeqTest : public recfixture::RecordTest {
protected:
  S_VASE* seq(const char* name, const char* residues, const char* description = nullptr) {
    S_VASE* s = &sh->vase[variable(name, WD_SEQUENCE)];
    s->se = msncpy(residues, -1);
    // The length leaves out the closing null, so an empty string gives a sequence of length 0.
    s->length = static_cast<int>(std::strlen(residues));
    s->de = description ? msncpy(description, -1) : nullptr;
    return s;
  }
  static S_SWFT* site(const char* key, int first, int last, S_SWFT* next = nullptr) {
    // calloc leaves the fields not set here at zero. The list is built from its tail:
    // site("HELIX", 1, 3, site("STRAND", 4, 5)) gives HELIX first.
    S_SWFT* s = static_cast<S_SWFT*>(std::calloc(1, sizeof(S_SWFT)));
    std::strcpy(s->key, key);
    s->de = msncpy("a site", -1);
    s->from = first, s->to = last, s->pos3 = 7, s->pos4 = 8;
    s->kind = 'H', s->ftclass = 0x21, setSitePoints(s, 2);
    s->next = next;
    return s;
  }
  // Alignment a of the members with rows of gapped text ('-' a gap).
  S_VAAL* alignment(const char* name, std::vector<S_VASE*> members, std::vector<const char*> rows) {
    S_VAAL* a = &sh->vaal[variable(name, WD_ALIGNMENT)];
    int n = static_cast<int>(members.size());
    // The first row sets the length for the whole table, so the other rows must be at least as
    // long.
    int L = static_cast<int>(std::strlen(rows[0]));
    a->nseq = n;
    a->length = L;
    // One entry more than there are members is allocated, and calloc leaves that last pointer
    // null.
    a->se = static_cast<S_VASE**>(std::calloc(static_cast<size_t>(n) + 1, sizeof(S_VASE*)));
    a->al = reinterpret_cast<int**>(new_mt(n, L, 4));
    for (int k = 0; k < n; k++) {
      a->se[k] = members[static_cast<size_t>(k)];
      int r = 0;
      // A cell holds the index of the residue within its own member, or -1 at a gap, and r
      // advances on residues alone. The row "A-D" becomes 0, -1, 1.
      for (int c = 0; c < L; c++) a->al[k][c] = rows[k][c] == '-' ? -1 : r++;
    }
    return a;
  }
  S_ALKR* block(unsigned flags, int base, const char* t1, S_ALKR* next = nullptr) {
    S_ALKR* b = static_cast<S_ALKR*>(std::calloc(1, sizeof(S_ALKR)));
    b->flags = flags;
    // The values run from base + 1 to base + 11, so a misplaced one shows both its block and its
    // position: f[10] of the block with base 200 is 211.
    for (int k = 0; k < 11; k++) b->f[k] = base + k + 1;
    b->text1 = msncpy(t1, -1);
    b->value = static_cast<short>(base);
    b->next = next;
    return b;
  }
  // Deletes the sequences as a kind and not by name, which also removes members that were created
  // while reading an alignment.
  void clear() { run("delete sequence\n"); }
};

TEST_F(RecSeqTest, SequenceWithTheSharedExtension) {
  seq("s1", "ACDE", "first");
  write({{WD_SEQUENCE, value<S_VASE>("s1", WD_SEQUENCE)}});
  std::string b;
  entry(0, &b);
  Body want;
  // The flags are taken from the live object, since this test is about the layout and not about
  // their value.
  want.i4(value<S_VASE>("s1", WD_SEQUENCE)->flags).i4(4).raw("ACDE").text("first");
  // The sequence was given no extension, yet the record holds one marked present: four absent
  // texts and three zeros, the last being the number of sites.
  want.u1(1).absent().absent().absent().absent().i4(0).i4(0).i4(0);
  EXPECT_EQ(b, want.b);
}

TEST_F(RecSeqTest, SequenceRoundTrip) {
  const struct {
    const char* residues;
    const char* description;
    // The rows without an extension must come back with seex null, although the writer stores an
    // empty one for them. The empty string covers length 0 together with a missing description.
    bool extension;
  } cases[] = {{"MKVLA", "with sites", true}, {"", nullptr, false}, {"W", "plain", false}};
  for (const auto& c : cases) {
    S_VASE* s = seq("sq", c.residues, c.description);
    if (c.extension) {
      s->seex = static_cast<S_SEEX*>(std::calloc(1, sizeof(S_SEEX)));
      s->seex->ss = msncpy("HHE_E", -1);
      s->seex->text2 = msncpy("second", -1);
      s->seex->xref = 3;
      s->seex->reso = 2;
      s->seex->sites = site("HELIX", 1, 3, site("STRAND", 4, 5));
    }
    write({{WD_SEQUENCE, s}});
    clear();
    // Makes sure the variable is really gone, otherwise the checks below could pass on the object
    // that was written.
    ASSERT_EQ(value<S_VASE>("sq", WD_SEQUENCE), nullptr);
    EXPECT_EQ(readAll(), 1) << c.residues;
    s = value<S_VASE>("sq", WD_SEQUENCE);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->length, static_cast<int>(std::strlen(c.residues)));
    EXPECT_STREQ(s->se, c.residues);
    if (c.description) {
      EXPECT_STREQ(s->de, c.description);
    } else {
      EXPECT_EQ(s->de, nullptr);
    }
    EXPECT_EQ(s->seex != nullptr, c.extension);
    if (s->seex) {
      EXPECT_STREQ(s->seex->ss, "HHE_E");
      EXPECT_STREQ(s->seex->text2, "second");
      EXPECT_EQ(s->seex->xref, 3);
      EXPECT_EQ(s->seex->reso, 2);
      const S_SWFT* a = s->seex->sites;
      ASSERT_NE(a, nullptr);
      EXPECT_STREQ(a->key, "HELIX");
      EXPECT_STREQ(a->de, "a site");
      EXPECT_EQ(a->to, 3);
      EXPECT_EQ(a->pos4, 8);
      EXPECT_EQ(a->kind, 'H');
      EXPECT_EQ(a->ftclass, 0x21);
      EXPECT_EQ(sitePoints(a), 2);
      // Two sites are checked in order and the second must end the list, which would show a
      // reversed list or a wrong count.
      ASSERT_NE(a->next, nullptr);
      EXPECT_STREQ(a->next->key, "STRAND");
      EXPECT_EQ(a->next->next, nullptr);
    }
    clear();
  }
}

TEST_F(RecSeqTest, OldSequenceForms) {
  // The byte after the description tells whether an extension follows. In format 14 the extension
  // ends after its two integers. In format 16 a count follows them, here 1, and then the fields of
  // that site.
  const struct {
    const char* what;
    int version;
    Body body;
    bool sites;
  } cases[] = {
      {"no extension", 16, Body().i4(0).i4(2).raw("AC").absent().u1(0), false},
      {"format 14: no site list", 14,
       Body().i4(0).i4(2).raw("AC").absent().u1(1).text("a").absent().absent().absent().i4(0).i4(0), false},
      {"format 16 with sites", 16,
       Body().i4(0).i4(2).raw("AC").absent().u1(1).absent().absent().absent().absent().i4(0).i4(0).i4(1).text("d")
           .i4(1).i4(2).i4(0).i4(0).text("KEY").u1('K').u1(1).u1(0).u1(0).i4(0).u1(0).u1(0),
       true},
  };
  for (const auto& c : cases) {
    Project p;
    p.version = c.version;
    p.add("so", WD_SEQUENCE, c.body);
    put(p);
    EXPECT_EQ(readAll(), 1) << c.what;
    S_VASE* s = value<S_VASE>("so", WD_SEQUENCE);
    ASSERT_NE(s, nullptr);
    EXPECT_STREQ(s->se, "AC");
    // The expression is also false when an extension exists without sites, so the format 14 row
    // checks the missing list and not whether the extension itself was made.
    EXPECT_EQ(s->seex && s->seex->sites, c.sites) << c.what;
    clear();
  }
}

TEST_F(RecSeqTest, AlignmentEmbeddedAndNamed) {
  for (int embed : {1, 0}) {
    S_VASE* a = seq("sa", "ACD");
    S_VASE* b = seq("sb", "AD");
    S_VAAL* al = alignment("al", {a, b}, {"ACD", "A-D"});
    al->m1 = reinterpret_cast<float**>(new_mt(2, 2, 4));
    al->m1[0][1] = 25;
    // Three blocks are chained and the middle one has bit 0 set. Its base of 100 and its own text
    // make it easy to notice if it were written.
    al->colors = block(0, 0, "kept", block(1, 100, "left out", block(0, 200, "also")));
    al->de = msncpy("title", -1);
    al->text3 = msncpy("third", -1);
    al->consensus = msncpy("AxD", -1);
    al->nID = 2;
    al->taborder = 3;
    al->setting = 9;
    // The three field slots cover the possible cases: slot 0 stays empty, slot 1 has a name with
    // three values, and slot 2 has a name without values.
    al->fields = static_cast<S_ALFIELD*>(std::calloc(1, sizeof(S_ALFIELD)));
    al->fields->name[1] = msncpy("hydrophobicity", -1);
    al->fields->values[1] = static_cast<double*>(std::calloc(3, sizeof(double)));
    al->fields->values[1][2] = 0.75;
    al->fields->columns[1] = 3;
    al->fields->name[2] = msncpy("name only", -1);
    std::vector<recfixture::Rec> recs = {{WD_ALIGNMENT, al, embed}};
    // When members are only named, they must be records of the same file. They come after the
    // alignment, so the reader meets their names before their records and has to look them up.
    if (!embed) recs.push_back({WD_SEQUENCE, a}), recs.push_back({WD_SEQUENCE, b});
    write(recs);
    std::string bytes;
    S_VKDIRENTRY e = entry(0, &bytes);
    EXPECT_EQ(e.flags & 0xc0, 0xc0);
    // The bit is expected on the live alignment once it has been written, and further down it must
    // be clear on the one that was read.
    EXPECT_EQ(al->flags & 0x2000000, 0x2000000u);
    // Two blocks, each F1-F4, F8-F10, F5-F7, F11.
    Body blocks;
    // The count is 2, not 3, because it covers only the blocks that are stored.
    blocks.i4(2);
    for (int base : {0, 200})
      for (int k : {1, 2, 3, 4, 8, 9, 10, 5, 6, 7, 11}) blocks.i4(base + k);
    EXPECT_NE(bytes.find(blocks.b), std::string::npos) << embed;
    EXPECT_EQ(bytes.find("left out"), std::string::npos);
    // The alignment is deleted before the sequences because its se array points at them.
    run("delete alignment al\n");
    clear();
    // Embedded members do not count as records, so the result is 1. With named members the file
    // has three records, and fetching two of them early must neither hide them from the count nor
    // count them twice.
    EXPECT_EQ(readAll(), embed ? 1 : 3) << embed;
    al = value<S_VAAL>("al", WD_ALIGNMENT);
    ASSERT_NE(al, nullptr);
    ASSERT_EQ(al->nseq, 2);
    EXPECT_EQ(al->length, 3);
    // Pointers are compared, not contents: the members have to be the sequence variables
    // themselves and not private copies.
    EXPECT_EQ(al->se[0], value<S_VASE>("sa", WD_SEQUENCE));
    EXPECT_EQ(al->se[1], value<S_VASE>("sb", WD_SEQUENCE));
    EXPECT_STREQ(al->se[1]->se, "AD");
    EXPECT_EQ(al->al[1][1], -1);
    EXPECT_EQ(al->al[1][2], 1);
    ASSERT_NE(al->m1, nullptr);
    EXPECT_EQ(al->m1[0][1], 25);
    ASSERT_NE(al->colors, nullptr);
    // The fifth value in the file is 8, so a reader taking the values in plain order would put 8
    // in f[4] and 5 in f[7].
    EXPECT_EQ(al->colors->f[4], 5);
    EXPECT_EQ(al->colors->f[7], 8);
    EXPECT_EQ(al->colors->flags, 0u);
    EXPECT_STREQ(al->colors->text1, "kept");
    ASSERT_NE(al->colors->next, nullptr);
    EXPECT_EQ(al->colors->next->f[10], 211);
    EXPECT_EQ(al->colors->next->value, 200);
    EXPECT_EQ(al->colors->next->next, nullptr);
    EXPECT_STREQ(al->de, "title");
    EXPECT_EQ(al->text1, nullptr);
    EXPECT_STREQ(al->text3, "third");
    EXPECT_STREQ(al->consensus, "AxD");
    EXPECT_EQ(al->nID, 2);
    EXPECT_EQ(al->taborder, 3);
    EXPECT_EQ(al->setting, 9);
    EXPECT_EQ(al->flags & 0x2000000, 0u);
    ASSERT_NE(al->fields, nullptr);
    EXPECT_EQ(al->fields->name[0], nullptr);
    EXPECT_EQ(al->fields->values[0], nullptr);
    EXPECT_STREQ(al->fields->name[1], "hydrophobicity");
    ASSERT_NE(al->fields->values[1], nullptr);
    EXPECT_EQ(al->fields->values[1][2], 0.75);
    EXPECT_EQ(al->fields->columns[1], 3);
    EXPECT_STREQ(al->fields->name[2], "name only");
    EXPECT_EQ(al->fields->values[2], nullptr);
    run("delete alignment al\n");
    clear();
  }
}

TEST_F(RecSeqTest, PositionTableForms) {
  // Embedded members; files before format 16 name them in 31 bytes.
  auto members = [](Body& b, int n, bool fixedNames = false) {
    const char* names[] = {"pa", "pb"};
    for (int k = 0; k < n; k++) {
      // The byte 1 says that the member is embedded; its kind, its name and an ordinary sequence
      // body follow. In the fixed form, two letters and 29 zeros make the 31 bytes.
      b.u1(1).i4(23);
      if (fixedNames) b.raw(std::string(names[k]) + std::string(29, '\0'));
      else b.text(names[k]);
      b.i4(0).i4(2).raw("AC").absent().u1(0);
    }
  };
  Body one;  // length 1 without flag 0x40000: no position table
  one.i4(0).i4(2).i4(1).i4(0);
  members(one, 2);
  // The first byte is 0 where the two bodies below have 1 and then a table.
  one.u1(0).u1(0).f8(0).f8(0).f8(0).i4(0).absent().absent().absent().absent().i4(0).i4(0);
  Body wide;  // format 1: 16-bit values, sign-extended
  wide.i4(0).i4(2).i4(2).i4(0);
  members(wide, 2);
  // After the 1 come the width code 1 and the count 4, which is two members times two columns. The
  // rows are 0, 1 and -1, 0. Without sign extension the gap would be read as 65535.
  wide.u1(1).u1(1).i4(4).i2(0).i2(1).i2(-1).i2(0).u1(0).f8(0).f8(0).f8(0).i4(0).absent().absent().absent().absent().i4(0).i4(0);
  Body v8;  // format 8: the first text, no row marks, no other texts
  v8.i4(0).i4(2).i4(2).i4(0);
  members(v8, 2, true);
  // Width code 2 stands for 32-bit values. The second row is -1, -1, so its last cell is a gap,
  // unlike in the 16-bit body.
  v8.u1(1).u1(2).i4(4).i4(0).i4(1).i4(-1).i4(-1).u1(0).f8(0).f8(0).f8(0).i4(0).text("only");
  const struct {
    const char* what;
    int version;
    Body body;
    int length;
    int last;  // al[1][length - 1]
    const char* text;
  } cases[] = {{"length 1", 16, one, 1, 0, nullptr}, {"16-bit", 16, wide, 2, 0, nullptr}, {"format 8", 8, v8, 2, -1, "only"}};
  for (const auto& c : cases) {
    Project p;
    p.version = c.version;
    p.add("pal", WD_ALIGNMENT, c.body);
    put(p);
    EXPECT_EQ(readAll(), 1) << c.what;
    S_VAAL* al = value<S_VAAL>("pal", WD_ALIGNMENT);
    ASSERT_NE(al, nullptr) << c.what;
    EXPECT_EQ(al->length, c.length) << c.what;
    if (c.length > 1) {
      ASSERT_NE(al->al, nullptr);
      EXPECT_EQ(al->al[1][0], -1) << c.what;
      EXPECT_EQ(al->al[1][c.length - 1], c.last) << c.what;
    } else {
      // With a length of 1 the table pointer stays null, so code using an alignment must not
      // assume that al is there.
      EXPECT_EQ(al->al, nullptr);
    }
    if (c.text) {
      // The single text of format 8 goes to de, the field that holds the title in the current
      // form.
      EXPECT_STREQ(al->de, c.text);
    }
    run("delete alignment pal\n");
    clear();
  }
}

TEST_F(RecSeqTest, HostileAlignments) {
  auto head = [](int n, int L) { return Body().i4(0).i4(n).i4(L).i4(0); };
  auto embedded = [](const char* name) { return Body().u1(1).i4(23).text(name).i4(0).i4(2).raw("AC").absent().u1(0); };
  // Creates an integer variable, so that the first row names something that exists but is not a
  // sequence.
  run("ha_int = 5\n");
  // absurd marks the rows where a member cannot be found or has the wrong kind, which is reported
  // as an error of its own. A member here has two residues, so the valid positions are 0, 1 and -1
  // for a gap; the rows try 2 and -2. One member with two columns needs two positions, and one row
  // announces just one.
  const struct {
    const char* what;
    Body body;
    bool absurd;
    bool memberStays;
  } cases[] = {
      {"a name of another kind", head(1, 2).u1(0).text("ha_int"), true, false},
      {"a name the directory lacks", head(1, 2).u1(0).text("nowhere"), true, false},
      {"a nested record of another kind", head(1, 2).u1(1).i4(17).text("ha.x").i4(0).i4(0), true, false},
      {"members past the end", head(0x7fffffff, 2).raw(embedded("hm").b), false, false},
      {"a position past the member",
       head(1, 2).raw(embedded("hm").b).u1(1).u1(2).i4(2).i4(0).i4(2), false, true},
      {"a position below -1", head(1, 2).raw(embedded("hm").b).u1(1).u1(2).i4(2).i4(0).i4(-2), false, true},
      {"a position count that disagrees", head(1, 2).raw(embedded("hm").b).u1(1).u1(2).i4(1).i4(0), false, true},
      {"blocks past the end",
       head(1, 2).raw(embedded("hm").b).u1(1).u1(2).i4(2).i4(0).i4(1).u1(0).f8(0).f8(0).f8(0).i4(0x7fffffff), false,
       true},
  };
  setLogical("l_warn", 0);
  for (const auto& c : cases) {
    Project p;
    p.add("ha", WD_ALIGNMENT, c.body, 0xc0);
    put(p);
    std::string errors = testshell::errorsOf([&] { EXPECT_EQ(readAll(), 0) << c.what; });
    EXPECT_EQ(errors.find("vek-absurd in readBinary alignment") != std::string::npos, c.absurd) << c.what << errors;
    EXPECT_EQ(value<S_VAAL>("ha", WD_ALIGNMENT), nullptr) << c.what;
    // Members read before the failure stay.
    EXPECT_EQ(value<S_VASE>("hm", WD_SEQUENCE) != nullptr, c.memberStays) << c.what;
    // Without this, a member left by one row would satisfy or spoil the check of the next.
    clear();
  }
}

TEST_F(RecSeqTest, HostileSequences) {
  // Lengths and counts are tried above what the body holds and below zero, at each level:
  // residues, description, site list and site extension. The value 0x40 is the lowest bit above
  // the six allowed in the flag byte. The last row announces 1000 bytes of extension with two
  // bytes left.
  const struct {
    const char* what;
    Body body;
  } cases[] = {
      {"length past the end", Body().i4(0).i4(0x7fffffff).raw("AC")},
      {"negative length", Body().i4(0).i4(-1)},
      {"description past the end", Body().i4(0).i4(1).raw("A").i4(90).raw("x")},
      {"sites past the end",
       Body().i4(0).i4(1).raw("A").absent().u1(1).absent().absent().absent().absent().i4(0).i4(0).i4(0x7fffffff)},
      {"a site flag byte beyond its six bits",
       Body().i4(0).i4(1).raw("A").absent().u1(1).absent().absent().absent().absent().i4(0).i4(0).i4(1).absent()
           .i4(0).i4(0).i4(0).i4(0).text("K").u1('K').u1(0).u1(0x40).u1(0).i4(0).u1(0).u1(0)},
      {"a site extension past the end",
       Body().i4(0).i4(1).raw("A").absent().u1(1).absent().absent().absent().absent().i4(0).i4(0).i4(1).absent()
           .i4(0).i4(0).i4(0).i4(0).text("K").u1('K').u1(0).u1(1).u1(0).i4(1000).u1(0).u1(0)},
  };
  setLogical("l_warn", 0);
  for (const auto& c : cases) {
    Project p;
    p.add("hs", WD_SEQUENCE, c.body);
    put(p);
    EXPECT_EQ(readAll(), 0) << c.what;
    // A sequence is refused whole: even where the residues were valid and only a site is damaged,
    // no variable may remain.
    EXPECT_EQ(value<S_VASE>("hs", WD_SEQUENCE), nullptr) << c.what;
  }
}

}  // namespace recseq_test
