// Preference defaults: the start-up snapshot of a console shell, restore
// preference for named preferences and for all, what is skipped and not
// counted, the changed flag, and the plug-in's empty snapshot.
#include "engine/projectfile/prefdefaults.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/vars/vkvars.h"
#include "tests/engine/testscript.h"

namespace prefdefaults_test {

class PrefDefaultsTest : public testscript::ScriptTest {
protected:
  void SetUp() override {
    ScriptTest::SetUp();
    if (HasFatalFailure()) return;
    setLogical("l_info", 1);
    setLogical("l_warn", 1);
  }
  template <typename T>
  T* value(const char* name, int wanted) {
    int type = 0;
    void* r = fnimnaValue(name, &type);
    return type == wanted ? static_cast<T*>(r) : nullptr;
  }
  // A preference variable of the kind: its name, or "" when there is none.
  std::string preferenceOf(int kind) {
    for (auto it = sysPreferencesDefaults.begin(); it != sysPreferencesDefaults.end(); ++it) {
      int type = 0;
      const S_VAANY* r = static_cast<const S_VAANY*>(fnimnaValue(it.key().c_str(), &type));
      if (type == kind && r && (r->flags & 0x1000000)) return it.key().c_str();
    }
    return "";
  }
};

// The console shell took its snapshot at start: an integer preference
// assigned a new value comes back with its changed flag cleared.
TEST_F(PrefDefaultsTest, RestoresAnIntegerAndClearsTheChangedFlag) {
  std::string name = preferenceOf(WD_INTEGER);
  ASSERT_FALSE(name.empty());
  S_VAII* r = value<S_VAII>(name.c_str(), WD_INTEGER);
  long long start = r->value;
  r->value = start + 17;
  r->flags |= 0x4000000;
  EXPECT_EQ(preferecesChanged(), 1);
  run(("restore preference " + name + "\n").c_str());
  EXPECT_EQ(printed, " Info> 1 system preferences reset to default\n");
  EXPECT_EQ(r->value, start);
  EXPECT_EQ(r->flags & 0x4000000, 0u);
  EXPECT_EQ(preferecesChanged(), 0);
}

// A string array whose length changed gets its start length and texts.
TEST_F(PrefDefaultsTest, RestoresAStringArrayOfAnotherLength) {
  std::string name = preferenceOf(WD_SARRAY);
  if (name.empty()) GTEST_SKIP() << "no string-array preference in this shell";
  S_VASTAY* a = value<S_VASTAY>(name.c_str(), WD_SARRAY);
  std::vector<std::string> start;
  for (int k = 0; a->pt && k < a->size; k++) start.push_back(a->pt[k] ? a->pt[k] : "");
  run((name + " = {\"p\", \"q\", \"r\", \"s\", \"t\", \"u\", \"v\"}\n").c_str());
  ASSERT_EQ(a->size, 7);
  EXPECT_TRUE(restorePreferenceDefault(KivString(name.c_str())));
  ASSERT_EQ(a->size, static_cast<int>(start.size()));
  for (size_t k = 0; k < start.size(); k++) EXPECT_STREQ(a->pt[k], start[k].c_str());
}

// Every kind with "all": each changed preference comes back.
TEST_F(PrefDefaultsTest, AllRestoresEveryKind) {
  const int kinds[] = {WD_INTEGER, WD_REAL, WD_STRING, WD_LOGICAL, WD_PREFERENCE};
  std::vector<std::string> names;
  for (int kind : kinds) names.push_back(preferenceOf(kind));
  for (const std::string& n : names) ASSERT_FALSE(n.empty());
  double real = value<S_VADB>(names[1].c_str(), WD_REAL)->value;
  std::string text = value<S_VAST>(names[2].c_str(), WD_STRING)->vu;
  unsigned char logical = value<S_VALO>(names[3].c_str(), WD_LOGICAL)->value;
  S_VAPREF* p = value<S_VAPREF>(names[4].c_str(), WD_PREFERENCE);
  int choice = p->current;
  value<S_VADB>(names[1].c_str(), WD_REAL)->value = real + 1;
  run((names[2] + " = \"changed\"\n").c_str());
  value<S_VALO>(names[3].c_str(), WD_LOGICAL)->value = !logical;
  p->current = (choice + 1) % p->nItems;
  run("restore preference all\n");
  EXPECT_EQ(printed, " Info> " + std::to_string(sysPreferencesDefaults.count()) +
                         " system preferences reset to default\n");
  EXPECT_EQ(value<S_VADB>(names[1].c_str(), WD_REAL)->value, real);
  EXPECT_STREQ(value<S_VAST>(names[2].c_str(), WD_STRING)->vu, text.c_str());
  EXPECT_EQ(value<S_VALO>(names[3].c_str(), WD_LOGICAL)->value, logical);
  EXPECT_EQ(p->current, choice);
}

// Names without a saved value are not counted; arguments of other kinds
// are skipped with the [4118] warning.
TEST_F(PrefDefaultsTest, WhatIsNotRestored) {
  run("mine = 3\n");
  run("restore preference mine\n");
  EXPECT_EQ(printed, " Info> 0 system preferences reset to default\n");
  run("t = Table(3)\n");
  run("restore preference t\n");
  EXPECT_NE(reported.find(" Warning> [4118] skipping wrong argumnet 't'"), std::string::npos) << reported;
  EXPECT_EQ(printed, " Info> 0 system preferences reset to default\n");
  EXPECT_FALSE(restorePreferenceDefault(KivString("no.such.name")));
}

// A page's script cannot put back the settings that name programs or
// directories; it may restore the others.
TEST_F(PrefDefaultsTest, PageInputKeepsProgramSettings) {
  ASSERT_TRUE(sysPreferencesDefaults.contains(KivString("s_tempDir")));
  run("s_tempDir = \"/somewhere/else\"\n");
  sh->autoStartup = 1;
  EXPECT_FALSE(restorePreferenceDefault(KivString("s_tempDir")));
  sh->autoStartup = 0;
  EXPECT_STREQ(value<S_VAST>("s_tempDir", WD_STRING)->vu, "/somewhere/else");
  EXPECT_TRUE(restorePreferenceDefault(KivString("s_tempDir")));
  EXPECT_STRNE(value<S_VAST>("s_tempDir", WD_STRING)->vu, "/somewhere/else");
}

// The plug-in takes no snapshot: restoring all finds nothing.
TEST_F(PrefDefaultsTest, ThePlugInHasNoSnapshot) {
  KivMap<KivString, KivVariant> kept = sysPreferencesDefaults;
  sysPreferencesDefaults.clear();
  sh->embedded = 1;
  EXPECT_EQ(rdSystemPreferences(), 1);
  EXPECT_EQ(sysPreferencesDefaults.count(), 0);
  run("restore preference all\n");
  EXPECT_EQ(printed, " Info> 0 system preferences reset to default\n");
  sh->embedded = 0;
  EXPECT_EQ(rdSystemPreferences(), 1);
  EXPECT_GT(sysPreferencesDefaults.count(), 0);
  sysPreferencesDefaults = kept;
}

}  // namespace prefdefaults_test
