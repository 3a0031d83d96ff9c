// Tests of the binary forms: the golden bytes of a sequence record and of a
// site record with their round trips, null and empty sequences, the text
// list forced to three entries, sized records read within their size,
// short site records, every proper prefix of a record with sites of every
// kind, and records from outside that must be refused.
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "base/io/ubinstream.h"
#include "base/values/kivstring.h"
#include "engine/sequence/align/alphabet.h"
#include "engine/sequence/align/asite.h"
#include "engine/sequence/align/residuesites.h"
#include "engine/sequence/align/sequence.h"
#include "tests/base/values/testbytes.h"
#include "tests/engine/sequence/align/allocwatch.h"
#include "tests/engine/sequence/align/testsequence.h"

namespace sequence_binary_test {

using testbytes::bytesOfHex;
using testbytes::hexOf;
using testsequence::lettersOf;
using testsequence::sequenceOf;
using testsequence::str;

// Other tests patch this record by byte offset, so a change of its layout has to be carried over
// to the offsets 4 and 11 in SizedRecordsAreReadWithinTheirSize.
const char kExample[] = "01 00 00 00 0D 00 00 00 00 00 00 00 83 00 02 03 01 81 82 50 31 00 00 00 00";
const char kSiteExample[] =
    "00 02 18 00 00 00 00 00 00 00 84 F9 F9 F9 F9 82 04 00 00 00 09 00 00 00 02 F9 00 00 00 00 FF FF "
    "FF FF";

// A failed write is reported but does not stop the caller, which then goes on with whatever bytes
// the stream holds.
KivString written(const Sequence& s) {
  OBinStream out;
  EXPECT_TRUE(s.writeBinary(&out));
  return out;
}

KivString written(const ASite& site, int version) {
  OBinStream out;
  EXPECT_TRUE(site.writeBinary(&out, version));
  return out;
}

// Gives only the verdict of the reader. Bytes left after the record go unnoticed here, so tests
// that need full consumption keep their own stream and ask bytesLeft().
bool readsFrom(const KivString& bytes, Sequence& s) {
  IBinStream in(bytes);
  return s.readBinary(&in);
}

// A sequence with sites of all six kinds, colours, tag and number.
Sequence everyKind() {
  // The sites are added in the order of their type numbers, from 0 to ASite::LastType.
  // EveryKindRoundTrips and EveryProperPrefixFails use the kind as the index into sites, so a new
  // kind has to go at its own place.
  Sequence s = sequenceOf("MKVLAGHTRE", &AlphabetAmino::a());
  // Three texts are what the reader makes of any list, so this sequence writes back to identical
  // bytes.
  s.texts = KivStringVector(3);
  s.texts.setAt(0, KivString("P1"));
  s.texts.setAt(1, KivString("kinase"));
  s.texts.setAt(2, KivString("P12345;"));
  ASite* plain = testsequence::siteOver(1, 3);
  plain->colors.append(KivColor(0xFFFF0000u));
  plain->tag = 0xDEADBEEF;
  plain->number = 4;
  plain->texts.setAt(ASite::TextKey, KivString("BINDING"));
  s.addSite(plain);
  ASite_SStruct* st = new ASite_SStruct();
  st->fromSeqLenString("__HH__EEE_", -1);
  s.addSite(st);
  ASite_Surface* surface = new ASite_Surface();
  // The hex escape ends at the exclamation mark because that is no hex digit. A letter from A to F
  // in its place would be swallowed by the escape and shorten the string below the 10 characters
  // announced.
  surface->fromVekAccessibility("!PP\x7f!!PPPP", 10);
  s.addSite(surface);
  ASite* three = new ASite_3D();
  // Ends count from 0 and both belong to the range, so this is the sixth residue alone.
  three->addSwissSiteRange(5, 5, false, false);
  s.addSite(three);
  s.addSite(testsequence::siteOver(0, 9, ASite::Domain));
  s.addSite(new ASite_Comment(KivString("note"), 2, 3));
  return s;
}

TEST(SequenceBinary, ExampleSequenceRecord) {
  // All three codes start as 0, which is A. Only C, code 2, and D, code 3, need setting.
  Sequence s(&AlphabetAmino::a(), NumVector<char>(3, 0));
  s.codes.setAt(1, 2);
  s.codes.setAt(2, 3);
  s.texts.append(KivString("P1"));
  EXPECT_EQ(hexOf(written(s)), kExample);

  // The target starts with other letters, so a reader that left old contents in place would show.
  Sequence back = sequenceOf("WW");
  ASSERT_TRUE(readsFrom(bytesOfHex(kExample), back));
  EXPECT_EQ(back.alphabet, &AlphabetAmino::a());
  EXPECT_EQ(lettersOf(back), "ACD");
  ASSERT_EQ(back.texts.size(), 3);
  EXPECT_EQ(str(back.texts[0]), "P1");
  EXPECT_TRUE(back.texts[1].isNull());
  EXPECT_TRUE(back.texts[2].isNull());
  EXPECT_TRUE(back.sites.isNull());
  // The two added null texts write back as F9 F9.
  EXPECT_EQ(hexOf(written(back)),
            "01 00 00 00 0F 00 00 00 00 00 00 00 83 00 02 03 01 83 82 50 31 F9 F9 00 00 00 00");
}

TEST(SequenceBinary, ExampleSiteRecord) {
  ASite site;
  site.addSwissSiteRange(4, 9, false, false);
  EXPECT_EQ(hexOf(written(site, 0)), kSiteExample);
  // Versions 0 and 2 give the same bytes here, so 0 asks for the full record and not for a layout
  // of its own.
  EXPECT_EQ(hexOf(written(site, 2)), kSiteExample);
  KivString bytes = bytesOfHex(kSiteExample);
  IBinStream in(bytes);
  URefPointer<ASite> back(ASite::createFromBinary(&in));
  ASSERT_TRUE(back);
  EXPECT_EQ(in.bytesLeft(), 0);
  EXPECT_EQ(str(back->toString(1)), "5:10");
  // The site was never given a number, and -1 is how that state comes back.
  EXPECT_EQ(back->number, -1);
  EXPECT_EQ(hexOf(written(*back, 0)), kSiteExample);
}

TEST(SequenceBinary, NullAndEmptySequences) {
  Sequence null;
  EXPECT_EQ(hexOf(written(null)), "00 00 00 00");
  // The target is full on purpose: reading a null sequence must clear its codes, texts and sites.
  Sequence back = everyKind();
  ASSERT_TRUE(readsFrom(written(null), back));
  EXPECT_TRUE(back.codes.isNull());
  EXPECT_TRUE(back.texts.isNull());
  EXPECT_TRUE(back.sites.isNull());

  // Empty is kept apart from null. It writes a version and a body with zero codes, where the null
  // sequence writes four zero bytes and no body, and it comes back with codes that are not null.
  Sequence empty = sequenceOf("");
  EXPECT_EQ(hexOf(written(empty)), "01 00 00 00 07 00 00 00 00 00 00 00 80 00 F9 00 00 00 00");
  ASSERT_TRUE(readsFrom(written(empty), back));
  EXPECT_FALSE(back.codes.isNull());
  EXPECT_EQ(back.length(), 0);
}

TEST(SequenceBinary, TextListsBecomeThreeEntries) {
  for (int n : {0, 1, 5}) {
    Sequence s = sequenceOf("AC");
    s.texts = KivStringVector(n);
    for (int i = 0; i < n; ++i) s.texts.setAt(i, KivString(std::to_string(i).c_str()));
    Sequence back;
    ASSERT_TRUE(readsFrom(written(s), back)) << n;
    ASSERT_EQ(back.texts.size(), 3) << n;
    // With n = 1 the first text survives and the other two are null. With n = 5 the entries 3 and
    // 4 are dropped and none of the first three is null.
    for (int i = 0; i < 3; ++i) EXPECT_EQ(back.texts[i].isNull(), i >= n) << n << " " << i;
  }
  Sequence many = sequenceOf("A");
  // Short counts are packed as 80 plus the count, as in 83 for three codes. For 121 that would
  // give F9, the mark of a null, so the count has to take the four-byte form.
  many.texts = KivStringVector(121, KivString(""));
  // hexOf gives three characters a byte. The 15 bytes skipped are the version (4), the size (8),
  // the code count, the single code and the alphabet, and 11 characters show the four bytes of the
  // text count.
  EXPECT_EQ(hexOf(written(many)).substr(3 * 15, 11), "00 00 00 79");
}

TEST(SequenceBinary, SizedRecordsAreReadWithinTheirSize) {
  // A longer size than the reader uses: the rest of the body is skipped.
  KivString record = bytesOfHex(kExample);
  std::string raw(record.data(), record.length());
  // The size covers three more bytes than the body uses. The 7A appended after them lies outside
  // the record and must be the next byte read.
  raw[4] = 0x0D + 3;
  raw += "\x01\x02\x03\x7A";
  KivString bytes(raw.data(), static_cast<int>(raw.size()));
  IBinStream in(bytes);
  Sequence s;
  ASSERT_TRUE(s.readBinary(&in));
  unsigned char after = 0;
  ASSERT_TRUE(in.read1(after));
  EXPECT_EQ(after, 0x7A);

  struct Case {
    const char* what;
    int at;  // the size byte changed
    int value;
  } cases[] = {
      {"size past the input", 4, 0x0E},
      {"size far past the input", 11, 0x80},
      {"size shorter than the body", 4, 0x0C},
  };
  // The true size is 0D, 13 bytes. 0E asks for one more than there is, 0C cuts the last byte of
  // the body off, and 80 at offset 11 sets the top byte of the eight-byte size.
  for (const Case& c : cases) {
    std::string bad(record.data(), record.length());
    bad[c.at] = static_cast<char>(c.value);
    Sequence t;
    EXPECT_FALSE(readsFrom(KivString(bad.data(), static_cast<int>(bad.size())), t)) << c.what;
  }

  // A site whose size ends before its contents.
  std::string site = testbytes::rawOfHex(kSiteExample);
  // The size follows the kind and version bytes. Lowering it from 18 to 10 leaves 16 bytes for
  // contents that need 24.
  site[2] = 0x10;
  KivString siteBytes(site.data(), static_cast<int>(site.size()));
  IBinStream siteIn(siteBytes);
  EXPECT_EQ(ASite::createFromBinary(&siteIn), nullptr);
}

TEST(SequenceBinary, ShortSiteRecords) {
  ASite site;
  site.addSwissSiteRange(4, 9, false, false);
  site.colors.append(KivColor(0xFF00FF00u));
  site.tag = 9;
  site.number = 2;
  // The short form has no size, colours, tag or number. The three values set above are therefore
  // lost on purpose, and the site read back has null colours, tag 0 and number -1.
  EXPECT_EQ(hexOf(written(site, 1)), "00 01 84 F9 F9 F9 F9 82 04 00 00 00 09 00 00 00 02");
  OBinStream refused;
  // The highest version that can be written is 2, and a request for 3 fails instead of falling
  // back to another layout.
  EXPECT_FALSE(site.writeBinary(&refused, 3));
  KivString bytes = written(site, 1);
  IBinStream in(bytes);
  URefPointer<ASite> back(ASite::createFromBinary(&in));
  ASSERT_TRUE(back);
  EXPECT_TRUE(back->colors.isNull());
  EXPECT_EQ(back->tag, 0u);
  EXPECT_EQ(back->number, -1);
  EXPECT_EQ(str(back->toString(1)), "5:10");

  ASite nullPoints;
  // Null points are written as the null mark F9 in place of a list, and not as an empty list.
  EXPECT_EQ(hexOf(written(nullPoints, 1)), "00 01 84 F9 F9 F9 F9 F9 00");
}

TEST(SequenceBinary, EveryKindRoundTrips) {
  Sequence s = everyKind();
  KivString bytes = written(s);
  Sequence back;
  IBinStream in(bytes);
  ASSERT_TRUE(back.readBinary(&in));
  EXPECT_EQ(in.bytesLeft(), 0);
  EXPECT_EQ(hexOf(written(back)), hexOf(bytes));
  EXPECT_EQ(back.alphabet, &AlphabetAmino::a());
  ASSERT_EQ(back.sites.size(), 6);
  for (int kind = 0; kind <= ASite::LastType; ++kind) EXPECT_EQ(back.sites[kind]->type, kind);
  EXPECT_EQ(str(back.sitesAll()), str(s.sitesAll()));
  EXPECT_EQ(str(back.getSStructureString()), "__HH__EEE_");
  EXPECT_EQ(back.sites[0]->tag, 0xDEADBEEFu);
  EXPECT_EQ(back.sites[0]->number, 4);
  EXPECT_EQ(back.sites[0]->colors[0].rgba(), 0xFFFF0000u);
  // The cast succeeds only if the reader created the class that belongs to the stored kind. A
  // plain ASite carrying the right type number would fail here.
  const ASite_Surface* surface = dynamic_cast<const ASite_Surface*>(back.sites[2].get());
  ASSERT_NE(surface, nullptr);
  EXPECT_EQ(surface->values.size(), 10);
  EXPECT_EQ(surface->values[1], 125);

  // The site list can also be stored by itself, and it is read into a sequence that has no codes
  // to check the positions against.
  OBinStream list;
  ASSERT_TRUE(s.writeBinarySites(&list));
  Sequence sitesOnly;
  IBinStream listIn(list);
  ASSERT_TRUE(sitesOnly.readBinarySites(&listIn));
  EXPECT_EQ(str(sitesOnly.sitesAll()), str(s.sitesAll()));
}

// Well-formed lists that the reader must keep: equal ends, open ends, all.
TEST(SequenceBinary, OpenAndEqualEndedRangesRoundTrip) {
  Sequence s = sequenceOf("ACGTACGTAC");
  for (const char* range : {"5:5", ":3", "7:", "2,4:6,9"}) ASSERT_TRUE(s.setSite(KivString(range), KivString()));
  ASite* all = new ASite();
  // With both ends open the two positions do not show in the result, which prints as [:].
  all->addSwissSiteRange(0, 0, true, true);
  s.addSite(all);
  ASite_SStruct* open = new ASite_SStruct();
  open->addSwissSiteRange(3, 0, false, true);
  // One kind is stored for each segment, and the open range is a single segment.
  open->kinds = NumVector<char>(1, 'H');
  s.addSite(open);
  KivString bytes = written(s);
  Sequence back;
  ASSERT_TRUE(readsFrom(bytes, back));
  EXPECT_EQ(str(back.sitesAll()), "[5:5]\n[:3]\n[7:]\n[2,4:6,9]\n[:]\n[4:]\n");
  // Past the texts, which become three, the bytes are the same.
  EXPECT_EQ(hexOf(written(back)).substr(3 * 28), hexOf(bytes).substr(3 * 25));
}

TEST(SequenceBinary, EveryProperPrefixFails) {
  KivString bytes = written(everyKind());
  // Starts with no bytes at all and stops one short of the full record, which is the only length
  // that may succeed.
  for (int n = 0; n < bytes.length(); ++n) {
    IBinStream in(bytes.data(), n);
    Sequence s;
    EXPECT_FALSE(s.readBinary(&in)) << n << " of " << bytes.length();
  }
  // The short site records of every kind, alone.
  Sequence s = everyKind();
  // A cut sequence record can already be refused by its size. The short site records carry none,
  // so here the reading of each field has to notice the end of the input by itself.
  for (int kind = 0; kind <= ASite::LastType; ++kind) {
    KivString site = written(*s.sites[kind], 1);
    for (int n = 0; n < site.length(); ++n) {
      IBinStream in(site.data(), n);
      EXPECT_EQ(ASite::createFromBinary(&in), nullptr) << kind << " " << n;
    }
  }
}

// Changes to a valid record, each of which the reader must refuse.
TEST(SequenceBinary, RefusedRecords) {
  const std::string head = "01 00 00 00 ";
  // Frames a body with version 1 and its true size, lowest byte first. Because the size is right,
  // a refusal must come from the contents of the body.
  auto sized = [&](const std::string& body) {
    std::string raw = testbytes::rawOfHex(body);
    std::string size(8, '\0');
    for (int i = 0; i < 8; ++i) size[i] = static_cast<char>((raw.size() >> (8 * i)) & 0xFF);
    return testbytes::rawOfHex(head) + size + raw;
  };
  // Site records after codes A C, the generic alphabet and null texts.
  const std::string seq = "82 00 02 00 F9 01 00 00 00 ";
  struct Case {
    const char* what;
    std::string bytes;
  } cases[] = {
      {"sequence version 2", testbytes::rawOfHex("02 00 00 00")},
      {"sequence version -1", testbytes::rawOfHex("FF FF FF FF")},
      {"codes beyond the bytes", sized("84 00 01 00 F9 00 00 00 00")},
      {"packed length FA", sized("FA 00 F9 00 00 00 00")},
      {"packed length FF in the texts", sized("80 00 FF 00 00 00 00")},
      {"negative site count", sized("80 00 F9 FF FF FF FF")},
      {"site count without sites", sized("80 00 F9 FF FF FF 7F")},
      {"site kind 6", sized(seq + "06 01 F9 F9 00")},
      {"site kind 255", sized(seq + "FF 01 F9 F9 00")},
      {"site version 3", sized(seq + "00 03 F9 F9 00")},
      {"points beyond the bytes", sized(seq + "00 01 F9 83 01 00 00 00 00")},
      {"points going down", sized(seq + "00 01 F9 82 05 00 00 00 02 00 00 00 00")},
      {"a point inside a covered span",
       sized(seq + "00 01 F9 83 01 00 00 00 02 00 00 00 03 00 00 00 06")},
      {"a point inside an open start", sized(seq + "00 01 F9 81 04 00 00 00 03")},
      {"colours beyond the bytes",
       sized(seq + "00 02 0C 00 00 00 00 00 00 00 F9 F9 00 90 00 00 00 00 00 00 00 00")},
      {"structure kinds short of the segments",
       sized(seq + "01 01 F9 82 00 00 00 00 01 00 00 00 00 81 48")},
      {"structure kinds past the segments", sized(seq + "01 01 F9 81 00 00 00 00 00 82 48 45")},
      {"structure kinds missing", sized(seq + "01 01 F9 81 00 00 00 00 00 F9")},
      {"accessibility values short", sized(seq + "02 01 F9 82 00 00 00 00 01 00 00 00 02 81 10")},
      {"accessibility values past", sized(seq + "02 01 F9 81 00 00 00 00 00 82 10 10")},
      {"accessibility open to the right", sized(seq + "02 01 F9 81 00 00 00 00 02 81 10")},
  };
  for (const Case& c : cases) {
    // The records contain zero bytes, so the length is passed along instead of being measured as
    // that of a C string.
    KivString bytes(c.bytes.data(), static_cast<int>(c.bytes.size()));
    Sequence s;
    EXPECT_FALSE(readsFrom(bytes, s)) << c.what;
  }
  // The same frame reads when the site is sound.
  Sequence good;
  // Differs from the case with too few structure kinds in one byte, 02 for 00 after the points.
  // The two points then make one segment of two residues, the single kind is enough, and both
  // residues read H.
  std::string sound = sized(seq + "01 01 F9 82 00 00 00 00 01 00 00 00 02 81 48");
  EXPECT_TRUE(readsFrom(KivString(sound.data(), static_cast<int>(sound.size())), good));
  EXPECT_EQ(str(good.getSStructureString()), "HH");
}

// Counts with nothing behind them fail before anything is sized from them.
TEST(SequenceBinary, StoredCountsSizeNothingBeyondTheInput) {
  const char* bodies[] = {
      "80 00 F9 FF FF FF 7F",                    // 2^31-1 sites
      "7F FF FF FF",                             // codes
      "80 00 7F FF FF FF",                       // texts
      "80 00 F9 01 00 00 00 00 01 F9 7F FF FF FF",     // points
      "80 00 F9 01 00 00 00 01 01 F9 80 00 7F FF FF FF",  // structure kinds
  };
  for (const char* body : bodies) {
    std::string raw = testbytes::rawOfHex(body);
    std::string record = testbytes::rawOfHex("01 00 00 00");
    // The size is again the true one, so the reader gets past the frame and meets the huge count
    // itself.
    for (int i = 0; i < 8; ++i) record += static_cast<char>((raw.size() >> (8 * i)) & 0xFF);
    record += raw;
    KivString bytes(record.data(), static_cast<int>(record.size()));
    Sequence s;
    // Reset right before the read, so that building the test record does not count.
    allocwatch::reset();
    EXPECT_FALSE(readsFrom(bytes, s)) << body;
    // Even at one byte an entry, 2^31-1 entries would take about 2 GB, while 4096 leaves room for
    // the small allocations of a normal read.
    EXPECT_LT(allocwatch::largest(), 4096u) << body;
  }
}

TEST(SequenceBinary, UnknownAlphabetByteIsGeneric) {
  Sequence s = sequenceOf("AC", &AlphabetNucl::a());
  KivString bytes = written(s);
  std::string raw(bytes.data(), bytes.length());
  // The alphabet byte follows 12 bytes of version and size, the packed code count and the two
  // codes, which puts it at offset 15.
  raw[15] = 7;
  Sequence back;
  ASSERT_TRUE(readsFrom(KivString(raw.data(), static_cast<int>(raw.size())), back));
  EXPECT_EQ(back.alphabet, &AlphabetU26::a());
  // The untouched bytes go into the same object, so the alphabet of the earlier read has to be
  // replaced.
  ASSERT_TRUE(readsFrom(bytes, back));
  EXPECT_EQ(back.alphabet, &AlphabetNucl::a());
}

TEST(SequenceBinary, WritersFailOnANullSite) {
  Sequence s = sequenceOf("AC");
  // A null entry cannot be written as a site, and leaving it out would make the stored count
  // wrong, so both writers must report failure.
  s.sites.append(URefPointer<ASite>());
  OBinStream out;
  EXPECT_FALSE(s.writeBinary(&out));
  OBinStream list;
  EXPECT_FALSE(s.writeBinarySites(&list));
}

}  // namespace sequence_binary_test
