// Tests of shell start-up and deletion: the stores with their capacities and
// counts, selected defaults, aliases, vocabulary copies, selections, tables,
// directories from the environment, failed allocations and deleteShell.
#include "engine/shell/interp/vkit.h"
#include "tables/shell/arrayextra.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "base/eval/kivevalhooks.h"
#include "base/io/ubinstream.h"
#include "base/values/kivforeign.h"
#include "base/values/kivvariant.h"
#include "engine/objects/model/objtree.h"
#include "engine/objects/model/restype.h"
#include "engine/projectfile/prefdefaults.h"
#include "engine/shell/interp/gfstate.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/interp/vocabulary.h"
#include "engine/shell/vars/optable.h"
#include "engine/shell/vars/vkvars.h"
#include "engine/util/unitsphere.h"
#include "engine/util/vkalloc.h"

namespace vkit_test {

// Each test runs with HOME and TMPDIR in a fresh temporary folder and
// without BLASTDB and USERNAME, so start-up never reads the user's own.
class VkitTest : public ::testing::Test {
protected:
  // Points the environment at the temporary folder. It must run before a shell is started, because
  // start-up reads these variables.
  void SetUp() override {
    // mkdtemp replaces the X's in place, so this has to be a writable array and not a pointer to a
    // literal.
    char tmpl[] = "/tmp/vkit_test_XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    home_ = tmpl;
    // The old values are saved before the first change; TearDown restores them from this list.
    saveEnv("HOME");
    saveEnv("TMPDIR");
    saveEnv("BLASTDB");
    saveEnv("USERNAME");
    setenv("HOME", home_.c_str(), 1);
    setenv("TMPDIR", home_.c_str(), 1);
    unsetenv("BLASTDB");
    unsetenv("USERNAME");
  }
  void TearDown() override {
    // Disarms a forced allocation failure that a test may have left behind by ending early, before
    // deleteShell and the next test run.
    vkAllocFailAfter(0);
    // A test that has deleted its shell leaves sh null, and then there is nothing to do here.
    if (sh) deleteShell();
    for (auto& e : saved_) {
      // A variable that did not exist is removed again, not set to an empty text, so later tests
      // find the environment as it was.
      if (e.set)
        setenv(e.name.c_str(), e.value.c_str(), 1);
      else
        unsetenv(e.name.c_str());
    }
    // rmdir removes an empty directory only, so a test that puts files into the folder has to
    // delete them itself.
    rmdir(home_.c_str());
  }
  // createShell and vkit, with start-up's output kept out of the log.
  int start(bool embedded = false) {
    // -1 tells a missing shell apart from vkit's own failure result, 0.
    if (!createShell()) return -1;
    // Has to be set between the two calls: createShell makes the record, and vkit already acts on
    // the flag.
    sh->embedded = embedded;
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    int result = vkit();
    // Both captures are ended whatever the result was. output_ holds all of standard output first
    // and then standard error, so it does not show how the two were interleaved.
    output_ = testing::internal::GetCapturedStdout();
    output_ += testing::internal::GetCapturedStderr();
    return result;
  }
  // Looks up a string variable and returns a copy of its text. A missing name or another type
  // yields a marker text with the name in it, so the failed comparison says which variable was
  // wrong.
  static std::string str(const char* name) {
    int type = 0;
    void* rec = fnimnaValue(name, &type);
    if (type != WD_STRING || !rec) return "<no string " + std::string(name) + ">";
    return static_cast<S_VAST*>(rec)->vu;
  }
  // Returns the record of a variable, or null if the name has another type. R must be the record
  // type that belongs to wantType, since the cast relies on that pairing.
  template <class R>
  static R* var(const char* name, int wantType) {
    int type = 0;
    void* rec = fnimnaValue(name, &type);
    return type == wantType ? static_cast<R*>(rec) : nullptr;
  }
  // Copies the elements of a string array. A missing array and an empty one both give an empty
  // vector, so a test that must tell them apart looks at the record itself.
  static std::vector<std::string> sarray(const char* name) {
    std::vector<std::string> out;
    if (S_VASTAY* a = var<S_VASTAY>(name, WD_SARRAY))
      for (int i = 0; i < a->size; i++) out.push_back(a->pt[i]);
    return out;
  }

  std::string home_;
  std::string output_;

private:
  // One environment variable as it was before the test; set distinguishes an unset variable from
  // one with an empty value.
  struct SavedEnv {
    std::string name, value;
    bool set;
  };
  void saveEnv(const char* name) {
    const char* v = getenv(name);
    // The text is copied at once, because the pointer from getenv may become invalid when setenv
    // changes the variable.
    saved_.push_back({name, v ? v : "", v != nullptr});
  }
  std::vector<SavedEnv> saved_;
};

TEST_F(VkitTest, StoresExistWithCapacitiesAndCounts) {
  ASSERT_EQ(start(), 1) << output_;
  // One row per store: where its records are, how large one is, and the actual and expected
  // capacity, count and system count. Right after start-up the two counts agree, since no user
  // variable exists yet. Aliases and macros have no system count of their own here, so their rows
  // pass the count twice.
  struct Store {
    const char* kind;
    void* records;
    size_t recordSize;
    int capacity, count, sysCount;
    int wantCapacity, wantCount, wantSys;
  } stores[] = {
      {"integer", sh->vaii, sizeof(S_VAII), VK_SCALAR_STORE, sh->nIntegers, sh->nSysIntegers, 1000, 61, 61},
      {"real", sh->vadb, sizeof(S_VADB), VK_SCALAR_STORE, sh->nReals, sh->nSysReals, 1000, 147, 147},
      {"logical", sh->valo, sizeof(S_VALO), VK_SCALAR_STORE, sh->nLogicals, sh->nSysLogicals, 1000, 99, 99},
      {"string", sh->vast, sizeof(S_VAST), VK_SCALAR_STORE, sh->nStrings, sh->nSysStrings, 1000, 121, 121},
      {"iarray", sh->vaiiay, sizeof(S_VAIIAY), sh->MnArrays, sh->nIarrays, sh->nSysIarrays, 1000, 3, 3},
      {"rarray", sh->vadbay, sizeof(S_VADBAY), sh->MnArrays, sh->nRarrays, sh->nSysRarrays, 1000, 16, 16},
      {"sarray", sh->vastay, sizeof(S_VASTAY), sh->MnArrays, sh->nSarrays, sh->nSysSarrays, 1000, 22, 22},
      {"parray", sh->vaptay, sizeof(S_VAPTAY), VK_SCALAR_STORE, sh->nParrays, sh->nSysParrays, 1000, 1, 1},
      {"matrix", sh->vamt, sizeof(S_VAMT), VK_SCALAR_STORE, sh->nMatrices, sh->nSysMatrices, 1000, 1, 1},
      {"sequence", sh->vase, sizeof(S_VASE), sh->MnSequences, sh->nSequences, sh->nSysSequences, 1000, 0, 0},
      {"alignment", sh->vaal, sizeof(S_VAAL), sh->MnAlignments, sh->nAlignments, sh->nSysAlignments, 100, 0, 0},
      {"profile", sh->vapf, sizeof(S_VAPF), sh->MnProfiles, sh->nProfiles, sh->nSysProfiles, 100, 0, 0},
      {"map", sh->vamp, sizeof(S_VAMP), sh->MnMaps, sh->nMaps, sh->nSysMaps, 100, 0, 0},
      {"grob", sh->vagrob, sizeof(S_VAGROB), sh->MnGrobs, sh->nGrobs, sh->nSysGrobs, 500, 0, 0},
      {"table", sh->vatb, sizeof(S_VATB), sh->MnTables, sh->nTables, sh->nSysTables, 500, 19, 19},
      {"preference", sh->vapref, sizeof(S_VAPREF), VK_SCALAR_STORE, sh->nPreferences, sh->nSysPreferences, 1000, 103, 103},
      {"atom selection", sh->vaslat, sizeof(S_VASLAT), VK_SELECTION_STORE, sh->nAtomSelections, sh->nSysAtomSelections, 18, 4, 4},
      {"variable selection", sh->vaslva, sizeof(S_VASLVA), VK_SELECTION_STORE, sh->nVarSelections, sh->nSysVarSelections, 18, 1, 1},
      {"alias", sh->aliases, sizeof(S_ALIAS), VK_ALIASES, sh->nAliases, sh->nAliases, 200, 2, 2},
      {"macro", sh->macros, sizeof(S_MACRO), sh->MnMacros, sh->nMacros, sh->nMacros, 1000, 0, 0},
  };
  for (const Store& s : stores) {
    // Fatal, because the loop below reads through this pointer.
    ASSERT_NE(s.records, nullptr) << s.kind;
    EXPECT_EQ(s.capacity, s.wantCapacity) << s.kind;
    EXPECT_EQ(s.count, s.wantCount) << s.kind;
    EXPECT_EQ(s.sysCount, s.wantSys) << s.kind;
    // The last record of the capacity is zero-filled storage of the store
    // (the sanitizer build catches a store shorter than its capacity).
    const unsigned char* last =
        static_cast<const unsigned char*>(s.records) + (s.capacity - 1) * s.recordSize;
    // Compares byte by byte, padding included. It holds only while the store is not full: with a
    // capacity of 1000 it looks at record 999, far above the counts expected here.
    for (size_t b = 0; b < s.recordSize; b++) ASSERT_EQ(last[b], 0) << s.kind;
  }
  EXPECT_EQ(sh->BufferSpace, 16777216);
  // With nothing taken from the scratch buffer, its top is its start.
  EXPECT_EQ(sh->scratchTop, sh->scratch);
  EXPECT_EQ(sh->workLineSize, 1024);
  EXPECT_EQ(sh->mnwkinst, 1024);
}

// Nothing else in this program refers to the sequence value: start-up must
// install its tables for variants read from bytes.
// Start-up leaves the unit sphere to its first use; every shell of the
// process then has the same sorted sphere (later ones copy the first
// one's), equal to the sets built and sorted afresh.
TEST_F(VkitTest, EveryShellHasTheSortedUnitSphere) {
  // The first round can build the sphere and the second can take the copy, so both ways are
  // compared with a fresh build.
  for (int round = 0; round < 2; round++) {
    ASSERT_EQ(start(), 1);
    EXPECT_EQ(sh->unitSphere, nullptr);
    ASSERT_EQ(unitSphereReady(), 1);
    ASSERT_NE(sh->unitSphere, nullptr);
    // Copied out because mkungb and soptgb write their result to sh->unitSphere, which would
    // otherwise be compared with itself.
    std::vector<float> started(sh->unitSphere, sh->unitSphere + UNGB_FLOATS);
    ASSERT_EQ(mkungb(), 1);
    soptgb();
    EXPECT_EQ(std::vector<float>(sh->unitSphere, sh->unitSphere + UNGB_FLOATS), started)
        << "shell " << round;
    // The next round needs a new shell whose sphere is still null.
    deleteShell();
  }
}

TEST_F(VkitTest, SequenceValuesAreReadable) {
  ASSERT_EQ(start(), 1);
  EXPECT_NE(KivForeignType::find(KV_Sequence), nullptr);
  EXPECT_NE(kivEvalSequenceHooks(), nullptr);
  // An empty sequence is enough for the round trip, as the type is what has to survive it.
  KivVariant empty = KivVariant::createEmpty(KV_Sequence);
  ASSERT_EQ(empty.type(), KV_Sequence);
  OBinStream out;
  ASSERT_TRUE(empty.writeBinary(&out));
  IBinStream in(out);
  // Starts as a default variant, so the sequence type checked below can only come from the bytes
  // read.
  KivVariant back;
  EXPECT_TRUE(back.readBinary(&in));
  EXPECT_EQ(back.type(), KV_Sequence);
}

TEST_F(VkitTest, SettingsHaveTheirDefaults) {
  ASSERT_EQ(start(), 1) << output_;
  // A sample of each scalar kind follows. The lookup is by full name and type, so a setting that
  // moved to another kind fails as null before its value is compared.
  struct Int {
    const char* name;
    long long value;
  } ints[] = {{"GRAPHICS.quality", 5}, {"HTTP.timeout", 1000}, {"stereoTimeouts", 1},
              {"i_out", 0}, {"SLIDE.transitionTimeMsec", 500}};
  for (const Int& c : ints) {
    S_VAII* r = var<S_VAII>(c.name, WD_INTEGER);
    ASSERT_NE(r, nullptr) << c.name;
    EXPECT_EQ(r->value, c.value) << c.name;
  }
  struct Real {
    const char* name;
    double value;
  } reals[] = {{"GRAPHICS.ballStickRatio", 1.8}, {"displayGamma", 1.3},
               {"IMAGE.stereoAngle", 6}, {"xrWeight", 1}, {"tolFunc", -0.01}};
  for (const Real& c : reals) {
    S_VADB* r = var<S_VADB>(c.name, WD_REAL);
    ASSERT_NE(r, nullptr) << c.name;
    EXPECT_DOUBLE_EQ(r->value, c.value) << c.name;
  }
  struct Logical {
    const char* name;
    int value;
  } logicals[] = {{"l_warn", 1}, {"l_bug", 0}, {"l_info", 1}, {"FTP.useHttpProxy", 1},
                  {"l_xrUseHydrogen", 0}};
  for (const Logical& c : logicals) {
    S_VALO* r = var<S_VALO>(c.name, WD_LOGICAL);
    ASSERT_NE(r, nullptr) << c.name;
    EXPECT_EQ(r->value, c.value) << c.name;
  }
  struct Str {
    // The last entry, an empty USER.name, depends on SetUp having removed USERNAME.
    const char* name;
    const char* value;
  } strings[] = {{"s_vekPrompt", "vek/%o> "}, {"FILTER.gz", "vek; gunzip -c %s"},
                 {"s_sysRm", "rm"}, {"s_sysMv", "mv"}, {"s_sysCp", "cp"},
                 {"s_sysLs", "ls"}, {"s_sysLst", "ls -t"}, {"s_sysLtt", "ls -lt"},
                 {"USER.name", ""}};
  for (const Str& c : strings) EXPECT_EQ(str(c.name), c.value) << c.name;
  // The installation directory is the shipped data folder.
  const std::string vekhome = str("s_vekhome");
  // Fatal, since back() on an empty string is undefined.
  ASSERT_FALSE(vekhome.empty());
  EXPECT_EQ(vekhome.back(), '/');
  // The file names are appended without a separator, which works because the directory ends in a
  // slash. The shipped data must be readable where the test runs.
  EXPECT_EQ(access((vekhome + "WEBLINK.tab").c_str(), R_OK), 0) << vekhome;
  EXPECT_EQ(access((vekhome + "man/vek/vek.htm").c_str(), R_OK), 0) << vekhome;
}

TEST_F(VkitTest, SystemStringsOwnPrivateCopies) {
  ASSERT_EQ(start(), 1) << output_;
  for (int i = 0; i < sh->nSysStrings; i++) {
    ASSERT_NE(sh->vast[i].vu, nullptr) << sh->vast[i].name;
    // sh->emptyText is one shared text. A system string pointing to it could not be changed on its
    // own, so even an empty default needs its own block.
    EXPECT_NE(sh->vast[i].vu, sh->emptyText) << sh->vast[i].name;
  }
  S_VAST* prompt = var<S_VAST>("s_vekPrompt", WD_STRING);
  ASSERT_NE(prompt, nullptr);
  // A write through the record shows up in the next lookup by name, so the record and the lookup
  // share the same text.
  prompt->vu[0] = 'X';  // writable, and no other shell sees it
  EXPECT_EQ(str("s_vekPrompt"), "Xek/%o> ");
}

TEST_F(VkitTest, ArraysHaveStorageAndDefaults) {
  ASSERT_EQ(start(), 1) << output_;
  // The expected values also fix the length: the size is compared first, which keeps the element
  // loop within both arrays.
  struct Reals {
    const char* name;
    std::vector<double> values;
  } reals[] = {
      {"PLOT.box", {0, 0, 1, 1}},
      {"GRAPHICS.light", {1, 0.3, 0.3, 0.3, 0.65, 0.65, 0.65, 0.4, 0.4, 0.4, 0, 0, 0, 0}},
      {"GRAPHICS.transparency", {0.4, 1}},
      {"GRAPHICS.lightPosition", {-1, -2, 2}},
      {"IMAGE.rgb2bw", {0.3125, 0.5, 0.1875, 0, 0, 0}},
      {"defCell", {1, 1, 1, 90, 90, 90}},
      {"accFunction", {0.33, 2.35, 0.211, -15}},
      {"gapFunction", {2.4, 0.15}},
      {"gpWeights", {1, 1, 1, 1, 1, 1, 1}},
      {"TOOLS.membrane", {1, 0, 30, 5, 5}},
      {"TOOLS.tsShapeData", {20}},
      {"R_out", {0}},
  };
  for (const Reals& c : reals) {
    S_VADBAY* a = var<S_VADBAY>(c.name, WD_RARRAY);
    ASSERT_NE(a, nullptr) << c.name;
    ASSERT_EQ(a->size, (int)c.values.size()) << c.name;
    for (int i = 0; i < a->size; i++) EXPECT_DOUBLE_EQ(a->pt[i], c.values[i]) << c.name << "[" << i << "]";
  }
  S_VAIIAY* fraction = var<S_VAIIAY>("CONSENSUS.fraction", WD_IARRAY);
  ASSERT_NE(fraction, nullptr);
  ASSERT_EQ(fraction->size, 28);
  for (int i = 0; i < 28; i++) EXPECT_EQ(fraction->pt[i], 85);
  S_VAIIAY* empty = var<S_VAIIAY>("LIGAND.resultColumnsSelection", WD_IARRAY);
  ASSERT_NE(empty, nullptr);
  // Size 0 still comes with a non-null pt, so code may hold the pointer without a special case for
  // empty arrays.
  EXPECT_EQ(empty->size, 0);
  EXPECT_NE(empty->pt, nullptr);  // at least one slot

  EXPECT_EQ(sarray("LIBRARY.res"), std::vector<std::string>{"vek"});
  // The empty first element counts as an element: the array has five entries, not four.
  EXPECT_EQ(sarray("GRAPHICS.font"),
            (std::vector<std::string>{"", "courier", "times", "arial", "symbol"}));
  std::vector<std::string> keys = sarray("S_chemkeys");
  ASSERT_EQ(keys.size(), 96u);
  EXPECT_EQ(keys.front(), "[CH3]");
  EXPECT_EQ(keys.back(), "O[Si]");
  std::vector<std::string> symbols = sarray("CONSENSUS.symbol");
  std::vector<std::string> residues = sarray("CONSENSUS.residues");
  ASSERT_EQ(symbols.size(), 28u);
  ASSERT_EQ(residues.size(), 28u);
  // symbol and residues are parallel arrays. From index 24 on an entry stands for a group: "#h" at
  // 24 goes with the residue letters at 24.
  EXPECT_EQ(symbols[0], "A");
  EXPECT_EQ(symbols[23], "Y");
  EXPECT_EQ(symbols[24], "#h");
  EXPECT_EQ(residues[24], "WLVIMAFCYHP");
  EXPECT_EQ(residues[27], "DE");
  // Elements without a default are private empty texts.
  std::vector<std::string> tags = sarray("S_proteinTags");
  ASSERT_EQ(tags.size(), 85u);
  S_VASTAY* names = var<S_VASTAY>("readMolNames", WD_SARRAY);
  ASSERT_NE(names, nullptr);
  // The elements must be separate blocks rather than the shared empty text, because each may later
  // be replaced or written by itself.
  for (int i = 0; i < names->size; i++) {
    ASSERT_NE(names->pt[i], nullptr);
    EXPECT_NE(names->pt[i], sh->emptyText);
    EXPECT_STREQ(names->pt[i], "");
  }
  S_VAMT* out = var<S_VAMT>("M_out", WD_MATRIX);
  ASSERT_NE(out, nullptr);
  // Even the unset result matrix has storage: one row and one column holding 0, so reading the
  // first element is valid.
  ASSERT_NE(out->mt, nullptr);
  EXPECT_EQ(out->rows, 1);
  EXPECT_EQ(out->cols, 1);
  EXPECT_EQ(out->mt[0][0], 0.0f);
}

TEST_F(VkitTest, AliasesAreTheTwoBuiltIns) {
  ASSERT_EQ(start(), 1) << output_;
  ASSERT_EQ(sh->nAliases, 2);
  // The name is passed with its length, and the result is an index into sh->aliases, or -1 if
  // there is no such alias.
  int sys = vkfnty(WD_ALIAS, "sys", 3);
  ASSERT_GE(sys, 0);
  EXPECT_STREQ(sh->aliases[sys].text, "unix");
  EXPECT_EQ(sh->aliases[sys].nameLength, 3);
  int dirsep = vkfnty(WD_ALIAS, "DIRSEP", 6);
  ASSERT_GE(dirsep, 0);
  // The quotes belong to the alias text, so it is three characters long: quote, slash, quote.
  EXPECT_STREQ(sh->aliases[dirsep].text, "\"/\"");
  // A prefix is not a match: "sy" finds nothing although "sys" exists.
  EXPECT_EQ(vkfnty(WD_ALIAS, "sy", 2), -1);
}

TEST_F(VkitTest, VocabularyIsCopiedAndClassified) {
  ASSERT_EQ(start(), 1) << output_;
  EXPECT_EQ(sh->nCommands, 322);
  EXPECT_EQ(sh->nFunctions, 192);
  // Each word list ends with an empty word after its last entry, so the terminator of 322 commands
  // is at index 322.
  EXPECT_STREQ(sh->commandWords[322], "");
  EXPECT_STREQ(sh->functionWords[192], "");
  EXPECT_STREQ(sh->commandWords[66], "alias");
  EXPECT_STREQ(sh->commandWords[0], "align");
  EXPECT_STREQ(sh->commandWords[321], "xplor");
  EXPECT_STREQ(sh->functionWords[0], "Abs");
  EXPECT_STREQ(sh->functionWords[191], "Xyz");
  // Compares pointers, not texts: the shell must hold its own copy of each word, not the
  // vocabulary's.
  for (int i = 0; i < 322; i++) EXPECT_NE(sh->commandWords[i], commands_[i]) << i;
  // These pointers cut the one command list into consecutive ranges: 0 to 65, 66 to 77 and 78 to
  // 321. "alias" at 66 opens the second range, so adding or moving a word shifts the limits.
  EXPECT_EQ(sh->p_verb, sh->commandWords);
  EXPECT_EQ(sh->p_ambi - sh->commandWords, 66);
  EXPECT_EQ(sh->p_noun - sh->commandWords, 78);
  EXPECT_EQ(sh->p_end - sh->commandWords, 322);
  // Unlike the command words, these three lists are used in place and are not copied.
  EXPECT_EQ(sh->controlWords, controls_);
  EXPECT_EQ(sh->arithWords, arithms_);
  EXPECT_EQ(sh->boolWords, lo2st_);
  int index = -1;
  // fnimna returns the kind of the word and stores its position within that kind, here the same 66
  // as in commandWords.
  EXPECT_EQ(fnimna("alias", &index), WD_COMMAND);
  EXPECT_EQ(index, 66);
  EXPECT_EQ(fnimna("yes", &index), WD_LOGCONST);
  EXPECT_EQ(index, 1);
}

TEST_F(VkitTest, SelectionsAndAsSave) {
  ASSERT_EQ(start(), 1) << output_;
  // The slot is the index plus 4: as_out is 0 and 4, as2_graph 3 and 7. Atom and variable
  // selections are numbered separately, so as_out and vs_out both have slot 4.
  struct Sel {
    const char* name;
    int type, index, slot;
  } sels[] = {{"as_out", WD_ASELECTION, 0, 4}, {"as2_out", WD_ASELECTION, 1, 5},
              {"as_graph", WD_ASELECTION, 2, 6}, {"as2_graph", WD_ASELECTION, 3, 7},
              {"vs_out", WD_VSELECTION, 0, 4}};
  for (const Sel& s : sels) {
    int index = -1;
    EXPECT_EQ(fnimna(s.name, &index), s.type) << s.name;
    EXPECT_EQ(index, s.index) << s.name;
    int slot = s.type == WD_ASELECTION ? sh->vaslat[s.index].slot : sh->vaslva[s.index].slot;
    EXPECT_EQ(slot, s.slot) << s.name;
  }
  // as_save lies just past the four counted atom selections, at index 4 with slot 8. The name
  // lookup therefore does not find it, and code has to reach it by index.
  EXPECT_STREQ(sh->vaslat[4].name, "as_save");
  EXPECT_EQ(sh->vaslat[4].slot, 8);
  EXPECT_EQ(fnimna("as_save", nullptr), WD_UNKNOWN);
}

TEST_F(VkitTest, SettingsTablesAreAssembled) {
  ASSERT_EQ(start(), 1) << output_;
  S_VATB* consensus = var<S_VATB>("CONSENSUS", WD_TABLE);
  ASSERT_NE(consensus, nullptr);
  ASSERT_EQ(consensus->nCol, 3);
  EXPECT_EQ(consensus->nHeader, 0);
  const char* columns[] = {"CONSENSUS.symbol", "CONSENSUS.fraction", "CONSENSUS.residues"};
  // The column order matters as well as the set of columns, because the widths below are matched
  // by position.
  for (int i = 0; i < 3; i++)
    EXPECT_STREQ(static_cast<S_VAANY*>(consensus->tb[i])->name, columns[i]);
  // The type recorded for a column is the constant kind of array, not WD_IARRAY as in the lookup
  // by name.
  EXPECT_EQ(consensus->tbty[1], WD_IARRAYCONST);
  EXPECT_EQ(consensus->nRow, 28);
  ASSERT_NE(consensus->ms, nullptr);
  // The display widths are the columns' extras.
  const int widths[] = {16, 12, 16};
  for (int i = 0; i < 3; i++) {
    const ArrayExtra* e = static_cast<const ArrayExtra*>(static_cast<S_VAAY*>(consensus->tb[i])->extra);
    ASSERT_NE(e, nullptr) << columns[i];
    EXPECT_EQ(e->width, widths[i]) << columns[i];
  }

  S_VATB* ext = var<S_VATB>("VEKEXTENSIONS", WD_TABLE);
  ASSERT_NE(ext, nullptr);
  // Columns and headers are added up, so this does not fix how the four members are divided.
  EXPECT_EQ(ext->nCol + ext->nHeader, 4);
  EXPECT_EQ(ext->nRow, 27);
  EXPECT_NE(ext->ms, nullptr);

  S_VATB* filter = var<S_VATB>("FILTER", WD_TABLE);
  ASSERT_NE(filter, nullptr);
  // A table may consist of headers alone: the FILTER members are single strings, so there are no
  // columns.
  EXPECT_EQ(filter->nCol, 0);
  EXPECT_EQ(filter->nHeader, 4);  // FILTER.Z, .gz, .uue, .zip
  EXPECT_EQ(filter->flags, 9u);
  // No system table may be left without members, which would mean that its variables were not
  // found when it was assembled.
  for (int i = 0; i < sh->nSysTables; i++)
    EXPECT_GT(sh->vatb[i].nCol + sh->vatb[i].nHeader, 0) << sh->vatb[i].name;
}

TEST_F(VkitTest, DirectoriesFollowTheEnvironment) {
  ASSERT_EQ(start(), 1) << output_;
  EXPECT_EQ(str("s_userDir"), home_ + "/.vek/");
  EXPECT_EQ(str("s_logDir"), home_ + "/.vek/log/");
  EXPECT_EQ(str("s_inxDir"), home_ + "/.vek/inx/");
  // TMPDIR and HOME name the same folder in these tests, so the temporary and the projects
  // directory come out equal. The slash is added, as neither variable ends in one.
  EXPECT_EQ(str("s_tempDir"), home_ + "/");
  EXPECT_EQ(str("s_projectsDir"), home_ + "/");
  EXPECT_EQ(str("s_outputDir"), "./");
  const std::string vekhome = str("s_vekhome");
  // The data locations are derived from the installation directory, not from HOME.
  EXPECT_EQ(str("s_xpdbDir"), vekhome + "data/xpdb/");
  EXPECT_EQ(str("s_prositeDat"), vekhome + "prosite.dat");
  EXPECT_EQ(str("s_swissprotDat"), vekhome + "sprot.dat");
  EXPECT_EQ(str("s_blastdbDir"), vekhome + "data/blast/");
}

TEST_F(VkitTest, HomeWithTrailingSlashGivesOneSlash) {
  // Both extra slashes must go: home// followed by /.vek/ still gives a single slash.
  setenv("HOME", (home_ + "//").c_str(), 1);
  ASSERT_EQ(start(), 1) << output_;
  EXPECT_EQ(str("s_userDir"), home_ + "/.vek/");
}

TEST_F(VkitTest, BlastDatabaseDirectory) {
  // An empty BLASTDB counts as unset. Otherwise the value gets one closing slash, and doubled
  // slashes are merged: /db/blast becomes /db/blast/ and /db//nr/ becomes /db/nr/.
  struct Case {
    const char* blastdb;  // null: unset
    const char* dir;      // relative: in the installation directory
  } cases[] = {{nullptr, "data/blast/"}, {"", "data/blast/"}, {"/db/blast", "/db/blast/"},
               {"/db//nr/", "/db/nr/"}};
  for (const Case& c : cases) {
    if (c.blastdb)
      setenv("BLASTDB", c.blastdb, 1);
    else
      unsetenv("BLASTDB");
    // The variable is read during start-up, so each case needs a new shell, made after the
    // environment is set.
    ASSERT_EQ(start(), 1) << output_;
    // An absolute expectation is taken as it is; a relative one is placed below the installation
    // directory of the shell just started.
    const std::string dir = c.dir[0] == '/' ? c.dir : str("s_vekhome") + c.dir;
    EXPECT_EQ(str("s_blastdbDir"), dir) << (c.blastdb ? c.blastdb : "(unset)");
    deleteShell();
  }
}

TEST_F(VkitTest, UserNameFromEnvironment) {
  setenv("USERNAME", "ada", 1);
  ASSERT_EQ(start(), 1) << output_;
  EXPECT_EQ(str("USER.name"), "ada");
}

TEST_F(VkitTest, PreferencesSavedOnlyWhenNotEmbedded) {
  // The defaults belong to the process, not to a shell, so entries from earlier tests would hide a
  // missing save.
  sysPreferencesDefaults.clear();
  ASSERT_EQ(start(false), 1) << output_;
  int saved = 0;
  for (int i = 0; i < sh->nSysPreferences; i++) {
    // Only preferences with this flag bit are expected among the saved defaults; the others are
    // skipped, not checked for absence.
    if (!(sh->vapref[i].flags & 0x1000000)) continue;
    saved++;
    EXPECT_EQ(sysPreferencesDefaults[KivString(sh->vapref[i].name)].toInt(), sh->vapref[i].current)
        << sh->vapref[i].name;
  }
  // Without this the loop would also pass if no preference had the bit.
  EXPECT_GT(saved, 0);
  deleteShell();
  // Cleared again, so that a count of 0 below means the embedded start-up added nothing.
  sysPreferencesDefaults.clear();
  ASSERT_EQ(start(true), 1) << output_;
  EXPECT_EQ(sysPreferencesDefaults.count(), 0);
  // An embedded start-up must also print nothing, on either stream.
  EXPECT_TRUE(output_.empty()) << output_;
}

TEST_F(VkitTest, StateAndGraphicsDefaults) {
  ASSERT_EQ(start(), 1) << output_;
  EXPECT_EQ(sh->evaluating, 1);
  EXPECT_EQ(sh->recordHistory, 1);
  // History starts with one empty entry that is both first and current, so code can follow these
  // pointers without a null check.
  ASSERT_NE(sh->historyFirst, nullptr);
  EXPECT_EQ(sh->historyCurrent, sh->historyFirst);
  EXPECT_STREQ(sh->historyFirst->text, "");
  EXPECT_EQ(sh->tmpAtomSlot, 29);
  EXPECT_EQ(sh->tmpVarSlot, 29);
  // The quotas are shares of BufferSpace in integer arithmetic. The last multiplies before
  // dividing: 33554432 / 10 is 3355443, one more than twice the 1677721 of the line before.
  EXPECT_EQ(sh->bondListQuota, 16777216 / 2);
  EXPECT_EQ(sh->hbondListQuota, 16777216 / 10);
  EXPECT_EQ(sh->hbondListQuota2, 2 * 16777216 / 10);
  EXPECT_EQ(sh->WinX, -1);
  EXPECT_EQ(sh->WinY, -1);
  EXPECT_STREQ(sh->retys[0].name, "xxx");
  EXPECT_EQ(sh->retys[0].classIndex, 13);
  // The records are chained through next, in array order at this point.
  EXPECT_EQ(sh->retys[0].next, &sh->retys[1]);
  EXPECT_STREQ(sh->bridgeTypeNames[0], "ssSS1");
  EXPECT_STREQ(sh->bridgeTypeNames[21], "shNC");
  EXPECT_STREQ(sh->colorNames[7], "F7");
  EXPECT_EQ(sh->displayStyles[13], 13);
  ASSERT_NE(sh->ext, nullptr);
  EXPECT_EQ(sh->ext, sh->extView);
  const GF_WINDOW_DATA& d = sh->ext->data;
  // The angle is the IMAGE.stereoAngle default of 6 degrees, converted to radians: the cosine is
  // about 0.9945 and the sine about 0.1045.
  EXPECT_DOUBLE_EQ(d.stereoShear[0], cos(6 * 0.017453292519943));
  EXPECT_DOUBLE_EQ(d.stereoShear[8], sin(6 * 0.017453292519943));
  EXPECT_EQ(d.stereoShear[5], 1.0);
  // The negative of the largest finite float, so any ordinary value lies above it.
  EXPECT_EQ(d.distanceRestraintLimit, -3.4028234663852886e38);
  // vkit sets this value; the record made by vkitExt alone has 0.0 here.
  EXPECT_EQ(d.hbondLimit, 2.5);
  EXPECT_EQ(d.clashLimit, -0.2);
  EXPECT_STREQ(sh->ext->clipPlanes[1].name, "vtZ");
  EXPECT_EQ(sh->ext->clipPlanes[1].range, 99.9);
}

TEST_F(VkitTest, OperatorTableAdmits331Combinations) {
  ASSERT_EQ(start(), 1) << output_;
  // Each cell of biop is a bit set with one bit per operator, for one pair of left and right
  // types. m &= m - 1 clears the lowest set bit, so a cell with binary 1100 goes to 1000 and then
  // 0 and adds 2.
  int n = 0;
  for (int i = 0; i < BIOP_TYPES; i++)
    for (int j = 0; j < BIOP_TYPES; j++)
      for (unsigned m = sh->biop[i][j]; m; m &= m - 1) n++;
  EXPECT_EQ(n, 331);
  // Sample pairs, looked up exactly as given: operator 13 is admitted for two integer constants
  // but not for an integer and a real one.
  struct Case {
    int left, right, op;
    bool admitted;
  } cases[] = {{WD_INTCONST, WD_INTCONST, 13, true},     {WD_INTCONST, WD_REALCONST, 13, false},
               {WD_STRCONST, WD_STRCONST, 23, true},     {WD_STRCONST, WD_INTCONST, 27, false},
               {WD_ASELCONST, WD_RARRAYCONST, 15, true}, {WD_ASELCONST, WD_RARRAYCONST, 13, false},
               {WD_GROBCONST, WD_INTCONST, 29, true},    {WD_INTEGER, WD_INTEGER, 26, false},
               {WD_PARRAYCONST, WD_PARRAYCONST, 24, true}};
  for (const Case& c : cases)
    EXPECT_EQ((sh->biop[c.left][c.right] >> c.op) & 1, c.admitted ? 1u : 0u)
        << c.left << " " << c.op << " " << c.right;
  // With l_bug on the rebuild reports the count.
  S_VALO* bug = var<S_VALO>("l_bug", WD_LOGICAL);
  ASSERT_NE(bug, nullptr);
  // The rebuild runs over a table that is already filled and must arrive at the same count.
  bug->value = 1;
  testing::internal::CaptureStdout();
  EXPECT_EQ(itbiop(), 1);
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            " Info> 331 different binary operations available\n");
}

TEST_F(VkitTest, ExtensionRecordIsReplacedAndFreed) {
  // vkit is not called here, so the values below are those the record is made with, before
  // start-up puts in its defaults.
  ASSERT_EQ(createShell(), 1);
  EXPECT_EQ(vkitExt(), sh);
  GF_WINDOW_DATA_EXT* first = sh->ext;
  ASSERT_NE(first, nullptr);
  // -1 marks an image slot as unused; 0 would be a valid index. The picked item below uses the
  // same convention.
  for (const GF_IMAGE_SLOT& slot : first->images) EXPECT_EQ(slot.index, -1);
  EXPECT_EQ(first->fonts.size(), 0);
  for (double r : first->data.viewRange) EXPECT_EQ(r, -1.0);
  EXPECT_EQ(first->data.pickedItem, -1);
  EXPECT_EQ(first->data.hbondLimit, 0.0);
  // The second call replaces the record, so first is not used from here on.
  vkitExt();
  EXPECT_EQ(sh->ext, sh->extView);
  EXPECT_EQ(freeExt(), sh);
  // Both pointers refer to the same record, so both have to be cleared; one left set would dangle.
  EXPECT_EQ(sh->ext, nullptr);
  EXPECT_EQ(sh->extView, nullptr);
}

TEST_F(VkitTest, FillSarrayFromDescReplacesTheElements) {
  ASSERT_EQ(start(), 1) << output_;
  S_VASTAY* a = var<S_VASTAY>("readMolNames", WD_SARRAY);
  ASSERT_NE(a, nullptr);
  // The list has no count: a null pointer ends it, and an array without one would be read past its
  // end.
  const char* const texts[] = {"one", "two", "three", nullptr};
  ASSERT_EQ(fillSarrayFromDesc(a, texts), 1);
  EXPECT_EQ(sarray("readMolNames"), (std::vector<std::string>{"one", "two", "three"}));
  // The array holds copies, so the source list need not outlive the call.
  EXPECT_NE(a->pt[0], texts[0]);
  const char* const none[] = {nullptr};
  ASSERT_EQ(fillSarrayFromDesc(a, none), 1);
  EXPECT_EQ(a->size, 0);
  // An empty list gives size 0 but keeps a non-null pt, as start-up does for its empty arrays.
  EXPECT_NE(a->pt, nullptr);
  // A failed copy leaves the array as it was.
  ASSERT_EQ(fillSarrayFromDesc(a, texts), 1);
  // Makes the third allocation from here fail. For the old texts to survive, they may be released
  // only once the new ones are complete.
  vkAllocFailAfter(3);
  testing::internal::CaptureStderr();
  EXPECT_EQ(fillSarrayFromDesc(a, texts), 0);
  testing::internal::GetCapturedStderr();
  // Disarmed before anything else runs, so no later allocation is hit.
  vkAllocFailAfter(0);
  EXPECT_EQ(sarray("readMolNames"), (std::vector<std::string>{"one", "two", "three"}));
}

TEST_F(VkitTest, EmbeddedStartupRunsTheQueuedText) {
  ASSERT_EQ(start(true), 1) << output_;
  EXPECT_EQ(embeddedStartup(), 1);
}

// A start-up whose n-th allocation fails reports it, gives up with 0, and
// deleteShell still frees everything made so far (checked by the leak
// checker of the sanitizer build). The sweep steps through the start-up's
// allocations until one run gets through them all.
TEST_F(VkitTest, FailedAllocationStopsStartUpCleanly) {
  // n grows in steps of 37 (1, 38, 75 and so on), so the sweep samples the allocations rather than
  // trying each one. That bounds the number of start-ups.
  int n = 1;
  for (;; n += 37) {
    ASSERT_EQ(createShell(), 1);
    // Armed after createShell, so the count starts with vkit's own allocations.
    vkAllocFailAfter(n);
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    int result = vkit();
    std::string out = testing::internal::GetCapturedStdout();
    out += testing::internal::GetCapturedStderr();
    // Disarmed before the checks and deleteShell, so that a run with n beyond the last allocation
    // cannot fail later on.
    vkAllocFailAfter(0);
    if (result == 0) {
      EXPECT_EQ(sh->noMemory, 1) << "allocation " << n;
      // The wording depends on which allocation failed, so either message will do.
      EXPECT_TRUE(out.find("NO MORE MEMORY") != std::string::npos ||
                  out.find("could not allocate") != std::string::npos)
          << "allocation " << n << ": " << out;
    }
    // Runs after successful and failed start-ups alike: it has to cope with a shell in which only
    // some of the stores exist.
    EXPECT_EQ(deleteShell(), 1);
    EXPECT_EQ(sh, nullptr);
    // The first n that lies beyond vkit's last allocation triggers no failure and ends the loop;
    // until then each run must have given up.
    if (result == 1) break;
  }
  // Stores, string copies and vocabulary copies: well over 500 blocks.
  EXPECT_GT(n, 500);
}

TEST_F(VkitTest, DeleteShellLeavesNoCurrentShell) {
  ASSERT_EQ(start(), 1) << output_;
  EXPECT_EQ(deleteShell(), 1);
  EXPECT_EQ(sh, nullptr);
  // Deleting without a current shell counts as success, so callers need no check of their own.
  EXPECT_EQ(deleteShell(), 1);  // nothing to delete
  ASSERT_EQ(createShell(), 1);
  // A new shell must be zero in every byte, padding included, even though an earlier one was in
  // use before: vkit starts from that state, and null pointers mark what has not been made yet.
  for (const unsigned char* b = reinterpret_cast<const unsigned char*>(sh);
       b < reinterpret_cast<const unsigned char*>(sh + 1); b++)
    ASSERT_EQ(*b, 0);
}

}  // namespace vkit_test
