// Tests of the residue helpers: atom lookup within one residue, element
// symbols, the backbone hydrogen-bond partner on two antiparallel strands
// built in the test, and the consensus marks.
#include "engine/util/reshelp.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "engine/objects/model/objtree.h"

namespace reshelp_test {

// Two antiparallel strands A (residues 0-4) and B (5-9) in one molecule,
// 3.3 apart along x and 4.1 apart in y; residue j of B lies across from
// residue 4 - j of A. Residues 0, 2, 4 of each strand point their N-H and
// C=O at the other strand (the hydrogen-bonded pairs A0-B4, A2-B2, A4-B0),
// the others point away. Atoms n, hn, ca, c, o; each hn and o is bonded
// from its n and c, each n from the c before it.
struct Strands {
  S_ML ml{};
  S_RE re[10]{};
  S_AT at[50]{};
  S_AT* nb[50][2]{};
  S_ATCD code{};

  Strands() {
    std::strcpy(code.element, "fe");
    const char* names[5] = {"n", "hn", "ca", "c", "o"};
    ml.firstRes = &re[0];
    for (int r = 0; r < 10; r++) {
      bool b = r >= 5;
      int k = b ? r - 5 : r;
      double x = 3.3 * (b ? 4 - k : k), y = b ? 4.1 : 0;
      // Even residues face the other strand: +y on A, -y on B.
      double side = (k % 2 == 0 ? 1 : -1) * (b ? -1 : 1);
      double dir = b ? -1 : 1;  // N before C along the strand
      re[r].ml = &ml;
      re[r].next = r < 9 ? &re[r + 1] : nullptr;
      re[r].firstAtom = &at[5 * r];
      const double pos[5][2] = {{x - 0.6 * dir, y},      {x - 0.6 * dir, y + 1.0 * side}, {x, y - 0.5 * side},
                                {x + 0.6 * dir, y},      {x + 0.6 * dir, y + 1.23 * side}};
      for (int i = 0; i < 5; i++) {
        S_AT& a = at[5 * r + i];
        std::strcpy(a.name, names[i]);
        a.re = &re[r];
        a.code = &code;
        a.x = pos[i][0];
        a.y = pos[i][1];
        a.next = 5 * r + i < 49 ? &at[5 * r + i + 1] : nullptr;
        S_AT* from = i == 0 ? (r ? &at[5 * r - 2] : nullptr) : i == 1 ? &at[5 * r] : i == 4 ? &at[5 * r + 3]
                                                                                           : &at[5 * r];
        nb[5 * r + i][0] = from;
        a.nb = nb[5 * r + i];
      }
    }
  }
  S_AT* hn(int r) { return &at[5 * r + 1]; }
  S_AT* o(int r) { return &at[5 * r + 4]; }
};

TEST(ResHelp, AtomByName) {
  Strands s;
  EXPECT_EQ(fnnaat(&s.re[3], "c"), &s.at[18]);
  EXPECT_EQ(fnnaat(&s.re[3], "n"), &s.at[15]);
  // Names of the next residue are not found.
  S_RE single = s.re[3];
  for (int i = 0; i < 5; i++) s.at[15 + i].re = &single;
  single.firstAtom = &s.at[15];
  s.at[17].re = &s.re[4];  // ca now belongs elsewhere: the search stops before it
  EXPECT_EQ(fnnaat(&single, "hn"), &s.at[16]);
  EXPECT_EQ(fnnaat(&single, "c"), nullptr);
  EXPECT_EQ(fnnaat(&s.re[0], "cb"), nullptr);
  EXPECT_EQ(fnnaat(nullptr, "n"), nullptr);
}

TEST(ResHelp, ElementSymbol) {
  Strands s;
  EXPECT_STREQ(mendName(&s.at[0]), "Fe");
  S_ATCD c{};
  std::strcpy(c.element, "c");
  s.at[1].code = &c;
  EXPECT_STREQ(mendName(&s.at[1]), "C");
}

TEST(ResHelp, HydrogenBondPartner) {
  Strands s;
  struct Case {
    S_AT* h;
    S_AT* o;
    int direction;
    S_RE* partner;
  } cases[] = {
      // One residue: the partner across, then its neighbour in the direction.
      {s.hn(2), s.o(2), 1, &s.re[8]},  // A2 pairs with B2 (7); after it B3
      {s.hn(7), s.o(7), 0, &s.re[1]},  // B2 looking back finds A2; before it A1
      {s.hn(4), s.o(4), 1, &s.re[6]},  // A4 with B0 (5); after it B1
      {s.hn(0), s.o(0), 1, nullptr},   // A0 with B4, the last residue: none after it
      {s.hn(1), s.o(1), 1, nullptr},   // pointing away: no partner
      {s.hn(2), s.o(2), 0, nullptr},   // nothing before A2 pairs with it
      // The oxygen of the residue before A3 and the hydrogen after it.
      {s.hn(4), s.o(2), 1, &s.re[7]},  // O(A2)-H(B2) and O(B0)-H(A4): B2
      {s.hn(9), s.o(7), 0, &s.re[0]},  // O(B2)-H(A2) and O(A0)-H(B4): A0
      {nullptr, s.o(2), 1, nullptr},
      {s.hn(9), s.o(9), 1, nullptr},   // the last residue has none after it
  };
  for (const Case& c : cases)
    EXPECT_EQ(fnhbre(c.h, c.o, c.direction), c.partner)
        << (c.h ? c.h->re - s.re : -1) << " " << c.o->re - s.re << " " << c.direction;
}

TEST(ResHelp, ConsensusMarks) {
  struct {
    char a, b, mark;
  } cases[] = {{'S', 'T', '~'}, {'A', 'G', '^'}, {'G', 'S', '^'}, {'A', 'F', '#'}, {'K', 'K', 'K'},
               {'W', 'D', '.'}, {'D', 'E', '-'}, {'K', 'R', '+'}, {'N', 'Q', '~'}, {'A', 'T', '.'},
               {'L', 'V', '#'}, {'-', 'A', '.'}};
  for (const auto& c : cases) {
    EXPECT_EQ(cons2Char(c.a, c.b), c.mark) << c.a << c.b;
    EXPECT_EQ(cons2Char(c.b, c.a), c.mark) << c.b << c.a;
  }
}

}  // namespace reshelp_test
