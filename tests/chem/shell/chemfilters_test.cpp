// Tests of chemical filters in the shell: filter files in both forms read
// through the cache by path (an edited, retimed or replaced file read
// again, a failed read cached as nothing), the alert names of a chemical
// array in scratch and on the heap, shell tables turned into filters, the
// SD writer's failures, and the system filter table read once.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

#include "chem/fingerprints/chemfilter.h"
#include "chem/model/chemdata.h"
#include "chem/model/chemical.h"
#include "chem/shell/chemfilters.h"
#include "chem/shell/chemtables.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/vars/vkvars.h"
#include "tests/engine/io/read/chemtablefixture.h"

namespace chemfilters_test {

const char kAlerts[] = "c1ccccc1 0 0 benzene\nC(=O)[OH] 0 0 acid\n[Cl] 1 1 onecl one chlorine\n";

// An SD record of one SMILES pattern with its data items.
std::string sdRecord(const char* smiles, const char* name, int fr, int to) {
  Chemical c(KivString(smiles), nullptr);
  std::string s = c.isNull() ? std::string() : std::string(c->asString(6, nullptr).c_str());
  return s + ">  <name>\n" + name + "\n\n>  <fr>\n" + std::to_string(fr) + "\n\n>  <to>\n" +
         std::to_string(to) + "\n\n$$$$\n";
}

std::string names(const ChemFilter& f) {
  std::string s;
  for (int i = 0; i < f.elements.size(); ++i) s += (i ? "," : "") + std::string(f.elements[i].name.c_str());
  return s;
}

// The alert names of each SMILES joined by "|".
std::string alerts(const ChemFilter& f, const std::vector<const char*>& smiles) {
  std::string s;
  for (size_t i = 0; i < smiles.size(); ++i) {
    Chemical c(KivString(smiles[i]), nullptr);
    s += (i ? "|" : "") + std::string(f.match(c, ",", 0, nullptr).c_str());
  }
  return s;
}

class ChemFiltersTest : public chemtablefixture::ChemTableReaderTest {
protected:
  std::string path(const char* name) { return home + "/" + name; }
  // Sets the file's modification time (seconds).
  void retime(const char* name, time_t when) {
    struct timespec t[2] = {{when, 0}, {when, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, path(name).c_str(), t, 0), 0);
  }
};

TEST_F(ChemFiltersTest, FormsByExtension) {
  file("alerts.txt", kAlerts);
  file("alerts.SDF", sdRecord("CCl", "chloride", 0, 0) + sdRecord("CO", "alcohol", 0, 0));
  file("sdf.tab", kAlerts);
  mkdir(path("dir.sdf").c_str(), 0755);
  struct Case {
    const char* file;
    bool ok;
    const char* names;
  } cases[] = {
      {"alerts.txt", true, "benzene,acid,onecl"},
      {"alerts.SDF", true, "chloride,alcohol"},
      {"sdf.tab", true, "benzene,acid,onecl"},  // only the extension chooses
      {"missing.txt", false, ""},               // the text reader must not pass a missing file
      {"missing.sdf", false, ""},
      {"dir.sdf", false, ""},
  };
  for (const Case& c : cases) {
    ChemFilter f;
    EXPECT_EQ(readChemFilter(f, path(c.file).c_str(), nullptr, 0), c.ok) << c.file;
    EXPECT_EQ(names(f), c.names) << c.file;
  }
}

TEST_F(ChemFiltersTest, AlertsOfTheTextForm) {
  file("alerts.txt", kAlerts);
  ChemFilter f;
  ASSERT_TRUE(readChemFilter(f, path("alerts.txt").c_str(), nullptr, 0));
  EXPECT_EQ(alerts(f, {"OC(=O)c1ccccc1Cl", "Clc1ccccc1Cl", "CCO"}), "benzene,acid|benzene,onecl|onecl");
  EXPECT_EQ(std::string(f.elements[2].comment.c_str()), "one chlorine");
}

TEST_F(ChemFiltersTest, TheCacheFollowsTheFile) {
  file("a.sdf", sdRecord("CCl", "first", 0, 0));
  retime("a.sdf", 1000000000);
  ChemFilter f;
  ASSERT_TRUE(readChemFilter(f, path("a.sdf").c_str(), nullptr, 0));
  EXPECT_EQ(names(f), "first");
  // Same size and time: the cache answers without the disk.
  file("a.sdf", sdRecord("CCl", "other", 0, 0));
  retime("a.sdf", 1000000000);
  ChemFilter g;
  ASSERT_TRUE(readChemFilter(g, path("a.sdf").c_str(), nullptr, 0));
  EXPECT_EQ(names(g), "first");
  // Asked to read afresh, the disk and the cache entry replaced.
  ASSERT_TRUE(readChemFilter(g, path("a.sdf").c_str(), nullptr, CHEMFILTER_FRESH));
  EXPECT_EQ(names(g), "other");
  ChemFilter h;
  ASSERT_TRUE(readChemFilter(h, path("a.sdf").c_str(), nullptr, 0));
  EXPECT_EQ(names(h), "other");
  // An edit that changes the time is read again.
  file("a.sdf", sdRecord("CCl", "third", 0, 0));
  retime("a.sdf", 1000000500);
  ASSERT_TRUE(readChemFilter(h, path("a.sdf").c_str(), nullptr, 0));
  EXPECT_EQ(names(h), "third");
  // A file replaced by another of the same size and time is another inode.
  file("b.sdf", sdRecord("CCl", "fifth", 0, 0));
  retime("b.sdf", 1000000500);
  ASSERT_EQ(std::rename(path("b.sdf").c_str(), path("a.sdf").c_str()), 0);
  ASSERT_TRUE(readChemFilter(h, path("a.sdf").c_str(), nullptr, 0));
  EXPECT_EQ(names(h), "fifth");
  // Gone: nothing stale is handed out.
  ASSERT_EQ(unlink(path("a.sdf").c_str()), 0);
  ChemFilter gone;
  EXPECT_FALSE(readChemFilter(gone, path("a.sdf").c_str(), nullptr, 0));
  EXPECT_EQ(gone.elements.size(), 0);
}

TEST_F(ChemFiltersTest, AFailedReadIsTriedAgain) {
  ChemFilter f;
  EXPECT_FALSE(readChemFilter(f, path("late.txt").c_str(), nullptr, 0));
  file("late.txt", kAlerts);
  EXPECT_TRUE(readChemFilter(f, path("late.txt").c_str(), nullptr, 0));
  EXPECT_EQ(names(f), "benzene,acid,onecl");
}

TEST_F(ChemFiltersTest, AlertNamesOfAChemicalArray) {
  file("alerts.txt", kAlerts);
  ChemFilter f;
  ASSERT_TRUE(readChemFilter(f, path("alerts.txt").c_str(), nullptr, 0));
  std::vector<const char*> smiles = {"OC(=O)c1ccccc1Cl", nullptr, "Clc1ccccc1Cl", "CCO"};
  std::vector<Chemical> keep;
  std::vector<ChemicalData*> items;
  for (const char* s : smiles) {
    keep.push_back(s ? Chemical(KivString(s), nullptr) : Chemical());
    items.push_back(keep.back().data());
  }
  const char* expected[] = {"benzene;acid", "", "benzene;onecl", "onecl"};
  for (bool scratch : {false, true}) {
    char** out = chemical_match_multi_names_filter(items.data(), int(items.size()), f, scratch, ";");
    ASSERT_NE(out, nullptr);
    for (size_t i = 0; i < items.size(); ++i) {
      ASSERT_NE(out[i], nullptr) << i;
      EXPECT_STREQ(out[i], expected[i]) << i << (scratch ? " scratch" : " heap");
    }
    if (!scratch) {
      for (size_t i = 0; i < items.size(); ++i) std::free(out[i]);
      std::free(out);
    }
  }
  // The shell's chemicals keep their references.
  for (size_t i = 0; i < keep.size(); ++i) {
    if (!keep[i].isNull()) {
      EXPECT_EQ(keep[i]->refCount, 1) << i;
    }
  }
}

TEST_F(ChemFiltersTest, ProgressLineAndInterrupt) {
  ChemFilter f;
  file("alerts.txt", kAlerts);
  ASSERT_TRUE(readChemFilter(f, path("alerts.txt").c_str(), nullptr, 0));
  setLogical("l_info", 1);
  std::vector<Chemical> keep;
  std::vector<ChemicalData*> items;
  for (int i = 0; i < 41; ++i) {
    keep.push_back(Chemical(KivString(i % 2 ? "CCl" : "c1ccccc1"), nullptr));
    items.push_back(keep.back().data());
  }
  char** out = chemical_match_multi_names_filter(items.data(), 41, f, false, ",");
  ASSERT_NE(out, nullptr);
  for (int i = 0; i < 41; ++i) {
    ASSERT_NE(out[i], nullptr) << i;
    // Benzene covers atoms first, so the missing chlorine counts as
    // contained; a lone CCl meets its one chlorine.
    EXPECT_STREQ(out[i], i % 2 ? "" : "benzene") << i;
    std::free(out[i]);
  }
  std::free(out);
  // An interrupt at the first step hands back what is filled so far and
  // is cleared with the progress line.
  sh->userInterrupt = 1;
  out = chemical_match_multi_names_filter(items.data(), 41, f, false, ",");
  ASSERT_NE(out, nullptr);
  EXPECT_EQ(sh->userInterrupt, 0);
  ASSERT_NE(out[0], nullptr);
  EXPECT_STREQ(out[0], "benzene");
  for (int i = 1; i < 41; ++i) EXPECT_EQ(out[i], nullptr) << i;
  std::free(out[0]);
  std::free(out);
}

TEST_F(ChemFiltersTest, TablesIntoFilters) {
  // smarts, name, bounds and comments from the columns; rows without a
  // usable pattern or name are left out.
  file("RULES.tab",
       "smarts\tname\tfr\tto\tpcomment\n"
       "[Cl]\tonecl\t1\t1\tone only\n"
       "C(\tbroken\t0\t0\tx\n"
       "[N]\t\t0\t0\tunnamed\n"
       "c1ccccc1\tbenzene\t0\t0\tring\n");
  S_VATB* t = rdGetTable(home.c_str(), "RULES.tab", false, nullptr, SYSTABLE_READ, "t_");
  ASSERT_NE(t, nullptr) << reported;
  ChemFilter* f = tableToFilter(t);
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(names(*f), "onecl,benzene");
  ASSERT_EQ(f->elements.size(), 2);
  EXPECT_EQ(f->elements[0].fr, 1.0f);
  EXPECT_EQ(f->elements[0].to, 1.0f);
  EXPECT_EQ(std::string(f->elements[0].comment.c_str()), "one only");
  EXPECT_EQ(alerts(*f, {"Clc1ccccc1Cl", "CCCl", "c1ccccc1Cl"}), "onecl,benzene||benzene");
  delete f;

  file("NOPATTERN.tab", "name\tfr\nx\t1\n");
  S_VATB* none = rdGetTable(home.c_str(), "NOPATTERN.tab", false, nullptr, SYSTABLE_READ, "t_");
  ASSERT_NE(none, nullptr) << reported;
  EXPECT_EQ(tableToFilter(none), nullptr);
  EXPECT_EQ(tableToFilter(nullptr), nullptr);
}

TEST_F(ChemFiltersTest, RgroupRestrictionsFromTheTable) {
  file("RGROUPS.tab",
       "smarts\tname\tR1\n"
       "[R1]C(=O)O\trestricted\t[C,N]\n"
       "[R1]C(=O)O\tfree\t\n");
  S_VATB* t = rdGetTable(home.c_str(), "RGROUPS.tab", false, nullptr, SYSTABLE_READ, "t_");
  ASSERT_NE(t, nullptr) << reported;
  ChemFilter* f = tableToFilter(t);
  ASSERT_NE(f, nullptr);
  ASSERT_EQ(f->elements.size(), 2);
  std::string restricted = f->elements[0].pattern->smiles(0, -1).c_str();
  EXPECT_NE(restricted.find("C,N"), std::string::npos) << restricted;
  std::string free = f->elements[1].pattern->smiles(0, -1).c_str();
  EXPECT_EQ(free.find(";"), std::string::npos) << free;
  std::string hits = alerts(*f, {"NC(=O)O", "ClC(=O)O"});
  EXPECT_EQ(hits.substr(0, hits.find('|')).find("restricted"), 0u) << hits;
  EXPECT_EQ(hits.substr(hits.find('|')).find("restricted"), std::string::npos) << hits;
  delete f;
}

TEST_F(ChemFiltersTest, TheChemicalColumnComesBeforeSmarts) {
  // The chemicals' own data items do not name the alert: the name column
  // does, and without one the title.
  file("PAT.sdf", sdRecord("CCl", "fromitem", 0, 0) + sdRecord("CO", "alcohol", 0, 0));
  S_VATB* t = rdGetTable(home.c_str(), "PAT.sdf", true, nullptr, SYSTABLE_READ, "t_");
  ASSERT_NE(t, nullptr) << reported;
  ChemFilter* f = tableToFilter(t);
  ASSERT_NE(f, nullptr);
  // rdTableMol keeps the data items as columns: "name" is one of them.
  EXPECT_EQ(names(*f), "fromitem,alcohol");
  EXPECT_EQ(alerts(*f, {"CCCl", "CCO", "CC"}), "fromitem|alcohol|");
  delete f;
}

TEST_F(ChemFiltersTest, WritingAFilter) {
  file("alerts.txt", kAlerts);
  ChemFilter f;
  ASSERT_TRUE(readChemFilter(f, path("alerts.txt").c_str(), nullptr, 0));
  ASSERT_TRUE(writeChemFilter(f, path("out.sdf").c_str()));
  ChemFilter back;
  ASSERT_TRUE(readChemFilter(back, path("out.sdf").c_str(), nullptr, 0));
  EXPECT_EQ(names(back), "benzene,acid,onecl");
  EXPECT_EQ(alerts(back, {"OC(=O)c1ccccc1Cl", "Clc1ccccc1Cl", "CCO"}), "benzene,acid|benzene,onecl|onecl");
  EXPECT_FALSE(writeChemFilter(f, path("no/such/dir.sdf").c_str()));
  if (access("/dev/full", W_OK) == 0) {
    EXPECT_FALSE(writeChemFilter(f, "/dev/full"));
  }
}

TEST_F(ChemFiltersTest, TheSystemFilterTable) {
  setString("s_vekhome", home + "/");
  S_VAPTAY* chem = reinterpret_cast<S_VAPTAY*>(1);
  S_VASTAY* nm = reinterpret_cast<S_VASTAY*>(1);
  EXPECT_EQ(rdChemFilter(&chem, &nm), nullptr);
  EXPECT_EQ(chem, nullptr);
  EXPECT_EQ(nm, nullptr);
  // The "Name" item, exact case, names the alerts of the system table.
  Chemical c(KivString("CCl"), nullptr);
  file("CHEMFILTER.sdf", std::string(c->asString(6, nullptr).c_str()) + ">  <Name>\nchloride\n\n$$$$\n");
  S_VATB* t = rdChemFilter(&chem, &nm);
  ASSERT_NE(t, nullptr) << reported;
  EXPECT_STREQ(t->name, "sys_CHEMFILTER");
  ASSERT_NE(chem, nullptr);
  ASSERT_NE(nm, nullptr);
  ASSERT_EQ(nm->size, 1);
  EXPECT_STREQ(nm->pt[0], "chloride");
  // Read once: a later call finds the table in the shell.
  file("CHEMFILTER.sdf", "");
  EXPECT_EQ(rdChemFilter(nullptr, nullptr), t);
}

}  // namespace chemfilters_test
