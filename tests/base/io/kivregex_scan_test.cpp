// The start-position finders at every vector width the machine has: sets
// of every kind against every byte value, literals and whole patterns
// placed across the vectors' boundaries and at the very end of the text.
#include "base/io/kivregex_scan.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/io/kivregex.h"

namespace kivregex_scan_test {

// The vector widths to test: every level up to the machine's.
std::vector<int> levels() {
  limitRegexScanLevel(2);
  std::vector<int> out;
  for (int l = 0; l <= regexScanLevel(); ++l) out.push_back(l);
  return out;
}

// Runs the body with the finders limited to a level, then lifts the limit.
class AtLevel {
public:
  explicit AtLevel(int level) { limitRegexScanLevel(level); }
  ~AtLevel() { limitRegexScanLevel(2); }
};

CharSet setOf(const char* spec) {
  CharSet s;
  int pos = 0;
  s.processSet(spec, int(std::string(spec).size()), pos);
  return s;
}

// Sets of one member, of runs that fit the range compares, of more runs
// (the nibble tables), with members above 127 and at both ends of the bytes.
TEST(KivRegexScan, ByteFinderFindsEveryMemberAtEveryPlace) {
  const char* specs[] = {"x", "[0-9]", "[b-d]", "[a-c0-2_]", "[\\x80-\\xff]", "[\\x00-\\x01]",
                         "[acegikmoqsuwy]", "[\\x01\\x7f\\x80\\xfe]", "[^a]", "\\w"};
  for (int level : levels()) {
    AtLevel at(level);
    for (const char* spec : specs) {
      CharSet set = setOf(spec);
      RegexByteFinder f;
      f.init(set);
      for (int c = 0; c < 256; ++c) {
        for (int place : {0, 15, 16, 31, 32, 33, 63, 64, 70}) {
          std::string text(71, '\0');
          // Filler: a byte outside the set.
          int filler = 0;
          while (set.has(static_cast<unsigned char>(filler))) ++filler;
          text.assign(71, char(filler));
          text[size_t(place)] = char(c);
          const char* b = text.data();
          const char* e = b + text.size();
          const char* want = set.has(static_cast<unsigned char>(c)) ? b + place : e;
          ASSERT_EQ(f.find(b, e), want) << spec << " byte " << c << " at " << place
                                        << " level " << level;
        }
      }
    }
  }
}

// Pairs of first and second bytes: a pair at every place is found; bytes of
// the two sets that form no pair are passed over, except by the SSE2 path,
// which may give them but never bytes outside the sets.
TEST(KivRegexScan, PairFinderFindsEveryPairAtEveryPlace) {
  const unsigned char pairs[][2] = {{'c', 'a'}, {'d', 'o'}, {'b', 'i'}, {0xE9, 'b'}};
  CharSet first, second;
  first.Init();
  second.Init();
  for (const auto& p : pairs) {
    first.addChar(char(p[0]), char(p[0]));
    second.addChar(char(p[1]), char(p[1]));
  }
  for (int level : levels()) {
    AtLevel at(level);
    RegexByteFinder f;
    f.initPairs(first, pairs, 4);
    for (const auto& p : pairs) {
      // Places in both halves of the two-vector steps, the pair ending the
      // text or followed by bytes of no pair.
      for (size_t place = 0; place < 140; ++place) {
        for (size_t after : {size_t(0), size_t(1), size_t(40), size_t(100)}) {
          std::string text;
          while (text.size() < place) text += "cxbodixa";  // first bytes, seconds, a cross pair
          text.resize(place);
          text += char(p[0]);
          text += char(p[1]);
          text += std::string(after, 'x');
          const char* b = text.data();
          const char* e = b + text.size();
          const char* got = f.find(b, e);
          ASSERT_LE(got, b + place) << place << " + " << after << " level " << level;
          if (level != 1) {
            ASSERT_EQ(got, b + place) << place << " + " << after << " level " << level;
          } else if (got < b + place) {
            ASSERT_TRUE(first.has(static_cast<unsigned char>(got[0])) &&
                        second.has(static_cast<unsigned char>(got[1])))
                << place << " + " << after << " level " << level;
          }
          // The pair's first byte ending the text starts nothing.
          if (after == 0) {
            ASSERT_EQ(f.find(b + place, e - 1), e - 1) << place << " level " << level;
          }
        }
      }
    }
  }
}

// A literal at every offset of texts from every alignment, up to two vectors
// beyond it, among near misses that pass the two-byte filter, and far on
// (the rare byte of a pair passes over the vector steps that lack it, and
// is dropped as a filter once many of them hold it without the pair).
TEST(KivRegexScan, LiteralFinderAcrossBoundariesAndAtTheEnd) {
  struct Case {
    const char* literal;
    const char* miss;  // filler made of near misses
  };
  const Case cases[] = {{"needle", "needlxnxxdle"}, {"ab", "aXbb"}, {"</b>", "<//b><b/>"},
                        {"abcdefghijklmnopqrstuvwxyz0123456789ABCD", "abcdefghijklmnopqrstuvwxyz"},
                        {"<b>", "xyz b> <x"},  // the rare first byte seldom in the filler
                        {"xa<", "ya<a"},       // the rare second byte in every step
                        {"xa<", "xaxa"}};      // and in none
  std::vector<size_t> offsets;
  for (size_t offset = 0; offset < 200; ++offset) offsets.push_back(offset);
  for (size_t offset : {511, 1024, 1100, 1537, 2049, 3001}) offsets.push_back(offset);
  for (int level : levels()) {
    AtLevel at(level);
    for (const Case& c : cases) {
      std::string lit = c.literal;
      RegexLiteralFinder f;
      f.init(lit.data(), int(lit.size()));
      // From every alignment of the start, the literal at every offset.
      for (size_t start = 0; start < 33; start += 4) {
        for (size_t offset : offsets) {
          for (size_t after : {size_t(0), size_t(1), size_t(31), size_t(70)}) {
            std::string text(start, '.');
            while (text.size() < start + offset) text += c.miss;
            text.resize(start + offset);
            text += lit;
            text += std::string(after, '.');
            const char* b = text.data() + start;
            const char* e = text.data() + text.size();
            ASSERT_EQ(f.find(b, e), b + offset) << lit << " at " << start << " + " << offset;
            // Cut one byte short of the literal's end: no occurrence.
            ASSERT_EQ(f.find(b, b + offset + lit.size() - 1), b + offset + lit.size() - 1)
                << lit << " at " << start << " + " << offset;
            // Searched from just past its start: none.
            ASSERT_EQ(f.find(b + offset + 1, e), e) << lit << " at " << start << " + " << offset;
          }
        }
      }
    }
  }
}

// Whole patterns whose candidates the finders give, with the match placed
// across the vectors' boundaries and ending at the very end of the text.
TEST(KivRegexScan, MatchesAcrossBoundariesAndAtTheEnd) {
  struct Case {
    const char* pattern;
    const char* match;   // what it finds
    const char* filler;  // bytes that start no match, some of them candidates
    int cutLength;       // the match left without its last byte, -1 for none
  };
  const Case cases[] = {
      {"needle", "needle", "needl nedle ", -1},
      {"[0-9]+", "2024", "ab.-", 3},
      {"cat|dog|bird", "bird", "bold ca do bi ", -1},
      {"ca|cat|dog", "ca", "c d ", -1},  // branches sharing a first byte: the first that matches
      {"<b>.*?</b>", "<b>x</b>", "<b <x> </b ", -1},
      {"[acegikmoq]+z", "mkz", "bdfh", -1},
      {"x", "x", "abc", -1},
  };
  for (int level : levels()) {
    AtLevel at(level);
    for (const Case& c : cases) {
      KivRegex r(KivString(c.pattern), 0);
      std::string m = c.match;
      for (size_t offset = 0; offset < 80; ++offset) {
        for (size_t after : {size_t(0), size_t(1), size_t(17), size_t(40)}) {
          std::string text;
          while (text.size() < offset) text += c.filler;
          text.resize(offset);
          text += m;
          text += std::string(after, ' ');
          int s, l, ws, wl, e;
          ASSERT_TRUE(r.match(text.data(), s, l, ws, wl, e, int(text.size())))
              << c.pattern << " at " << offset << " + " << after << " level " << level;
          EXPECT_EQ(s, int(offset)) << c.pattern << " at " << offset << " + " << after;
          EXPECT_EQ(l, int(m.size())) << c.pattern << " at " << offset << " + " << after;
          // Without its last byte.
          std::string cut = text.substr(0, offset + m.size() - 1);
          EXPECT_EQ(r.match(cut.data(), s, l, ws, wl, e, int(cut.size())), c.cutLength >= 0)
              << c.pattern << " cut at " << offset;
          if (c.cutLength >= 0) {
            EXPECT_EQ(l, c.cutLength) << c.pattern << " cut at " << offset;
          }
        }
      }
    }
  }
}

// Alternations of literals against a plain reading of their meaning: the
// leftmost start where a branch matches, the first such branch in the
// pattern's order. Branches share first bytes and prefixes, are shorter and
// longer than the eight bytes compared at once, and the texts of a few
// letters put matches and near misses at every place, the end included.
TEST(KivRegexScan, AlternationsMatchTheirFirstBranchAtEveryPlace) {
  const std::vector<std::vector<std::string>> cases = {
      {"abcdefgh", "abcdefga", "abc"},
      {"abcdefghijk", "abcdefghijb", "abcdefghij", "ba"},
      {"ab", "abc", "b"},
      {"aa", "a", "baaaaaaaaa"},
      {"\xe9\x80", "\xe9\x81" "a", "\x80"},
  };
  unsigned x = 12345u;
  auto next = [&x] {
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    return x;
  };
  for (int level : levels()) {
    AtLevel at(level);
    for (const auto& branches : cases) {
      std::string pattern;
      std::vector<std::string> literal;
      std::string alphabet;
      for (const std::string& b : branches) {
        if (!pattern.empty()) pattern += '|';
        pattern += b;
        literal.push_back(b);
        for (char c : literal.back())
          if (alphabet.find(c) == std::string::npos) alphabet += c;
      }
      alphabet += ' ';
      KivRegex r(KivString(pattern.c_str()), 0);
      for (int round = 0; round < 300; ++round) {
        // Pieces of branches cut short or whole, and random letters.
        std::string text;
        size_t size = next() % 90;
        while (text.size() < size) {
          if (next() % 3) {
            const std::string& b = literal[next() % literal.size()];
            text += b.substr(0, 1 + next() % b.size());
          } else {
            text += alphabet[next() % alphabet.size()];
          }
        }
        // Every match of the find-all loop against the plain reading.
        size_t pos = 0;
        for (;;) {
          size_t wantStart = text.size(), wantLength = 0;
          for (size_t q = pos; q < text.size() && wantStart == text.size(); ++q)
            for (const std::string& b : literal)
              if (text.compare(q, b.size(), b) == 0) {
                wantStart = q;
                wantLength = b.size();
                break;
              }
          int s, l, ws, wl, e;
          bool found = r.match(text.data() + pos, s, l, ws, wl, e, int(text.size() - pos));
          ASSERT_EQ(found, wantStart < text.size()) << pattern << " in '" << text << "' from " << pos;
          if (!found) break;
          ASSERT_EQ(pos + size_t(s), wantStart) << pattern << " in '" << text << "' from " << pos;
          ASSERT_EQ(size_t(l), wantLength) << pattern << " in '" << text << "' from " << pos;
          ASSERT_EQ(ws, s);
          ASSERT_EQ(wl, l);
          pos = wantStart + wantLength;
        }
      }
    }
  }
}

}  // namespace kivregex_scan_test
