// Counts of patterns follow every edit of a chemical: the match states a
// chemical keeps from one count to the next (and those a Nof line or a
// table pass keeps of its pattern) must answer as a copy of the edited
// chemical that keeps none. Each case counts the functional-group patterns
// of tests/data/smiles/group_smarts.txt in every row (filling the states),
// edits the rows by a command or in place (a bond order, a charge, a
// hydrogen count), and compares the counts of a Nof line, of a table
// column and of countFragment with those of a fresh copy of each row; and
// columns added before an edit and built after it (build column passes over
// a column whose chemicals and values are as they were when it was
// computed) hold the counts of the fresh copies.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "base/values/kivbitset.h"
#include "chem/model/chemdata.h"
#include "chem/model/chemical.h"
#include "engine/shell/interp/vkwords.h"  // WD_IARRAY
#include "engine/shell/vars/vkvars.h"
#include "tables/shell/vektable.h"
#include "tests/engine/io/read/chemtablefixture.h"
#include "tests/sourcedir.h"

namespace countcache_test {

std::vector<std::string> groupPatterns() {
  std::vector<std::string> out;
  std::ifstream in(testsource::sourceDir() + "/tests/data/smiles/group_smarts.txt");
  for (std::string line; std::getline(in, line);) {
    std::istringstream fields(line);
    std::string label, smarts;
    if (fields >> label >> smarts) out.push_back(smarts);
  }
  return out;
}

// Nitro groups in both forms, an acid, an amine, an ester, an ammonium, a
// phenol and a fused aromatic halide: every case changes some of their
// counts.
const char kRows[] =
    "O=N(=O)c1ccccc1\n"
    "OC(=O)c1ccc(N)cc1\n"
    "CCOC(=O)CC[N+](C)(C)C\n"
    "Oc1ccc(cc1)[N+](=O)[O-]\n"
    "Clc1ccc2ncccc2c1\n";

class CountCacheTest : public chemtablefixture::ChemTableReaderTest {
protected:
  std::vector<std::string> patterns = groupPatterns();

  S_VAPTAY* mols() {
    S_VATB* t = table("c");
    return t ? VekTable(t).findParrayColumnByName("mol", 1) : nullptr;
  }
  ChemicalData* row(int i) {
    S_VAPTAY* p = mols();
    return p && i < p->size ? static_cast<ChemicalData*>(p->pt[i]) : nullptr;
  }
  int rows() {
    S_VAPTAY* p = mols();
    return p ? p->size : 0;
  }
  // The integers an I_ variable holds, blank separated.
  std::string printedValue(const std::string& name) {
    run(("print " + name + "\n").c_str());
    return printed;
  }
  // Every pattern counted in every row by a Nof line, the counts of a
  // line on a line of their own.
  std::string nofLines() {
    std::string out;
    for (const std::string& p : patterns) {
      run(("I_n = Nof(c.mol \"" + p + "\")\n").c_str());
      EXPECT_EQ(reported, "") << p;
      out += printedValue("I_n");
    }
    return out;
  }
  // Every pattern as a column of the table.
  void addColumns() {
    std::string script;
    for (size_t k = 0; k < patterns.size(); k++)
      script += "add column c function=\"Nof_Fragments(mol,'" + patterns[k] + "')\" name=\"n" +
                std::to_string(k) + "\"\n";
    run(script.c_str());
    EXPECT_EQ(reported, "");
  }
  // The columns' values, a column on a line of its own; deleted after when
  // asked.
  std::string columnValues(bool remove) {
    std::string out;
    for (size_t k = 0; k < patterns.size(); k++) {
      run(("print c.n" + std::to_string(k) + "\n").c_str());
      out += printed;
      if (remove) run(("delete c.n" + std::to_string(k) + "\n").c_str());
    }
    return out;
  }
  // The same as columns of the table, built again after they were added.
  std::string columns() {
    addColumns();
    run("build column c\n");
    EXPECT_EQ(reported, "");
    return columnValues(true);
  }
  // The rows counted directly (each row's own kept state), and as fresh
  // copies that keep none, one line per pattern.
  void countRows(std::string* kept, std::string* fresh) {
    for (const std::string& p : patterns) {
      Chemical q(KivString(p.c_str()), nullptr);
      ASSERT_FALSE(q.isNull()) << p;
      std::string k, f;
      for (int i = 0; i < rows(); i++) {
        ChemicalData* d = row(i);
        ASSERT_NE(d, nullptr);
        ++d->refCount;
        Chemical held(d);
        Chemical copy = held.makeCopy();
        k += std::to_string(d->countFragment(q.data(), 0, nullptr, KivBitSet(), false, 0)) + " ";
        f += std::to_string(copy->countFragment(q.data(), 0, nullptr, KivBitSet(), false, 0)) + " ";
      }
      *kept += k + "\n";
      *fresh += f + "\n";
    }
  }
};

// The first atom of an element in a row, or -1.
int firstOf(ChemicalData* c, int element) {
  for (int i = 0; i < c->nAtoms(); i++)
    if (c->atom(i).element() == element) return i;
  return -1;
}

TEST_F(CountCacheTest, CountsFollowEveryEdit) {
  ASSERT_EQ(patterns.size(), 45u) << "tests/data/smiles/group_smarts.txt";
  struct Case {
    const char* what;
    const char* command;                        // a console edit, or null
    std::function<void(ChemicalData*)> inPlace;  // else an edit of each row
    bool changes;                               // some count changes
  };
  const Case cases[] = {
      {"normalise", "modify c.mol auto\n", nullptr, false},
      {"replace", "modify c.mol \"C(=O)O\" \"C(=O)N\"\n", nullptr, true},
      {"build hydrogens", "build hydrogen chemical c.mol\n", nullptr, false},
      {"delete hydrogens", "build hydrogen chemical c.mol\ndelete hydrogen c.mol\n", nullptr, false},
      {"2D layout", "make flat c.mol\n", nullptr, false},
      // A single bond of the first carbon made double where it was single.
      {"bond order", nullptr,
       [](ChemicalData* c) {
         for (int k = 0; k < c->nBonds(); k++)
           if (c->bond(k).type == 1 && !(c->bond(k).flags & BO_AROMATIC)) {
             c->bond(k).type = 2;
             return;
           }
       },
       true},
      // The first oxygen between two atoms made a sulfur: same atoms,
      // same bonds, other neighbourhood codes.
      {"element", nullptr,
       [](ChemicalData* c) {
         for (int i = 0; i < c->nAtoms(); i++)
           if (c->atom(i).element() == 8 && c->atom(i).nNbr == 2) {
             c->atom(i).common.element = 16;
             return;
           }
       },
       true},
      // The first oxygen charged (twelfths of a charge).
      {"charge", nullptr,
       [](ChemicalData* c) {
         int o = firstOf(c, 8);
         if (o >= 0) c->atom(o).common.charge = -12;
       },
       true},
      // The first nitrogen with one hydrogen more.
      {"hydrogen count", nullptr,
       [](ChemicalData* c) {
         int n = firstOf(c, 7);
         // A stored count is the count plus 1.
         if (n >= 0) c->atom(n).common.hCount = uint8_t(c->atom(n).H(true) + 2);
       },
       true},
  };
  for (const Case& k : cases) {
    file("c.smi", kRows);
    run("read smiles \"c.smi\" name=\"c\"\n");
    ASSERT_EQ(rows(), 5) << reported;
    // The states filled by every kind of count before the edit.
    std::string before = nofLines(), kept, fresh;
    EXPECT_EQ(columns(), before) << k.what;
    countRows(&kept, &fresh);
    EXPECT_EQ(kept, fresh) << k.what << " before the edit";
    if (k.command) {
      run(k.command);
      EXPECT_EQ(reported.find("Error"), std::string::npos) << k.what << ": " << reported;
    } else {
      // An edit in place, then the neighbour records made again as an
      // edit command makes them.
      for (int i = 0; i < rows(); i++) {
        k.inPlace(row(i));
        row(i)->calcConnectivity(0);
      }
    }
    kept.clear();
    fresh.clear();
    countRows(&kept, &fresh);
    EXPECT_EQ(kept, fresh) << k.what;
    // An edit meant to change a count did, or the case shows nothing.
    if (k.changes) {
      EXPECT_NE(fresh, before) << k.what;
    }
    std::string lines = nofLines();
    EXPECT_EQ(lines, nofLines()) << k.what;
    // The console's counts after the edit are those of the fresh copies.
    std::string freshLines;
    {
      std::istringstream in(fresh);
      for (std::string line; std::getline(in, line);) {
        while (!line.empty() && line.back() == ' ') line.pop_back();
        freshLines += line + " \n";
      }
    }
    EXPECT_EQ(lines, freshLines) << k.what;
    EXPECT_EQ(columns(), lines) << k.what;
    run("delete c\n");
  }
}

// build column counts again what an edit since add column changed: the
// columns are added before the edit, built after it, and must hold the
// counts of fresh copies of the edited rows; a value changed by hand is
// counted again too.
TEST_F(CountCacheTest, BuildColumnCountsAgainAfterAnEdit) {
  ASSERT_EQ(patterns.size(), 45u) << "tests/data/smiles/group_smarts.txt";
  struct Case {
    const char* what;
    const char* command;                        // a console edit, or null
    std::function<void(ChemicalData*)> inPlace;  // else an edit of each row
  };
  const Case cases[] = {
      {"none", nullptr, [](ChemicalData*) {}},
      {"replace", "modify c.mol \"C(=O)O\" \"C(=O)N\"\n", nullptr},
      {"bond order", nullptr,
       [](ChemicalData* c) {
         for (int k = 0; k < c->nBonds(); k++)
           if (c->bond(k).type == 1 && !(c->bond(k).flags & BO_AROMATIC)) {
             c->bond(k).type = 2;
             return;
           }
       }},
      {"charge", nullptr,
       [](ChemicalData* c) {
         int o = firstOf(c, 8);
         if (o >= 0) c->atom(o).common.charge = -12;
       }},
      {"hydrogen count", nullptr,
       [](ChemicalData* c) {
         int n = firstOf(c, 7);
         if (n >= 0) c->atom(n).common.hCount = uint8_t(c->atom(n).H(true) + 2);
       }},
      // No neighbour records made again: the count reads the stored field.
      {"charge, records as they were", nullptr,
       [](ChemicalData* c) {
         int n = firstOf(c, 7);
         if (n >= 0) c->atom(n).common.charge = 12;
       }},
  };
  for (const Case& k : cases) {
    file("c.smi", kRows);
    run("read smiles \"c.smi\" name=\"c\"\n");
    ASSERT_EQ(rows(), 5) << reported;
    addColumns();
    const std::string added = columnValues(false);
    if (k.command) {
      run(k.command);
      EXPECT_EQ(reported.find("Error"), std::string::npos) << k.what << ": " << reported;
    } else {
      for (int i = 0; i < rows(); i++) {
        k.inPlace(row(i));
        if (std::string(k.what).find("as they were") == std::string::npos) row(i)->calcConnectivity(0);
      }
    }
    std::string kept, fresh;
    countRows(&kept, &fresh);
    run("build column c\n");
    EXPECT_EQ(reported, "") << k.what;
    std::string freshLines;
    {
      std::istringstream in(fresh);
      for (std::string line; std::getline(in, line);) {
        while (!line.empty() && line.back() == ' ') line.pop_back();
        freshLines += line + " \n";
      }
    }
    const std::string built = columnValues(false);
    EXPECT_EQ(built, freshLines) << k.what;
    if (!k.command && std::string(k.what) == "none") {
      EXPECT_EQ(built, added);
    }
    // A cell set by hand is counted again by the next build.
    S_VATB* t = table("c");
    ASSERT_NE(t, nullptr);
    const int col = VekTable(t).columnIndex(KivString("n0"));
    ASSERT_GE(col, 0);
    S_VAIIAY* n0 = static_cast<S_VAIIAY*>(t->tb[col]);
    ASSERT_EQ(t->tbty[col] | 1, WD_IARRAY);
    n0->pt[0] += 7;
    run("build column c\n");
    EXPECT_EQ(columnValues(true), freshLines) << k.what << ", a cell set by hand";
    run("delete c\n");
  }
}

// A column that only counts a pattern in the row's chemical is counted
// row by row without the evaluator; a column whose expression adds 0 to
// the count is evaluated as any other: both hold the same counts, in the
// rows of kRows and in a row without a chemical between them (a text that
// reads as none).
TEST_F(CountCacheTest, ACountColumnHoldsWhatTheEvaluatorGives) {
  ASSERT_EQ(patterns.size(), 45u) << "tests/data/smiles/group_smarts.txt";
  std::string rowsText(kRows);
  rowsText.insert(rowsText.find('\n') + 1, "C1CC\n");
  file("c.smi", rowsText.c_str());
  run("read smiles \"c.smi\" name=\"c\"\n");
  ASSERT_EQ(rows(), 6) << reported;
  ASSERT_TRUE(row(1) == nullptr || row(1)->nAtoms() == 0);
  for (size_t k = 0; k < patterns.size(); k++) {
    const std::string count = "Nof_Fragments(mol,'" + patterns[k] + "')";
    run(("add column c function=\"" + count + "\" name=\"a\"\n" + "add column c function=\"" + count +
         "+0\" name=\"b\"\n")
            .c_str());
    EXPECT_EQ(reported, "") << patterns[k];
    run("print c.a\n");
    const std::string byRow = printed;
    run("print c.b\n");
    EXPECT_EQ(byRow, printed) << patterns[k];
    EXPECT_EQ(byRow.substr(byRow.find(' ') + 1, 2), "0 ") << patterns[k];
    run("delete c.a\ndelete c.b\n");
  }
}

}  // namespace countcache_test
