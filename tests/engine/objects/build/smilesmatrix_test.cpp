// Tests of the matrix SMILES reader: bonds and elements of rings, branches,
// fragments and bracket hydrogens, the caret errors, the screening key and
// count of the syntax scan, and the matrix print of a parse into scratch.
#include "engine/objects/build/smilesmatrix.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/engine/testshell.h"

namespace smilesmatrix_test {

// Runs SMILES texts through bondSmiles, maskSmiles and fnsmty and compares what they return, store
// and report with literal tables. The fixture's parse helper flattens the two matrices of
// bondSmiles into one string, so a whole molecule is checked by a single comparison. The error
// tests capture the reported text through testshell::errorsOf and compare it in full, so an extra
// or missing line fails too. The scan test feeds the same text to maskSmiles and bondSmiles and
// requires both to agree on the atom count.
class SmilesMatrixTest : public testshell::ShellOutputTest {
protected:
  // "e0 e1 ...|i-j:t ..." of a parse into buffers of 64 atoms, or "error".
  std::string parse(const char* smiles) {
    // On entry n carries the capacity; on return it holds the atom count. The second buffer needs
    // 2 * cap * cap bytes because two square matrices lie in it back to back.
    const int cap = 64;
    std::vector<unsigned char> el(cap), m(2 * cap * cap);
    // The reader takes the addresses of these pointers, yet the results are read from el and m
    // below, so this helper relies on the parse filling the caller's own storage.
    unsigned char* e = el.data();
    unsigned char* mm = m.data();
    int n = cap;
    if (!bondSmiles(smiles, &n, &e, &mm)) return "error";
    std::string s;
    for (int i = 0; i < n; i++) s += (i ? " " : "") + std::to_string(el[i]);
    s += "|";
    bool first = true;
    // The stride is the returned n, not cap: connection (i, j) is at i * n + j, and its bond type
    // lies n * n bytes further on. For three atoms, pair 1-2 is at 5 and its type at 14.
    for (int i = 0; i < n; i++)
      for (int j = i + 1; j < n; j++) {
        // Only pairs with i < j are printed, so the mirrored half of both matrices has to be
        // checked here or an asymmetry would go unnoticed.
        EXPECT_EQ(m[i * n + j], m[j * n + i]);
        EXPECT_EQ(m[n * n + i * n + j], m[n * n + j * n + i]);
        // Presence is decided by the first matrix, not by the type, because a bond may have type
        // 0: "C?C" has to print 0-1:0 instead of losing the bond.
        if (!m[i * n + j]) continue;
        s += (first ? "" : " ") + std::to_string(i) + "-" + std::to_string(j) + ":" +
             std::to_string(m[n * n + i * n + j]);
        first = false;
      }
    return s;
  }
};

TEST_F(SmilesMatrixTest, BondsAndElementsFollowTheText) {
  struct Case {
    const char* smiles;
    const char* expected;
  };
  // Hydrogens written in brackets take indices right after their atom and shift the later ones:
  // "[CH3]C" gives 6 1 1 1 6, so the second carbon is atom 4. Type 4 marks an aromatic bond.
  const Case cases[] = {
      {"C1CCCCC1", "6 6 6 6 6 6|0-1:1 0-5:1 1-2:1 2-3:1 3-4:1 4-5:1"},
      {"c1ccccc1", "6 6 6 6 6 6|0-1:4 0-5:4 1-2:4 2-3:4 3-4:4 4-5:4"},
      // A bond symbol before the opening digit is dropped; one before the
      // closing digit types the closure.
      {"C=1CCC1", "6 6 6 6|0-1:1 0-3:1 1-2:1 2-3:1"},
      {"C1CCC=1", "6 6 6 6|0-1:1 0-3:2 1-2:1 2-3:1"},
      // An aliphatic ring end makes the default closure single.
      {"C1cccc1", "6 6 6 6 6|0-1:1 0-4:1 1-2:4 2-3:4 3-4:4"},
      {"c1ccccc1C", "6 6 6 6 6 6 6|0-1:4 0-5:4 1-2:4 2-3:4 3-4:4 4-5:4 5-6:1"},
      {"C%10CC%10C1CC1", "6 6 6 6 6 6|0-1:1 0-2:1 1-2:1 2-3:1 3-4:1 3-5:1 4-5:1"},
      {"[CH3]C", "6 1 1 1 6|0-1:1 0-2:1 0-3:1 0-4:1"},
      {"[NH4+]", "7 1 1 1 1|0-1:1 0-2:1 0-3:1 0-4:1"},
      {"CC(=O)[O-]", "6 6 8 8|0-1:1 1-2:2 1-3:1"},
      {"[Na+].CC(=O)[O-]", "11 6 6 8 8|1-2:1 2-3:2 2-4:1"},
      {"CC.C(C(C(C)C)C)C", "6 6 6 6 6 6 6 6 6|0-1:1 2-3:1 2-8:1 3-4:1 3-7:1 4-5:1 4-6:1"},
      {"CC#N", "6 6 7|0-1:1 1-2:3"},
      {"C?C/C=C\\Cl", "6 6 6 6 17|0-1:0 1-2:1 2-3:2 3-4:1"},
      {"BrCBr", "35 6 35|0-1:1 1-2:1"},
      {"[13C@@H](F)(Cl)Br", "6 1 9 17 35|0-1:1 0-2:1 0-3:1 0-4:1"},
      {"[Fe++]", "26|"},
      {"*A", "0 255|0-1:1"},
      {"[nH]1cccc1", "7 1 6 6 6 6|0-1:1 0-2:4 0-5:4 2-3:4 3-4:4 4-5:4"},
  };
  for (const Case& c : cases) EXPECT_EQ(parse(c.smiles), c.expected) << c.smiles;
}

TEST_F(SmilesMatrixTest, ErrorsPointAtTheFault) {
  struct Case {
    const char* smiles;
    const char* parseError;  // the second line bondSmiles writes
    const char* maskError;   // the same for maskSmiles, "" when it accepts
  };
  // The caret stands under the offending character, after the same eight-character prefix as the
  // echoed text: in "C+C" it is at column 9, below the plus. Several texts refused by the parse
  // pass the scan, which is why the two expectations are separate.
  const Case cases[] = {
      {"(C)C", " Error> ^---cannot branch from the very start of the SMILES string", ""},
      {"C+C", " Error>  ^---unrecognized token in SMILES-string",
       " Error>  ^---unrecognized token in SMILES-string"},
      {"CC)", " Error>   ^---unmatched ) in SMILES string", " Error>   ^---unmatched ) in SMILES string"},
      {"C%00C", " Error>  ^---bad ring in SMILES string", " Error>  ^---bad ring in SMILES string"},
      {"C%30C", " Error>  ^---bad ring in SMILES string", " Error>  ^---bad ring in SMILES string"},
      {"C%1", " Error>  ^---bad ring in SMILES string", " Error>  ^---bad ring in SMILES string"},
      {"1CC1", " Error> ^---bad ring in SMILES string", ""},
      {"CC1CC", " Error>   ^---ring is not closed", ""},
      {"C[Xx]", " Error>   ^---unknown chemical element", ""},
      {"C[se]", " Error>   ^---unknown chemical element", ""},
      {"CXe",
       " Error>  ^---unknown chemical element (atoms other than B,C,N,O,P,S,F,Cl,Br,I need to be bracketed)",
       ""},
      {"[CH3+x]", " Error>      ^---unrecognized data within brackets", ""},
      {"C[=C]", " Error>   ^---bad bracketed atom in SMILES string",
       " Error>   ^---bad bracketed atom in SMILES string"},
  };
  for (const Case& c : cases) {
    // Zero and null pointers ask for the reader's own scratch storage, so no capacity has to be
    // chosen here.
    int n = 0;
    unsigned char *e = nullptr, *m = nullptr;
    std::string err = testshell::errorsOf([&] { EXPECT_EQ(bondSmiles(c.smiles, &n, &e, &m), 0) << c.smiles; });
    EXPECT_EQ(err, std::string(" Error> ") + c.smiles + "\n" + c.parseError + "\n") << c.smiles;
    int count = 0;
    uint32_t key = 0;
    int ok = 0;
    err = testshell::errorsOf([&] { ok = maskSmiles(c.smiles, &count, &key); });
    // An empty maskError means the scan must accept the text, and its messages are then shown only
    // if that expectation fails.
    if (*c.maskError) {
      EXPECT_EQ(ok, 0) << c.smiles;
      EXPECT_EQ(err, std::string(" Error> ") + c.smiles + "\n" + c.maskError + "\n") << c.smiles;
    } else {
      EXPECT_EQ(ok, 1) << c.smiles << err;
    }
  }
}

TEST_F(SmilesMatrixTest, NumberedErrors) {
  struct Case {
    const char* smiles;
    int capacity;
    const char* error;
  };
  const Case cases[] = {
      {"", 8, " Error> [893] SMILES string is empty\n"},
      {"C(C", 8, " Error> [894] missing ) in SMILES string\n"},
      {".", 8,
       " Error> [897] vek-absurd: no atoms in SMILES string\n"
       " Error> [901] while traversing SMILES string \".\"\n"},
      {"[CH4]", 4, " Error> [898] SMILES string has 5 atoms > 4 (hard limit for bond matrix)\n"},
  };
  for (const Case& c : cases) {
    // Sized for the largest capacity in the table, 8 atoms and 2 * 8 * 8 bytes. The limit of 4 is
    // therefore imposed through n alone: "[CH4]" counts five atoms with its hydrogens and is
    // refused.
    std::vector<unsigned char> el(8), m(128);
    unsigned char* e = el.data();
    unsigned char* mm = m.data();
    int n = c.capacity;
    EXPECT_EQ(testshell::errorsOf([&] { EXPECT_EQ(bondSmiles(c.smiles, &n, &e, &mm), 0) << c.smiles; }),
              c.error)
        << c.smiles;
  }
  int count = 0;
  uint32_t key = 0;
  EXPECT_EQ(testshell::errorsOf([&] { EXPECT_EQ(maskSmiles("C[CH3", &count, &key), 0); }),
            " Error> [892] missing ] in SMILES string\n");
}

TEST_F(SmilesMatrixTest, ScanCountsLikeTheParseAndSetsKeyBits) {
  struct Case {
    const char* smiles;
    uint32_t key;
  };
  // Ring bits follow the number of closures, not the digits written: "C%12CC%12" sets just the
  // first. Elements fill a run of bits by occurrence, so the four oxygens of "OP(=O)(O)O" set bits
  // 5 to 8, which is 0x1e0, and its phosphorus sets bit 10.
  const uint32_t ring1 = 1u << 25, ring2 = 1u << 26, aro = 1u << 20, dbl = 1u << 21, tri = 1u << 22;
  const Case cases[] = {
      {"c1ccccc1", aro | ring1},
      {"CC(=O)N", dbl | (1u << 5) | (1u << 0)},
      {"NCCNCNCNCNCN", 0x1fu},  // six nitrogens: bits 0-4, the sixth on bit 0
      {"C#N", tri | 1u},
      {"OP(=O)(O)O", dbl | 0x1e0u | (1u << 10)},
      {"CSSC", (1u << 15) | (1u << 16)},
      {"[Na+].[Cl-]", 0},
      {"[nH]1ccnc1", aro | 1u | 2u | ring1},
      {"C1CC2CC12", ring1 | ring2},
      {"C%12CC%12", ring1},
      {"[CH3]C", 0},
      {"c1ccc:c1", aro | ring1},
  };
  for (const Case& c : cases) {
    // Starting at -1 keeps a scan that never stores its count from matching the parse by chance.
    int count = -1;
    uint32_t key = 0;
    ASSERT_EQ(maskSmiles(c.smiles, &count, &key), 1) << c.smiles;
    EXPECT_EQ(key, c.key) << c.smiles;
    std::vector<unsigned char> el(64), m(2 * 64 * 64);
    unsigned char* e = el.data();
    unsigned char* mm = m.data();
    int n = 64;
    ASSERT_EQ(bondSmiles(c.smiles, &n, &e, &mm), 1) << c.smiles;
    // Bracket hydrogens have to be included by the scan as well: "[CH3]C" is five atoms for both
    // functions.
    EXPECT_EQ(count, n) << c.smiles;
  }
}

TEST_F(SmilesMatrixTest, ParseIntoScratchPrintsTheMatrices) {
  int n = 0;
  // Both pointers are dereferenced after the call, so the reader must have pointed them at its
  // storage; the test does not free them.
  unsigned char *e = nullptr, *m = nullptr;
  ASSERT_EQ(bondSmiles("CO", &n, &e, &m), 1);
  ASSERT_EQ(n, 2);
  EXPECT_EQ(e[0], 6);
  EXPECT_EQ(e[1], 8);
  EXPECT_EQ(testshell::drain(out), "   co   \n c .1 c \n o 1. o \n   co   \n");
}

TEST_F(SmilesMatrixTest, BuilderTokens) {
  struct Case {
    const char* text;
    int bracket;
    int ok, charge, valence, aromatic, width;
  };
  // Bracketed rows start just past the opening bracket. Their width covers the element symbol
  // alone, so "Fe+2]" gives 2 and "NH3+]" gives 1. Their valence is negative, one below minus the
  // hydrogen count: -4 for "NH3+]", -1 for "K+]".
  const Case cases[] = {
      {"C", 0, 1, 0, 6, 0, 1},   {"n", 0, 1, 0, 4, 1, 1},    {"s", 0, 1, 0, 2, 1, 1},
      {"Cl", 0, 1, 0, 0, 0, 2},  {"X", 0, 1, 0, 0, 0, 1},    {"b", 0, 0, 0, 0, 0, 1},
      {"K", 0, 0, 0, 0, 0, 1},   {"K+]", 1, 1, 1, -1, 0, 1}, {"NH3+]", 1, 1, 1, -4, 0, 1},
      {"Fe+2]", 1, 1, 2, -1, 0, 2}, {"Qq]", 1, 0, 0, 0, 0, 2}, {"O--]", 1, 1, -2, -1, 0, 1},
  };
  for (const Case& c : cases) {
    S_SMILES_TYPE t{};
    int width = 0;
    std::string err = testshell::errorsOf([&] { EXPECT_EQ(fnsmty(c.text, 0, &t, &width, c.bracket), c.ok) << c.text; });
    // A message must appear exactly when the token is refused; an accepted token has to stay
    // silent.
    EXPECT_EQ(err.empty(), c.ok == 1) << c.text << err;
    // For refused tokens the remaining columns of the row are placeholders and are not compared.
    if (!c.ok) continue;
    EXPECT_EQ(t.charge, c.charge) << c.text;
    EXPECT_EQ(t.valence, c.valence) << c.text;
    EXPECT_EQ(t.aromatic, c.aromatic) << c.text;
    EXPECT_EQ(width, c.width) << c.text;
  }
}

}  // namespace smilesmatrix_test
