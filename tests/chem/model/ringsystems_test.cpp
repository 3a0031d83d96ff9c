// Tests of ring-system chemicals: the ring systems of one structure and the
// distinct ones of a list (biphenyl, fused and spiro rings, no rings), and
// the skeleton of removeRings (phenylacetic acid, stripped substituents,
// the ring-size limit, nitro groups) with the label lists of two numberings
// of one molecule paired position by position.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "tests/chem/model/chemfixture.h"

namespace ringsystems_test {

Chemical fromSmiles(const std::string& text) {
  KivString error;
  Chemical c(KivString(text.c_str()), &error);
  EXPECT_FALSE(c.isNull()) << text << ": " << error.c_str();
  return c;
}

std::string usmiles(const Chemical& c) { return c->smiles(6, -1).c_str(); }

std::vector<std::string> systemsOf(const GVector<Chemical>& v) {
  std::vector<std::string> out;
  for (int i = 0; i < v.size(); ++i) out.push_back(usmiles(v[i]));
  return out;
}

// A placeholder's text: the SMILES before the NUL, the numbers after it.
struct Placeholder {
  std::string smiles;
  std::vector<int> labels;
};

Placeholder readPlaceholder(const S_KIV_AT& a) {
  Placeholder p;
  std::string t(a.text.c_str(), size_t(a.text.length()));
  size_t nul = t.find('\0');
  EXPECT_NE(std::string::npos, nul) << t;
  if (nul == std::string::npos) return p;
  p.smiles = t.substr(0, nul);
  std::string rest = t.substr(nul + 1);
  for (size_t s = 0; s < rest.size();) {
    size_t e = rest.find(',', s);
    if (e == std::string::npos) e = rest.size();
    p.labels.push_back(std::stoi(rest.substr(s, e - s)));
    s = e + 1;
  }
  return p;
}

std::vector<int> placeholders(const Chemical& c) {
  std::vector<int> out;
  for (int i = 0; i < c->nAtoms(); ++i)
    if (c->atom(i).element() == EL_R1) out.push_back(i);
  return out;
}

TEST(RingSystems, OneStructure) {
  struct Case {
    const char* smiles;
    std::vector<const char*> systems;  // unique SMILES in order
  } cases[] = {
      {"c1ccccc1-c1ccccc1", {"c1ccccc1", "c1ccccc1"}},
      {"c1ccc2ccccc2c1", {"c1ccc2ccccc2c1"}},
      // Spiro rings share an atom through ring bonds: one system.
      {"C1CCC2(CC1)CCCC2", {"C1CCC2(CC1)CCCC2"}},
      {"C1CCCCC1CCc1ccccn1", {"C1CCCCC1", "c1ccncc1"}},
      {"CCC(=O)O", {}},
  };
  for (const Case& c : cases) {
    Chemical m = fromSmiles(c.smiles);
    std::vector<std::string> want;
    for (const char* s : c.systems) want.push_back(usmiles(fromSmiles(s)));
    std::vector<std::string> got = systemsOf(m->getRingSystemChemical());
    std::multiset<std::string> a(want.begin(), want.end()), b(got.begin(), got.end());
    EXPECT_EQ(a, b) << c.smiles;
    // The structure itself keeps its atoms.
    EXPECT_EQ(fromSmiles(c.smiles)->nAtoms(), m->nAtoms()) << c.smiles;
  }
}

TEST(RingSystems, DistinctSystemsOfAList) {
  GVector<Chemical> one;
  one.append(fromSmiles("c1ccccc1-c1ccccc1"));
  EXPECT_EQ(std::vector<std::string>{usmiles(fromSmiles("c1ccccc1"))},
            systemsOf(ChemicalData::getRingSystemChemical(one)));

  GVector<Chemical> list;
  list.append(fromSmiles("c1ccccc1-c1ccccc1"));
  list.append(Chemical());
  list.append(fromSmiles("c1ccc2ccccc2c1C1CCCCC1"));
  list.append(fromSmiles("OCC"));
  list.append(fromSmiles("C1CCCCC1c1ccccc1"));
  std::vector<std::string> got = systemsOf(ChemicalData::getRingSystemChemical(list));
  std::set<std::string> want = {usmiles(fromSmiles("c1ccccc1")), usmiles(fromSmiles("C1CCCCC1")),
                                usmiles(fromSmiles("c1ccc2ccccc2c1"))};
  EXPECT_EQ(want.size(), got.size());
  EXPECT_EQ(want, std::set<std::string>(got.begin(), got.end()));
  EXPECT_TRUE(ChemicalData::getRingSystemChemical(GVector<Chemical>()).isEmpty());
}

TEST(RingSystems, RemoveRingsOnPhenylaceticAcid) {
  Chemical c = fromSmiles("OC(=O)Cc1ccccc1");
  c->removeRings(false);
  ASSERT_EQ(3, c->nAtoms());
  std::vector<int> ph = placeholders(c);
  ASSERT_EQ(2u, ph.size());
  int ch2 = -1;
  for (int i = 0; i < c->nAtoms(); ++i)
    if (c->atom(i).element() == EL_C) ch2 = i;
  ASSERT_GE(ch2, 0);
  EXPECT_STREQ("3", c->atom(ch2).text.c_str());
  EXPECT_EQ(2, c->atom(ch2).nNbr);
  std::set<std::string> texts;
  std::set<std::set<int>> lists;
  for (int p : ph) {
    EXPECT_EQ(1, c->atom(p).nNbr);
    EXPECT_EQ(&c->atom(ch2), c->atom(p).nbr[0]);
    Placeholder r = readPlaceholder(c->atom(p));
    texts.insert(r.smiles);
    lists.insert(std::set<int>(r.labels.begin(), r.labels.end()));
    EXPECT_FALSE(fromSmiles(r.smiles).isNull()) << r.smiles;
  }
  // The ring's text is the SMILES of the six ring carbons, its attachment
  // marked; the carboxyl's that of the three group atoms.
  Chemical ring;
  for (const std::string& t : texts)
    if (t.find('c') != std::string::npos) ring = fromSmiles(t);
  ASSERT_FALSE(ring.isNull());
  EXPECT_EQ(6, ring->nAtoms());
  EXPECT_EQ((std::set<std::set<int>>{{0, 1, 2}, {4, 5, 6, 7, 8, 9}}), lists);
}

TEST(RingSystems, RemoveRingsShapes) {
  struct Case {
    const char* smiles;
    bool strip;
    int atoms, placeholders;
  } cases[] = {
      {"Cc1ccccc1", false, 2, 1},
      // Stripped: the methyl goes before the ring is collapsed.
      {"Cc1ccccc1", true, 1, 1},
      {"CCc1ccccc1", true, 1, 1},
      {"OCc1ccccc1", true, 1, 1},
      {"CCCc1ccccc1", true, 4, 1},
      {"c1ccccc1-c1ccccc1", false, 2, 2},
      {"c1ccc2ccccc2c1", false, 1, 1},
      // Rings of at most eight atoms collapse, larger ones stay.
      {"C1CCCCCCC1", false, 1, 1},
      {"C1CCCCCCCC1", false, 9, 0},
      {"C1CCCCCCCCCCC1", false, 12, 0},
      // Without rings only carboxyl and nitro groups collapse.
      {"CCC(=O)O", false, 3, 1},
      {"CC[N+](=O)[O-]", false, 3, 1},
      {"[O-][N+](=O)c1ccc(cc1)C(=O)O", false, 3, 3},
      {"CCOCC", false, 5, 0},
  };
  for (const Case& c : cases) {
    Chemical m = fromSmiles(c.smiles);
    m->removeRings(c.strip);
    EXPECT_EQ(c.atoms, m->nAtoms()) << c.smiles << " strip " << c.strip;
    EXPECT_EQ(size_t(c.placeholders), placeholders(m).size()) << c.smiles;
  }
  // The large ring's atoms keep their former indices as texts.
  Chemical big = fromSmiles("C1CCCCCCCC1");
  big->removeRings(false);
  for (int i = 0; i < big->nAtoms(); ++i)
    EXPECT_EQ(std::to_string(i), big->atom(i).text.c_str());
}

// Two groups with one text pair their label lists position by position:
// the pairs must map the first numbering's group onto the second's, atom
// by atom and bond by bond.
TEST(RingSystems, LabelListsOfMatchingGroupsCorrespond) {
  struct Pair {
    const char* a;
    const char* b;
  } pairs[] = {
      {"OC(=O)Cc1ccc(F)c(Cl)c1", "Clc1cc(CC(O)=O)ccc1F"},
      {"c1ccc2c(c1)cccc2CC", "CCc1cccc2ccccc12"},
      {"CC[N+](=O)[O-]", "[O-][N+](=O)CC"},
  };
  for (const Pair& p : pairs) {
    Chemical a0 = fromSmiles(p.a), b0 = fromSmiles(p.b);
    Chemical a = fromSmiles(p.a), b = fromSmiles(p.b);
    a->removeRings(false);
    b->removeRings(false);
    std::vector<int> pa = placeholders(a), pb = placeholders(b);
    ASSERT_EQ(pa.size(), pb.size()) << p.a;
    int paired = 0;
    for (int i : pa) {
      Placeholder ga = readPlaceholder(a->atom(i));
      for (int k : pb) {
        Placeholder gb = readPlaceholder(b->atom(k));
        if (gb.smiles != ga.smiles) continue;
        ++paired;
        ASSERT_EQ(ga.labels.size(), gb.labels.size()) << ga.smiles;
        size_t n = ga.labels.size();
        for (size_t x = 0; x < n; ++x) {
          const S_KIV_AT& ax = a0->atom(ga.labels[x]);
          const S_KIV_AT& bx = b0->atom(gb.labels[x]);
          EXPECT_EQ(ax.element(), bx.element()) << ga.smiles << " position " << x;
          EXPECT_EQ(ax.nNbr, bx.nNbr) << ga.smiles << " position " << x;
          for (size_t y = 0; y < n; ++y) {
            const S_BO* ba = a0->findBondByAtoms(&ax, &a0->atom(ga.labels[y]));
            const S_BO* bb = b0->findBondByAtoms(&bx, &b0->atom(gb.labels[y]));
            EXPECT_EQ(ba == nullptr, bb == nullptr) << ga.smiles << " " << x << "-" << y;
            if (ba && bb && !(ba->flags & BO_AROMATIC)) {
              EXPECT_EQ(ba->type, bb->type) << ga.smiles << " " << x << "-" << y;
            }
          }
        }
      }
    }
    EXPECT_GE(paired, int(pa.size())) << p.a;
  }
}

}  // namespace ringsystems_test
