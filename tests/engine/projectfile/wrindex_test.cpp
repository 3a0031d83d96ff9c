// The text-database index writers: every index is read back by a reader
// of its own here, which recomputes the entries, every pair and every
// signature from the data file; the FASTA header forms, SWISS-PROT runs
// and missing lines, MOL2 counts and space groups, heavy mode with and
// without the keyword, the description checks, the limits, the handler's
// choice of writer and the signature functions.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "base/values/kivstring.h"
#include "base/values/kivstringvector.h"
#include "engine/projectfile/textindex.h"
#include "engine/projectfile/util_services.h"
#include "engine/projectfile/wrindex.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/scratch.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vocabulary.h"
#include "tables/shell/vektable.h"
#include "tests/engine/projectfile/descriptiontable.h"
#include "tests/engine/testscript.h"
#include "tests/engine/wordline.h"
#include "tests/sourcedir.h"

namespace wrindex_test {

using namespace wordline;

// ---- an independent reader of index files

long long be(const std::string& b, size_t at, int n) {
  // Bytes are taken most significant first, so 00 00 20 40 reads as 0x2040. Reading goes through
  // at(), so running past the end throws instead of returning stray bytes.
  unsigned long long v = 0;
  for (int i = 0; i < n; i++) v = v << 8 | static_cast<unsigned char>(b.at(at + i));
  // A 4-byte value is sign-extended: ff ff ff ff comes back as -1, not 4294967295. Two-byte
  // lengths stay unsigned up to 65535. Code that compares a 32-bit signature must therefore mask
  // the result first.
  return n == 4 ? static_cast<int32_t>(v) : static_cast<long long>(v);
}

// One field of the index header. pair is an offset inside an entry record, while data is an
// absolute file offset of a column with width bytes per entry; 0 in either means the field has no
// such part.
struct Descriptor {
  std::string code;
  int type, width;
  long long pair, data;
};

// The parsed header plus a copy of the raw bytes, so that a test can go on to read records and
// columns. ok stays false unless the header was walked to its end and its stored size agrees.
struct Index {
  long long magic = 0, version = 0, n = 0, size = 0, header = 0, record = 0;
  std::string dir, ext, fi;
  std::vector<Descriptor> fields;
  std::string bytes;
  bool ok = false;
};

// Walks the header with one cursor, at, which the two lambdas advance. The order of the calls is
// the file layout, so no read can be moved or dropped without shifting all that follow it.
Index parse(const std::string& b) {
  Index x;
  x.bytes = b;
  size_t at = 0;
  auto i4 = [&] {
    long long v = be(b, at, 4);
    at += 4;
    return v;
  };
  // A string is stored as a 4-byte count and then its bytes. The count includes a terminator, so n
  // - 1 characters are kept but the cursor moves by n: count 3 for "ID" gives two characters. A
  // count of 0 gives an empty string.
  auto text = [&] {
    long long n = i4();
    std::string s = n > 0 ? b.substr(at, static_cast<size_t>(n - 1)) : "";
    at += static_cast<size_t>(n);
    return s;
  };
  // Ten 4-byte numbers, 40 bytes, are in the smallest layout even before any string bytes, so a
  // shorter text cannot hold a header.
  if (b.size() < 40) return x;
  x.magic = i4();
  // Three magics select the layout. 77887 has 2-byte lengths in its records; 77888 and 77889 have
  // wide records; and 77889 alone adds a version here and stores the data file size in 8 bytes
  // instead of 4.
  if (x.magic == 77889) x.version = i4();
  x.n = i4();
  x.dir = text();
  x.ext = text();
  // This is the number of data file names. The reader knows a single name, so another count leaves
  // ok false.
  if (i4() != 1) return x;
  x.fi = text();
  // The 8-byte size is read without moving the cursor, which the next statement makes up for; i4()
  // moves it itself.
  x.size = x.magic == 77889 ? be(b, at, 8) : i4();
  if (x.magic == 77889) at += 8;
  x.header = i4();
  x.record = i4();
  long long nf = i4();
  for (long long k = 0; k < nf; k++) {
    Descriptor d;
    d.code = text();
    // Type and width are single unsigned bytes. Without the cast, a value above 127 could turn
    // negative where char is signed.
    d.type = static_cast<unsigned char>(b.at(at));
    d.width = static_cast<unsigned char>(b.at(at + 1));
    at += 2;
    d.pair = i4();
    d.data = i4();
    x.fields.push_back(d);
  }
  // The cursor now stands after the last descriptor, which is where the records must begin. A
  // wrong string count or a descriptor of another size shows up here as a mismatch.
  x.ok = static_cast<long long>(at) == x.header;
  return x;
}

// ---- the expected fields, computed from whole texts

uint64_t trigrams(const std::string& s, int bits) {
  // Each run of three characters sets one bit, with case folded. For "ABC" the sum is 841*65 +
  // 29*66 + 67 = 56646, which leaves 6 modulo both 32 and 64. Texts under three characters give 0,
  // and a zero byte ends the scan.
  uint64_t v = 0;
  for (size_t i = 0; i + 2 < s.size() && s[i] && s[i + 1] && s[i + 2]; i++) {
    auto u = [&](size_t k) { return static_cast<unsigned>(std::toupper(static_cast<unsigned char>(s[k]))); };
    v |= uint64_t(1) << ((841 * u(i) + 29 * u(i + 1) + u(i + 2)) % bits);
  }
  return v;
}

// Strips blanks, tabs and line ends from the back. Zero bytes at the end go too, because strchr
// also matches the terminator of its list.
std::string rtrim(std::string s) {
  while (!s.empty() && std::strchr(" \t\n\r", s.back())) s.pop_back();
  return s;
}

const char kWhite[] = " \t\n\r\v\f";

// What the index should hold for one field of one entry. off and len count from the start of the
// entry, not of the data file, and byte serves the one-byte columns. The zero defaults are the
// expected values for a missing field.
struct Expect {
  long long off = 0, len = 0;
  uint64_t sig = 0;
  int byte = 0;
};

// The lines of an entry, each with its line feed.
std::vector<std::string> lines(const std::string& e) {
  // A last line without a line feed is kept as it is, so the sizes of the pieces add up to the
  // size of the text. The callers depend on that when they sum sizes into offsets. Empty text
  // gives no lines.
  std::vector<std::string> out;
  for (size_t at = 0; at < e.size();) {
    size_t nl = e.find('\n', at);
    size_t end = nl == std::string::npos ? e.size() : nl + 1;
    out.push_back(e.substr(at, end - at));
    at = end;
  }
  return out;
}

Expect fasta(const std::string& e, const std::string& code) {
  Expect x;
  std::string h = lines(e)[0];
  // The identifier may be set off from '>' by blanks. With nothing after them, the start is
  // clamped to the header size, so the later substr calls stay in range.
  size_t id = h.find_first_not_of(" \t", 1);
  if (id == std::string::npos) id = h.size();
  size_t word = std::min(h.find_first_of(kWhite, id), h.size());
  // A bar inside the first word carries the identifier on to the next bar or white space:
  // "gi|123|ref|NP_1.1|" gives "gi|123". A bar beyond the first word belongs to the description
  // and is ignored; npos fails the comparison as well.
  size_t end = word, bar = h.find('|', id);
  if (bar < word) end = std::min(h.find_first_of(std::string("|") + kWhite, bar + 1), h.size());
  // The description runs from the second word to the next "gi|" or to the end of the line. Its
  // length then includes the line feed, though the signature is taken from the trimmed text. For
  // ">P12345\n" no second word is found, so the start is clamped to 8 and the length is 0.
  size_t de = std::min(h.find_first_not_of(kWhite, word), h.size());
  size_t gi = h.find("gi|", de);
  size_t deEnd = gi == std::string::npos ? h.size() : gi;
  if (code == "ID")
    x = {static_cast<long long>(id), static_cast<long long>(end - id), trigrams(h.substr(id, end - id), 32)};
  if (code == "DE")
    x = {static_cast<long long>(de), static_cast<long long>(deEnd - de), trigrams(rtrim(h.substr(de, deEnd - de)), 64)};
  // The sequence is all that follows the header line, line feeds included. It has no signature, so
  // sig keeps its 0.
  if (code == "SQ") x = {static_cast<long long>(h.size()), static_cast<long long>(e.size() - h.size())};
  return x;
}

Expect swiss(const std::string& e, const std::string& code) {
  Expect x;
  std::vector<std::string> ls = lines(e);
  long long at = 0;
  // The identifier is the second word of the first line: the code "ID" is skipped up to white
  // space, then the blanks after it.
  if (code == "ID") {
    std::string& l = ls[0];
    size_t a = l.find_first_not_of(" \t", l.find_first_of(kWhite));
    size_t b = l.find_first_of(kWhite, a);
    return {static_cast<long long>(a), static_cast<long long>(b - a), trigrams(l.substr(a, b - a), 32)};
  }
  if (code == "SQ") {
    // Line starts are gathered first, because the result needs the offset of a line after the SQ
    // line and that of the closing "//" line.
    std::vector<long long> lineAt;
    for (const std::string& l : ls) lineAt.push_back(at), at += static_cast<long long>(l.size());
    // The bound leaves out the last line, since the sequence starts on the line after SQ. An SQ
    // line with nothing behind it therefore counts as missing and gives (0, 0).
    for (size_t i = 0; i + 1 < ls.size(); i++) {
      if (ls[i].rfind("SQ ", 0) != 0 && ls[i] != "SQ\n") continue;
      // The start skips the indentation of the first sequence line, and the end takes in the whole
      // "//" line with its line feed. Without such a line, as when an entry has been cut, the
      // sequence runs to the end of the entry.
      long long start = lineAt[i + 1] + static_cast<long long>(ls[i + 1].find_first_not_of(" \t"));
      for (size_t j = i + 1; j < ls.size(); j++)
        if (ls[j].rfind("//", 0) == 0) return {start, lineAt[j] + static_cast<long long>(ls[j].size()) - start};
      return {start, static_cast<long long>(e.size()) - start};
    }
    return x;
  }
  // The other codes cover the first unbroken run of lines that begin with the code. A later run of
  // the same code is not joined on, because the loop stops at the first foreign line after the
  // run.
  bool in = false;
  for (const std::string& l : ls) {
    bool mine = l.compare(0, 2, code) == 0;
    // The end leaves out the line feed of the current line, so the run's length stops before its
    // last line feed but includes the inner ones.
    long long end = at + static_cast<long long>(l.size()) - (l.back() == '\n' ? 1 : 0);
    if (!in && mine && x.len == 0 && x.off == 0) {
      in = true;
      size_t a = l.find_first_not_of(" \t", 2);
      if (a == std::string::npos) a = l.size();
      x.off = at + static_cast<long long>(a);
      x.len = end - x.off;
      // The first line is hashed without its two-letter code, whereas later lines are hashed
      // whole, code included. Signatures are joined line by line, so no trigram spans a line
      // break.
      x.sig = trigrams(rtrim(l.substr(a)), 64);
    } else if (in && mine) {
      x.len = end - x.off;
      x.sig |= trigrams(rtrim(l), 64);
    } else if (in) {
      break;
    }
    at += static_cast<long long>(l.size());
  }
  return x;
}

Expect mol2(const std::string& e, const std::string& code) {
  Expect x;
  std::vector<std::string> ls = lines(e);
  if (code == "ID" && ls.size() > 1)
    x = {static_cast<long long>(ls[0].size()), static_cast<long long>(rtrim(ls[1]).size()), trigrams(rtrim(ls[1]), 32)};
  // The count is the first integer of the third line, held in one byte: 12 stays 12 and 5000
  // becomes 255. Text that is no number, zero and negative values all give 0.
  if (code == "N" && ls.size() > 2) {
    int n = 0;
    if (std::sscanf(ls[2].c_str(), "%d", &n) == 1 && n > 0) x.byte = n > 255 ? 255 : n;
  }
  long long at = 0;
  for (size_t i = 0; i < ls.size(); at += static_cast<long long>(ls[i].size()), i++) {
    // The comment is the line after a "****" line, which is looked for from the third line on, so
    // a name made of stars is not mistaken for it. The offset is set even when no line follows;
    // the length then stays 0.
    if (code == "NA" && i >= 2 && ls[i].rfind("****", 0) == 0) {
      x.off = at + static_cast<long long>(ls[i].size());
      if (i + 1 < ls.size()) {
        x.len = static_cast<long long>(rtrim(ls[i + 1]).size());
        x.sig = trigrams(rtrim(ls[i + 1]), 64);
      }
      break;
    }
    // The space group is the seventh number of the line after the CRYSIN header, so six values are
    // read and dropped. A number outside 1 to 255 does not fit the byte and leaves 0. The first
    // such header ends the search.
    if (code == "SY" && ls[i].rfind("@<TRIPOS>CRYSIN", 0) == 0) {
      int g = 0;
      if (i + 1 < ls.size() && std::sscanf(ls[i + 1].c_str(), "%*f%*f%*f%*f%*f%*f%d", &g) == 1 && g >= 1 && g <= 255)
        x.byte = g;
      break;
    }
  }
  return x;
}

enum Kind { FASTA, SWISS, MOL2 };

// An entry starts at a line that passes this test. For SWISS-PROT the third character is checked
// too, so a line that begins with, say, "IDX" does not open an entry.
bool starts(Kind k, const std::string& l) {
  if (k == FASTA) return !l.empty() && l[0] == '>';
  if (k == SWISS) return l.size() >= 3 && l.compare(0, 2, "ID") == 0 && (l[2] == ' ' || l[2] == '\n');
  return l.rfind("@<TRIPOS>MOLECULE", 0) == 0;
}

// Checks the whole index against the data file; the number of entries.
long long verify(const std::string& index, const std::string& data, Kind kind, const std::vector<std::string>& codes) {
  // The checks go from the outside in: header totals, then the position of each pair and column,
  // then the file size, and last the values of each entry. Expected layout positions are computed
  // here and not taken from the index.
  Index x = parse(index);
  EXPECT_TRUE(x.ok) << "header size";
  bool heavy = x.magic != 77887;
  std::vector<long long> st;
  long long at = 0;
  for (const std::string& l : lines(data)) {
    if (starts(kind, l)) st.push_back(at);
    at += static_cast<long long>(l.size());
  }
  // The data size is added as a final mark, so entry e spans st[e] to st[e + 1] and the last entry
  // needs no special case. Text before the first start belongs to no entry.
  if (!st.empty()) st.push_back(static_cast<long long>(data.size()));
  long long n = st.empty() ? 0 : static_cast<long long>(st.size()) - 1;
  EXPECT_EQ(x.n, n);
  EXPECT_EQ(x.size, static_cast<long long>(data.size()));
  EXPECT_EQ(x.fields.size(), codes.size());
  int pairs = 0;
  // Columns follow the records one after another in field order. section is the running position
  // of the next column, and after the loop it must equal the size of the whole index.
  long long section = x.header + n * x.record;
  for (size_t k = 0; k < x.fields.size() && k < codes.size(); k++) {
    const Descriptor& d = x.fields[k];
    EXPECT_EQ(d.code, codes[k]);
    // In MOL2, only ID and NA point into the text; the other fields consist of their column byte
    // alone and take no room in the record.
    bool pair = d.type != 0 && !(kind == MOL2 && d.code != "ID" && d.code != "NA");
    // A normal record opens with a 4-byte offset and a 2-byte length, so pairs start at 6 and take
    // 4 bytes each; a heavy one opens with 8 + 4 bytes and its pairs take 8. The third pair is
    // thus at 14 or at 28.
    EXPECT_EQ(d.pair, pair ? (heavy ? 12 + 8 * pairs : 6 + 4 * pairs) : 0) << d.code;
    pairs += pair;
    // SQ has a pair but no column, so its data offset is 0 and section does not move.
    bool hasData = d.code != "SQ";
    EXPECT_EQ(d.data, hasData ? section : 0) << d.code;
    if (hasData) section += n * d.width;
  }
  EXPECT_EQ(x.record, heavy ? 12 + 8 * pairs : 6 + 4 * pairs);
  EXPECT_EQ(static_cast<long long>(index.size()), section);
  // With a wrong layout the reads below could run past the end and throw, hiding the real cause.
  // The test asks about the whole test so far, so an earlier failure elsewhere in it also skips
  // the entries.
  if (testing::Test::HasFailure()) return n;
  for (long long e = 0; e < n; e++) {
    long long len = st[e + 1] - st[e];
    // Normal mode stores the length in two bytes, so a longer entry is expected cut to 65535. The
    // expected fields are computed from the cut text as well, so they describe what the index can
    // reach.
    long long cut = !heavy && len > 65535 ? 65535 : len;
    std::string entry = data.substr(static_cast<size_t>(st[e]), static_cast<size_t>(cut));
    size_t r = static_cast<size_t>(x.header + e * x.record);
    EXPECT_EQ(be(index, r, heavy ? 8 : 4), st[e]) << e;
    EXPECT_EQ(be(index, r + (heavy ? 8 : 4), heavy ? 4 : 2), cut) << e;
    for (const Descriptor& d : x.fields) {
      Expect want = kind == FASTA ? fasta(entry, d.code) : kind == SWISS ? swiss(entry, d.code) : mol2(entry, d.code);
      // The second half of the condition also checks a typed FASTA or SWISS-PROT field whose pair
      // offset is 0. In MOL2 a 0 is normal for the fields without a pair.
      if (d.pair || (kind != MOL2 && d.type)) {
        size_t p = r + static_cast<size_t>(d.pair);
        EXPECT_EQ(be(index, p, heavy ? 4 : 2), want.off) << "entry " << e << " " << d.code;
        EXPECT_EQ(be(index, p + (heavy ? 4 : 2), heavy ? 4 : 2), want.len) << "entry " << e << " " << d.code;
      }
      if (!d.data) continue;
      size_t q = static_cast<size_t>(d.data + e * d.width);
      if (d.width == 4) {
        // The mask undoes the sign extension of be(); without it, a signature with bit 31 set
        // would never equal the unsigned expected value.
        EXPECT_EQ(static_cast<uint64_t>(be(index, q, 4) & 0xffffffffLL), want.sig) << e << d.code;
      }
      if (d.width == 8) {
        EXPECT_EQ(static_cast<uint64_t>(be(index, q, 8)), want.sig) << "entry " << e << " " << d.code;
      }
      if (d.width == 1) {
        EXPECT_EQ(static_cast<unsigned char>(index[q]), want.byte) << e << d.code;
      }
    }
  }
  return n;
}

// ---- fixture

struct Data {
  const char* path;
  const char* package;
};
const Data kGlobins = {"/usr/share/doc/hmmer/examples/tutorial/globins45.fa", "hmmer-examples"};
const Data kUniprot = {"/usr/share/EMBOSS/test/data/uniprotft.sw", "emboss-test"};
const Data kSeqDat = {"/usr/share/EMBOSS/test/swiss/seq.dat", "emboss-test"};
const char kLigands[] = "/usr/share/doc/pdb2pqr/examples/ligands/";

// The check uses ASSERT, which returns from the function around it, so the macro belongs directly
// in a test body. A missing data set is a failure and not a skip.
#define REQUIRE_DATA(d) \
  ASSERT_EQ(access((d).path, R_OK), 0) << (d).path << " is missing: scripts/setup installs it with " << (d).package

std::string inx() { return testsource::sourceDir() + "/tests/data/inx/"; }

class WrIndexTest : public testscript::ScriptTest, public WordLine {
protected:
  void SetUp() override {
    ScriptTest::SetUp();
    // A fatal failure in the base set-up returns from that function alone, so it has to be asked
    // for here before the set-up goes on.
    if (HasFatalFailure()) return;
    // Default index names are relative: they land in the home.
    enterHomeForWriting();
  }
  // A description table; a member whose value is null is left out.
  S_VATB* table(const char* name, std::vector<const char*> fd, const char* dir, std::vector<const char*> fi,
                const char* ext, bool withFd = true, bool withFi = true) {
    return descriptiontable::make(name, fd, dir, fi, ext, withFd, withFi);
  }
  // Runs a writer with the command "write index more..."; its result, the
  // printed text in printed and the messages in reported.
  template <class F>
  int call(F f, std::vector<Tok> more = {}) {
    // The command line is built before the writer runs, because some writers take their index name
    // or keywords from its words. Both output streams are drained afterwards, so a later call in
    // the same test does not see this one's text.
    build(cm_write, more);
    int r = 0;
    reported = testshell::errorsOf([&] { r = f(); });
    reported += testshell::drain(err);
    printed = testshell::drain(out);
    return r;
  }
  std::string at(const std::string& name) { return home + "/" + name; }
  std::string file(const std::string& path) { return testshell::readFile(path); }
};

// ---- signatures

TEST(Signatures, TrigramsDigramsAndCutTexts) {
  struct Case {
    const char* text;
    unsigned s32;
    uint64_t s64;
  } cases[] = {{"", 0, 0},           {"ab", 0, 0},
               {"abc", 0x40, 1ull << 6}, {"ABC", 0x40, 1ull << 6},
               {"ABCD", 0x2040, 1ull << 6 | 1ull << 45}};
  for (const Case& c : cases) {
    EXPECT_EQ(slepok(c.text), c.s32) << c.text;
    // The 64-bit signature comes as two words, the low one first; w[1] holds bits 32 to 63. Bit 45
    // of "ABCD" is therefore bit 13 of w[1].
    unsigned w[2];
    islepok(c.text, w);
    EXPECT_EQ(static_cast<uint64_t>(w[1]) << 32 | w[0], c.s64) << c.text;
    EXPECT_EQ(trigrams(c.text, 64), c.s64) << c.text;
  }
  // These are arrays, not literals, because the two trimming functions shorten their argument in
  // place, as the string comparisons below confirm.
  char padded[] = "ABCD  \n", copy[] = "ABCD \t\r\n";
  unsigned a[2], b[2];
  ISLEPOK2(padded, a);
  islepok("ABCD", b);
  EXPECT_EQ(a[0], b[0]);
  EXPECT_EQ(a[1], b[1]);
  EXPECT_STREQ(padded, "ABCD");
  EXPECT_EQ(SLEPOK2(copy), 0x2040u);
  EXPECT_STREQ(copy, "ABCD");
  // The bits agree with pairs hashed as (29*x + y) % 32 over the upper-case text with a zero at
  // both ends: (0,A) gives 65 % 32 = 1, (A,B) gives 1951 % 32 = 31 and (B,0) gives 1914 % 32 = 26.
  // The empty text leaves the pair (0,0), which is bit 0.
  EXPECT_EQ(slepok_("ab"), (1u << 1) | (1u << 26) | (1u << 31));
  EXPECT_EQ(slepok_("AB"), slepok_("ab"));
  EXPECT_EQ(slepok_(""), 1u);
}

// ---- FASTA

TEST_F(WrIndexTest, FastaHeaderFormsGiveTheirIdentifiersAndDescriptions) {
  std::string data = file(inx() + "headers.fa"), index = at("h");
  ASSERT_EQ(call([&] { return vkWrIndexFasta(nullptr, (inx() + "headers.fa").c_str(), index.c_str()); }), 1)
      << reported;
  std::string b = file(index + ".inx");
  EXPECT_EQ(verify(b, data, FASTA, {"ID", "DE", "SQ"}), 6);
  Index x = parse(b);
  // >gi|123|ref|NP_1.1| some protein gi|456|...: "gi|123" and "some protein ".
  size_t r = static_cast<size_t>(x.header);
  // In a normal record the ID pair is at 6 and the DE pair at 10, each a 2-byte offset and a
  // 2-byte length. The offset 1 skips the '>' sign.
  EXPECT_EQ(be(b, r + 6, 2), 1);
  EXPECT_EQ(be(b, r + 8, 2), 6);
  EXPECT_EQ(be(b, r + 10, 2), 20);
  EXPECT_EQ(be(b, r + 12, 2), 13);
  // >P12345: a description of length 0 at the end of the line.
  r += static_cast<size_t>(x.record);
  EXPECT_EQ(be(b, r + 10, 2), 8);
  EXPECT_EQ(be(b, r + 12, 2), 0);
  EXPECT_NE(printed.find(" Info> 6 entries found in file  " + inx() + "headers.fa\n"), std::string::npos);
  EXPECT_NE(printed.find(" Info> index file  " + index + ".inx  is created, 3 fields have been indexed\n"),
            std::string::npos)
      << printed;
  EXPECT_EQ(settingInteger("i_out", -1), 6);
}

// "ABCD" sets signature bits 6 and 45: one big-endian 64-bit value, the
// high word's bit 13 in the first four bytes.
TEST_F(WrIndexTest, SignatureBytesAsStored) {
  testshell::writeFile(at("x.fa"), ">X1 ABCD\nAC\n");
  ASSERT_EQ(call([&] { return vkWrIndexFasta(nullptr, at("x.fa").c_str(), at("x").c_str()); }), 1) << reported;
  std::string b = file(at("x.inx"));
  Index x = parse(b);
  const Descriptor* de = nullptr;
  for (const Descriptor& d : x.fields)
    if (d.code == "DE") de = &d;
  ASSERT_NE(de, nullptr);
  // The explicit length 8 is needed because the expected text begins with a zero byte, at which a
  // plain literal would end.
  EXPECT_EQ(b.substr(static_cast<size_t>(de->data), 8), std::string("\0\0\x20\0\0\0\0\x40", 8));
}

TEST_F(WrIndexTest, GlobinsGiveFortyFiveEntries) {
  REQUIRE_DATA(kGlobins);
  ASSERT_EQ(call([&] { return vkWrIndexFasta(nullptr, kGlobins.path, at("g").c_str()); }), 1) << reported;
  EXPECT_EQ(verify(file(at("g.inx")), file(kGlobins.path), FASTA, {"ID", "DE", "SQ"}), 45);
  EXPECT_NE(printed.find(" Info> 45 entries found in file  " + std::string(kGlobins.path)), std::string::npos);
  EXPECT_EQ(settingInteger("i_out", -1), 45);
}

TEST_F(WrIndexTest, FastaTableFieldsAndEntryLimits) {
  // A table with "SQ" and "ID" in that order: descriptors in catalogue order.
  std::string dir = home + "/";
  // bodyLength is the size of the whole second entry: an 8-byte header line, then bodyLength - 9
  // letters and a line feed. An entry of 65534 bytes is accepted, and one of 65535 is refused
  // although the number would still fit in two bytes.
  struct Case {
    size_t bodyLength;
    int result;
  } cases[] = {{65534, 1}, {65535, 0}};
  for (const Case& c : cases) {
    std::string entry = ">p1 one\n";
    entry += std::string(c.bodyLength - entry.size() - 1, 'A') + "\n";
    testshell::writeFile(dir + "big.fa", ">p0 zero\nKK\n" + entry);
    S_VATB* t = table("NCBI_", {"SQ", "ID"}, dir.c_str(), {"big"}, ".fa");
    std::string index = at("big" + std::to_string(c.result));
    int r = call([&] { return vkWrIndexFasta(t, nullptr, index.c_str()); });
    EXPECT_EQ(r, c.result) << reported;
    if (c.result) {
      EXPECT_EQ(verify(file(index + ".inx"), file(dir + "big.fa"), FASTA, {"ID", "SQ"}), 2);
    } else {
      EXPECT_NE(reported.find("[2897] too long (le=65535>65535) entry found in " + dir + "big.fa database"),
                std::string::npos)
          << reported;
      // A refused data file must not leave an index behind, not even a partial one.
      EXPECT_NE(access((index + ".inx").c_str(), F_OK), 0);
    }
  }
}

TEST_F(WrIndexTest, FastaLongHeaderLineIsCountedWhole) {
  // The long-line message is printed as debug output, so the setting is turned on for this one
  // call and turned off right after it.
  setLogical("l_bug", 1);
  std::string header = ">long " + std::string(5000, 'x') + "\n";
  std::string data = ">a\nKK\n" + header + "MM\n";
  testshell::writeFile(at("long.fa"), data);
  ASSERT_EQ(call([&] { return vkWrIndexFasta(nullptr, at("long.fa").c_str(), nullptr); }), 1) << reported;
  setLogical("l_bug", 0);
  EXPECT_NE(printed.find(" debug> entry #2: long string! length=" + std::to_string(header.size())),
            std::string::npos)
      << printed;
  // The default index name is the data file's base name.
  Index x = parse(file("long.inx"));
  ASSERT_TRUE(x.ok);
  // The second entry starts at 6, the size of ">a\nKK\n". Its length is the header line plus the 3
  // bytes of "MM\n", and SQ is the third pair, at 6 + 2*4 = 14.
  size_t r = static_cast<size_t>(x.header + x.record);
  EXPECT_EQ(be(x.bytes, r, 4), 6);
  EXPECT_EQ(be(x.bytes, r + 4, 2), static_cast<long long>(header.size() + 3));
  EXPECT_EQ(be(x.bytes, r + 14, 2), static_cast<long long>(header.size()));  // SQ offset
}

// A data file of 2^31 - 1 bytes or more would get wrapped 32-bit offsets.
TEST_F(WrIndexTest, FastaRefusesFilesBeyondThirtyTwoBitOffsets) {
  std::string path = at("huge.fa");
  testshell::writeFile(path, ">a\nKK\n");
  // truncate makes the file longer without writing the bytes, so the test reaches the size limit
  // without producing two gigabytes of text.
  ASSERT_EQ(truncate(path.c_str(), 2147483647LL), 0);
  EXPECT_EQ(call([&] { return vkWrIndexFasta(nullptr, path.c_str(), at("huge").c_str()); }), 0);
  EXPECT_NE(reported.find("too large (2147483647 bytes) for an index with 32-bit offsets"), std::string::npos)
      << reported;
  EXPECT_NE(access(at("huge.inx").c_str(), F_OK), 0);
}

TEST_F(WrIndexTest, NoEntryStartGivesAnEmptyIndex) {
  ASSERT_EQ(call([&] { return vkWrIndexFasta(nullptr, (inx() + "noentry.fa").c_str(), at("e").c_str()); }), 1);
  std::string b = file(at("e.inx"));
  EXPECT_EQ(verify(b, file(inx() + "noentry.fa"), FASTA, {"ID", "DE", "SQ"}), 0);
  // The constants in the sum below come from ten 4-byte numbers and three string terminators, 43 =
  // 34 + 9. Each descriptor adds 15 bytes besides its code: a 4-byte count, a terminator, type,
  // width and two 4-byte offsets.
  Index x = parse(b);
  // 34 + DIR + EXT + (name + 9) + 3 x (2 + 15), no records, empty sections.
  EXPECT_EQ(x.header, static_cast<long long>(34 + inx().size() + 3 + 7 + 9 + 3 * 17));
  EXPECT_EQ(b.size(), static_cast<size_t>(x.header));
}

TEST_F(WrIndexTest, TooManyEntriesForTheScratchSpace) {
  std::string data;
  for (int i = 0; i < 20; i++) data += ">e" + std::to_string(i) + "\nKK\n";
  testshell::writeFile(at("many.fa"), data);
  // Nearly all of the free scratch space is taken in advance, which leaves 64 bytes. Twenty
  // entries are then too many, and no huge data file is needed.
  long long free = sh->BufferSpace - (sh->scratchTop - sh->scratch);
  ASSERT_NE(banew(static_cast<size_t>(free - 64)), nullptr);
  EXPECT_EQ(call([&] { return vkWrIndexFasta(nullptr, at("many.fa").c_str(), at("many").c_str()); }), 0);
  EXPECT_NE(reported.find("[2898] too many entries (>"), std::string::npos) << reported;
  EXPECT_NE(reported.find("found in " + at("many.fa") + " database.\n\tHint: increase buffer space"),
            std::string::npos);
}

// A compressed file reaches the writer as a filter's output, which cannot
// be read again by offset.
TEST_F(WrIndexTest, CompressedDataFileIsRefused) {
  testshell::writeFile(at("z.fa"), ">a\nKK\n>b\nMM\n");
  // gzip replaces the file with z.fa.gz, so the plain text is no longer there to be read in its
  // place.
  ASSERT_EQ(std::system(("gzip -f '" + at("z.fa") + "'").c_str()), 0);
  EXPECT_EQ(call([&] { return vkWrIndexFasta(nullptr, at("z.fa.gz").c_str(), at("z").c_str()); }), 0);
  EXPECT_NE(reported.find("cannot be indexed: its text cannot be read again by offset"), std::string::npos)
      << reported;
  EXPECT_NE(access(at("z.inx").c_str(), F_OK), 0);
}

// Page content reads no data file outside the viewer's own files.
TEST_F(WrIndexTest, PageInputReadsNoOutsideDatabase) {
  sh->autoStartup = 1;
  int r = call([&] { return vkWrIndexFasta(nullptr, (inx() + "headers.fa").c_str(), at("p").c_str()); });
  // The flag is put back before the checks, so nothing after this call still counts as page input.
  sh->autoStartup = 0;
  EXPECT_EQ(r, 0);
  EXPECT_NE(reported.find("[3251]"), std::string::npos) << reported;
  EXPECT_NE(access(at("p.inx").c_str(), F_OK), 0);
}

// ---- SWISS-PROT

TEST_F(WrIndexTest, SwissRunsAndMissingLines) {
  std::string dir = inx();
  // The codes are listed out of order on purpose: the descriptors must still come out as ID, AC,
  // DE, KW, SQ.
  S_VATB* t = table("SW_", {"SQ", "KW", "DE", "ID", "AC"}, dir.c_str(), {"swiss"}, ".dat");
  std::string index = at("sw");
  ASSERT_EQ(call([&] { return vkWrIndexSwiss(t, nullptr, index.c_str(), 0); }), 1) << reported;
  std::string b = file(index + ".inx");
  EXPECT_EQ(verify(b, file(dir + "swiss.dat"), SWISS, {"ID", "AC", "DE", "KW", "SQ"}), 3);
  Index x = parse(b);
  ASSERT_TRUE(x.ok);
  // The entry without KW lines: pair (0, 0) and an all-zero signature; the
  // entry without an SQ line: SQ (0, 0).
  size_t r2 = static_cast<size_t>(x.header + x.record);
  // KW is the fourth pair, at 6 + 3*4, and one 4-byte read covers its offset and length together.
  // Its signature is 8 bytes wide, so that of the second entry is 8 bytes into the column.
  EXPECT_EQ(be(b, r2 + 6 + 3 * 4, 4), 0);
  EXPECT_EQ(be(b, static_cast<size_t>(x.fields[3].data) + 8, 8), 0);
  size_t r3 = r2 + static_cast<size_t>(x.record);
  EXPECT_EQ(be(b, r3 + 6 + 4 * 4, 4), 0);
  EXPECT_NE(printed.find(" Info> counting records in " + dir + "swiss.dat..\n"), std::string::npos);
  EXPECT_NE(printed.find(" Info> field 'KW' has been indexed\n"), std::string::npos);
  EXPECT_EQ(settingInteger("i_out", -1), 3);
}

TEST_F(WrIndexTest, SwissWithoutIdStartsTheDescriptionSectionAfterTheRecords) {
  S_VATB* t = table("SW_", {"DE"}, inx().c_str(), {"swiss"}, ".dat");
  ASSERT_EQ(call([&] { return vkWrIndexSwiss(t, nullptr, at("de").c_str(), 0); }), 1) << reported;
  Index x = parse(file(at("de.inx")));
  ASSERT_EQ(x.fields.size(), 1u);
  // DE is the only column here, so it must start right behind the three records. A single pair
  // makes a record of 6 + 4 = 10 bytes.
  EXPECT_EQ(x.fields[0].data, x.header + 3 * x.record);
  EXPECT_EQ(x.record, 10);
}

TEST_F(WrIndexTest, UniprotNormalMode) {
  REQUIRE_DATA(kUniprot);
  ASSERT_EQ(call([&] { return vkWrIndexSwiss(nullptr, kUniprot.path, at("u").c_str(), 0); }), 1) << reported;
  std::string b = file(at("u.inx"));
  EXPECT_EQ(parse(b).magic, 77887);
  EXPECT_GT(verify(b, file(kUniprot.path), SWISS, {"ID", "DE", "SQ"}), 1);
}

TEST_F(WrIndexTest, LongSwissEntriesSwitchHeavyModeOn) {
  REQUIRE_DATA(kSeqDat);
  ASSERT_EQ(call([&] { return vkWrIndexSwiss(nullptr, kSeqDat.path, at("s").c_str(), 0); }), 1) << reported;
  std::string plain = file(at("s.inx"));
  EXPECT_NE(reported.find("switching to 'heavy' mode"), std::string::npos) << reported;
  Index x = parse(plain);
  EXPECT_EQ(x.magic, 77889);
  EXPECT_EQ(x.version, 1);
  verify(plain, file(kSeqDat.path), SWISS, {"ID", "DE", "SQ"});
  ASSERT_EQ(call([&] { return vkWrIndexSwiss(nullptr, kSeqDat.path, at("t").c_str(), 1); }), 1) << reported;
  // Heavy mode chosen by the writer and heavy mode asked for by the caller must give the same
  // bytes; they differ in the message alone.
  EXPECT_EQ(file(at("t.inx")), plain);
  EXPECT_EQ(reported.find("switching"), std::string::npos);
}

// In normal mode only the last entry can be longer than 64 kB: it is cut.
TEST_F(WrIndexTest, LastSwissEntryIsCutInNormalMode) {
  std::string data = file(inx() + "swiss.dat");
  std::string last = "ID   LONG_HUMAN   Reviewed;\nDE   Long one\nSQ   SEQUENCE\n";
  while (last.size() < 70000) last += "     " + std::string(60, 'A') + "\n";
  last += "//\n";
  testshell::writeFile(at("cut.dat"), data + last);
  ASSERT_EQ(call([&] { return vkWrIndexSwiss(nullptr, at("cut.dat").c_str(), at("cut").c_str(), 0); }), 1);
  EXPECT_NE(reported.find(" Warning> [348] entry LONG_HUMAN is longer than 64Kb. Tail ignored\n"), std::string::npos)
      << reported;
  std::string b = file(at("cut.inx"));
  EXPECT_EQ(parse(b).magic, 77887);
  // The cut removes the "//" line, so the expected SQ field of the last entry runs to byte 65535
  // of that entry.
  verify(b, file(at("cut.dat")), SWISS, {"ID", "DE", "SQ"});
}

// ---- MOL2

TEST_F(WrIndexTest, Mol2CountsSpaceGroupsAndComments) {
  S_VATB* t = table("M_", {"SY", "N", "NA", "ID"}, inx().c_str(), {"counts"}, ".mol2");
  ASSERT_EQ(call([&] { return vkWrIndexMol2(t); }, {st(at("m").c_str())}), 1) << reported;
  std::string b = file(at("m.inx"));
  EXPECT_EQ(verify(b, file(inx() + "counts.mol2"), MOL2, {"ID", "NA", "N", "SY"}), 4);
  Index x = parse(b);
  ASSERT_EQ(x.fields.size(), 4u);
  // ID and NA have pairs and N and SY do not, so the record takes 6 + 2*4 = 14 bytes.
  EXPECT_EQ(x.record, 14);
  // N and SY are one byte per entry, so four bytes cover the four entries. The first count is at
  // the 255 cap and the last is 12; the first space group is 0x13 = 19, and the zeros stand for
  // entries without a usable value.
  std::string n = b.substr(static_cast<size_t>(x.fields[2].data), 4);
  std::string sy = b.substr(static_cast<size_t>(x.fields[3].data), 4);
  EXPECT_EQ(n, std::string("\xff\0\0\x0c", 4));
  EXPECT_EQ(sy, std::string("\x13\0\0\0", 4));
  EXPECT_NE(printed.find(" Info> index file  " + at("m.inx") + "  created, 4 fields have been indexed\n"),
            std::string::npos)
      << printed;
}

TEST_F(WrIndexTest, Mol2LongEntryGivesTheHeavyBytesOfTheKeyword) {
  std::string entry = "@<TRIPOS>MOLECULE\nbig\n5000 0\nSMALL\nNO_CHARGES\n****\nlarge molecule\n@<TRIPOS>ATOM\n";
  // Atom lines are added until the entry passes 65535 bytes, which a 2-byte length cannot hold.
  // The count of 5000 in its third line also exercises the cap of 255.
  for (int i = 1; entry.size() < 70000; i++)
    entry += "   " + std::to_string(i) + " C1   0.0000 0.0000 0.0000 C.3 1 LIG 0.0000\n";
  std::string data = file(inx() + "counts.mol2") + entry;
  testshell::writeFile(at("big.mol2"), data);
  std::string dir = home + "/";
  S_VATB* t = table("MOL3D_", {"ID", "NA", "N", "SY"}, dir.c_str(), {"big"}, ".mol2");
  ASSERT_EQ(call([&] { return vkWrIndexMol2(t); }, {st(at("plain").c_str())}), 1) << reported;
  EXPECT_NE(reported.find(" Warning> [2910] too long (le="), std::string::npos) << reported;
  EXPECT_NE(reported.find("entry 5 found in " + dir + "big.mol2"), std::string::npos) << reported;
  std::string plain = file(at("plain.inx"));
  Index x = parse(plain);
  EXPECT_EQ(x.magic, 77888);
  // Two pairs in a wide record take 12 + 2*8 = 28 bytes, against 14 in normal mode.
  EXPECT_EQ(x.record, 28);
  verify(plain, data, MOL2, {"ID", "NA", "N", "SY"});
  // The default name: the table's name less its last character.
  ASSERT_EQ(call([&] { return vkWrIndexMol2(t); }, {kw(cm_heavy)}), 1) << reported;
  EXPECT_EQ(reported.find("[2910]"), std::string::npos);
  // The name is relative and resolves to the home directory, which the set-up made the current
  // one. The bytes must equal those of the run that switched by itself.
  EXPECT_EQ(file("MOL3D.inx"), plain);
}

TEST_F(WrIndexTest, LigandsOfTheDebianExamples) {
  std::string data;
  // The files are joined into one data file, because a table with more than one file name is
  // refused. One entry is expected from each of the five.
  for (const char* name : {"LIG_1ABF.mol2", "LIG_1HPV.mol2", "LIG_1HPX.mol2", "LIG_1QBS.mol2", "LIG_1XL5.mol2"}) {
    std::string path = std::string(kLigands) + name;
    ASSERT_EQ(access(path.c_str(), R_OK), 0) << path << " is missing: scripts/setup installs it with pdb2pqr-doc";
    data += file(path);
  }
  testshell::writeFile(at("ligands.mol2"), data);
  S_VATB* t = table("LIG_", {"ID", "NA", "N", "SY"}, (home + "/").c_str(), {"ligands"}, ".mol2");
  ASSERT_EQ(call([&] { return vkWrIndexMol2(t); }, {st(at("lig").c_str())}), 1) << reported;
  EXPECT_EQ(verify(file(at("lig.inx")), data, MOL2, {"ID", "NA", "N", "SY"}), 5);
}

// ---- description checks: each fails before any file is opened

TEST_F(WrIndexTest, DescriptionFaults) {
  // Each row breaks one rule of the description and names the message it must cause. A null dir or
  // ext, or a false withFd or withFi, leaves that member out of the table. The same fault has a
  // different message number in each writer.
  struct Case {
    const char* name;
    int writer;  // 0 MOL2, 1 FASTA, 2 SWISS
    std::vector<const char*> fd;
    const char* dir;
    std::vector<const char*> fi;
    const char* ext;
    bool withFd, withFi;
    const char* message;
  } cases[] = {
      {"A_", 0, {"ID"}, nullptr, {"x"}, ".mol2", true, true, "[2901] DIR header string is not found in the table A_"},
      {"B_", 1, {"ID"}, "/", {"x"}, nullptr, true, true, "[2889] EXT header string is not found in the table B_"},
      {"C_", 2, {"ID"}, "/", {"x"}, "", true, false, "[2878] FI  header string array is not found in the table C_"},
      {"D_", 0, {"ID"}, "/", {"x"}, "", false, true, "[2904] fd  string array is not found in the table D_"},
      {"E_", 2, {"ID"}, "/", {"x", "y"}, "", true, true, "[2880] nfi!=1 is not yet supported"},
      {"F_", 0, {"ID"}, "/", {"x", "y"}, "", true, true, "[2905] nfi>1 is not yet supported"},
      {"G_", 2, {}, "/", {"x"}, "", true, true, "[2881] empty field name list \"G_.fd\" for indexing"},
      {"H_", 0, {"ID", "KW"}, "/", {"x"}, "", true, true, "[2907] unrecognized field name for indexing: KW"},
      {"I_", 1, {"id"}, "/", {"x"}, "", true, true, "[2894] unrecognized field name for indexing: id"},
      {"J_", 2, {"DE", "ID", "DE"}, "/", {"x"}, "", true, true, "[2883] field name listed twice for indexing: DE"},
      {"K_", 1, {"SQ", "SQ"}, "/", {"x"}, "", true, true, "[2895] field name listed twice for indexing: SQ"},
      {"L_", 2, {"ID"}, "/nonexistent/", {"x"}, ".dat", true, true, "[2884] file \"/nonexistent/x.dat\" not found"},
  };
  for (const Case& c : cases) {
    S_VATB* t = table(c.name, c.fd, c.dir, c.fi, c.ext, c.withFd, c.withFi);
    std::string index = at(c.name);
    // The MOL2 writer takes the index name from the command words and the other two take it as an
    // argument, so the name is supplied both ways.
    int r = call([&] {
      return c.writer == 0 ? vkWrIndexMol2(t) : c.writer == 1 ? vkWrIndexFasta(t, nullptr, index.c_str())
                                                              : vkWrIndexSwiss(t, nullptr, index.c_str(), 0);
    }, {st(index.c_str())});
    EXPECT_EQ(r, 0) << c.name;
    EXPECT_NE(reported.find(c.message), std::string::npos) << c.name << ": " << reported;
    EXPECT_NE(access((index + ".inx").c_str(), F_OK), 0) << c.name;
  }
}

// An interrupt ends the MOL2 and SWISS-PROT writers silently and is
// cleared; the FASTA writer does not look at it.
TEST_F(WrIndexTest, InterruptEndsMol2AndSwissSilently) {
  S_VATB* t = table("M_", {"ID"}, inx().c_str(), {"counts"}, ".mol2");
  struct Case {
    int writer;
    int result;
  } cases[] = {{0, 0}, {1, 1}, {2, 0}};
  for (const Case& c : cases) {
    std::string index = at("i" + std::to_string(c.writer));
    // The interrupt is raised before the writer starts, so the result does not depend on timing.
    sh->userInterrupt = 1;
    int r = call([&] {
      return c.writer == 0   ? vkWrIndexMol2(t)
             : c.writer == 1 ? vkWrIndexFasta(nullptr, (inx() + "headers.fa").c_str(), index.c_str())
                             : vkWrIndexSwiss(nullptr, (inx() + "swiss.dat").c_str(), index.c_str(), 0);
    }, {st(index.c_str())});
    EXPECT_EQ(r, c.result) << c.writer;
    EXPECT_EQ(reported, "") << c.writer;
    if (!c.result) {
      EXPECT_EQ(sh->userInterrupt, 0) << c.writer;
    }
    // The FASTA writer may leave the flag set, and it must not carry over into the next case.
    sh->userInterrupt = 0;
  }
}

// ---- the handler

TEST_F(WrIndexTest, HandlerChoosesTheWriter) {
  std::string fa = inx() + "headers.fa", dat = inx() + "swiss.dat";
  std::string h1 = at("h1"), h2 = at("h2"), h3 = at("h3"), s1 = at("s1"), s2 = at("s2"), t1 = at("t1");
  S_VATB* t = table("T_", {"ID"}, inx().c_str(), {"counts"}, ".mol2");
  // Each row is a command line after "write index". An empty index means that no file is looked
  // for, and a null message means that no error may be reported.
  struct Case {
    std::vector<Tok> words;
    int result;
    std::string index;     // the file written, or ""
    const char* message;   // in the messages, or null for none
  } cases[] = {
      {{kw(cm_fasta), st(fa.c_str()), st(h1.c_str())}, 1, h1, nullptr},
      {{st(fa.c_str()), st(h2.c_str())}, 1, h2, nullptr},
      {{st(dat.c_str()), st(s1.c_str())}, 1, s1, nullptr},
      {{kw(cm_swiss), kw(cm_heavy), st(dat.c_str()), st(s2.c_str())}, 1, s2, nullptr},
      {{kw(cm_sequence)}, 0, "", "[2870] no sequences to write"},
      {{typed(WD_TABLECONST), kw(cm_pdb)}, 0, "", "[2928] write index pdb     is under construction"},
      {{typed(WD_TABLECONST), kw(cm_object)}, 0, "", "[2927] write index object  is under construction"},
      {{typed(WD_TABLECONST), kw(cm_mol)}, 1, at("T_"), nullptr},
      {{typed(WD_TABLECONST)}, 0, "", "[2875] Syntax: write index"},
      {{typed(WD_TABLECONST), kw(cm_mol2), st(t1.c_str())}, 1, t1, nullptr},
      {{st("x.sdf")}, 0, "", "[2922] file \"x.sdf\" not found"},
      {{opt(cm_pattern), st(">"), st(fa.c_str()), st(h3.c_str())}, 1, h3, nullptr},
      {{kw(cm_mmcif), st("a.cif")}, 0, "", "cannot open file a.cif for reading"},
      {{st("plain.txt")}, 0, "", nullptr},
  };
  for (size_t i = 0; i < sizeof cases / sizeof cases[0]; i++) {
    Case& c = cases[i];
    // The command is built here and not through call(), because the table words must be given
    // their record after the build and before the handler runs.
    build(cm_write, c.words);
    // Table words carry the record itself.
    for (S_CMWD* w = sh->command; w; w = w->next)
      if (w->type == WD_TABLECONST) w->value = t;
    int r = 0;
    reported = testshell::errorsOf([&] { r = vkWrIndex(); }) + testshell::drain(err);
    printed = testshell::drain(out);
    EXPECT_EQ(r, c.result) << i << ": " << reported;
    if (c.message) {
      EXPECT_NE(reported.find(c.message), std::string::npos) << i << ": " << reported;
    } else {
      // Progress lines may come through the message stream; errors may not.
      EXPECT_EQ(reported.find("Error>"), std::string::npos) << i << ": " << reported;
    }
    if (!c.index.empty()) {
      EXPECT_EQ(access((c.index + ".inx").c_str(), F_OK), 0) << i;
    }
  }
}

// The default molecule-file index: a table of one field "ID" for a MOL2 file.
TEST_F(WrIndexTest, DefaultMoleculeIndexOfAMol2File) {
  std::string path = inx() + "counts.mol2";
  ASSERT_EQ(call([] { return mkMolIndexDefault(); }, {st(path.c_str()), st(at("d").c_str())}), 1) << reported;
  Index x = parse(file(at("d.inx")));
  ASSERT_TRUE(x.ok);
  ASSERT_EQ(x.fields.size(), 1u);
  EXPECT_EQ(x.fields[0].code, "ID");
  // The path has been split for the table: the file name without its extension becomes the single
  // data file name, and the extension keeps its dot.
  EXPECT_EQ(x.fi, "counts");
  EXPECT_EQ(x.ext, ".mol2");
  verify(x.bytes, file(path), MOL2, {"ID"});
  // A name without an extension ends the call with 0 and without a message, so the caller learns
  // of it from the result alone.
  EXPECT_EQ(call([] { return mkMolIndexDefault(); }, {st("noextension")}), 0);
  EXPECT_EQ(reported, "");
}

}  // namespace wrindex_test
