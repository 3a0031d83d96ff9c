// Tests of the PDB entry finder on a local tree: the layouts of the styles
// 0 to 4, a gzip entry through its filter, directory lists searched in
// order, names that get only the plain attempts, and the web style, which
// never formats the page-set template and is not tried for page input.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "engine/functions/text/fileopen.h"
#include "engine/functions/text/pdbentry.h"
#include "engine/shell/interp/filenames.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/vars/vkvars.h"
#include "engine/util/vkalloc.h"
#include "engine/util/zwrap.h"
#include "tests/engine/testshell.h"
#include "tests/engine/util/netserver.h"

namespace pdbentry_test {

class PdbEntryTest : public testshell::ShellOutputTest {
protected:
  void SetUp() override {
    ShellOutputTest::SetUp();
    if (HasFatalFailure()) return;
    ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
    ASSERT_EQ(chdir(home.c_str()), 0);
  }
  void TearDown() override {
    EXPECT_EQ(chdir(cwd), 0);
    ShellOutputTest::TearDown();
  }
  void setString(const char* name, const std::string& value) {
    int type = 0;
    S_VAST* v = static_cast<S_VAST*>(fnimnaValue(name, &type));
    ASSERT_EQ(type, WD_STRING) << name;
    if (v->vu && v->vu != sh->emptyText) free(v->vu);
    v->vu = msncpy(value.c_str(), -1);
  }
  void setStyle(int style) {
    int type = 0;
    S_VAPREF* p = static_cast<S_VAPREF*>(fnimnaValue("pdbDirStyle", &type));
    ASSERT_EQ(type, WD_PREFERENCE);
    p->current = style;
  }
  void file(const std::string& name, const std::string& text) {
    std::string p = home + "/" + name;
    for (size_t s = p.find('/', home.size() + 1); s != std::string::npos; s = p.find('/', s + 1))
      mkdir(p.substr(0, s).c_str(), 0700);
    testshell::writeFile(p, text);
  }
  // The text found for name, or "" when nothing was found.
  std::string find(const char* name) {
    EXPECT_EQ(finadiv(name, &sh->fina), 1);
    char* r = nullptr;
    reported = testshell::errorsOf([&] { r = vkopen_pdb(UOPEN_BUFFER | UOPEN_BINARY, &sh->fina); });
    reported += testshell::drain(err);
    return r ? std::string(r, static_cast<size_t>(sh->gbfiln)) : "";
  }
  std::string reported;
  char cwd[4096];
};

TEST_F(PdbEntryTest, StylesFindTheirLayouts) {
  file("flat/1abc.pdb", "flat");
  file("ent/pdb1abc.ent", "ent");
  file("div/ab/pdb1abc.ent", "divided");
  file("arch/xy/pdb1xyz.ent", "archive");
  struct {
    int style;
    const char* dirs;
    const char* name;
    const char* found;
    const char* base;  // the record's base name afterwards
  } cases[] = {
      {0, "flat", "1abc", "flat", "1abc"},
      {1, "ent", "1abc", "ent", "pdb1abc"},
      {2, "div", "1abc", "divided", "pdb1abc"},
      {2, "arch", "pdb1xyz", "archive", "pdb1xyz"},
      {1, "ent", "pdb1abc", "ent", "pdb1abc"},
      // An archive name under style 0 and a code of five characters get
      // only the plain attempts.
      {0, "ent", "pdb1abc", "", nullptr},
      {2, "div", "1abcd", "", nullptr},
      {2, "nowhere|div", "1abc", "divided", "pdb1abc"},
  };
  for (const auto& c : cases) {
    setStyle(c.style);
    setString("s_pdbDir", std::string(c.dirs));
    EXPECT_EQ(find(c.name), c.found) << c.style << " " << c.name << " " << reported;
    if (c.base) {
      EXPECT_STREQ(sh->fina.base, c.base) << c.style << " " << c.name;
    }
  }
}

TEST_F(PdbEntryTest, TheFirstDirectoryIsSearchedCompletelyFirst) {
  // /a holds the divided layout and /b the plain name: the layout in /a wins.
  file("a/ab/pdb1abc.ent", "in a");
  file("b/1abc.pdb", "in b");
  setStyle(2);
  setString("s_pdbDir", home + "/a|" + home + "/b");
  EXPECT_EQ(find("1abc"), "in a");
  // A layout in the first directory does not leave its subdirectory for the second.
  setString("s_pdbDir", home + "/none|" + home + "/a");
  EXPECT_EQ(find("1abc"), "in a");
}

TEST_F(PdbEntryTest, GzipEntryIsReadThroughItsFilter) {
  file("gz/ab/x", "");
  UGzipFile gz;
  ASSERT_TRUE(gz.open((home + "/gz/ab/pdb1abc.ent.gz").c_str(), "wb"));
  ASSERT_TRUE(gz.writeBytes(7, "HEADER "));
  ASSERT_TRUE(gz.close());
  setStyle(4);
  setString("s_pdbDir", home + "/gz");
  EXPECT_EQ(find("1abc"), "HEADER ") << reported;
}

TEST_F(PdbEntryTest, WebTemplateIsFilledAsTextAndNeverForPages) {
  setStyle(6);
  // A template with a second conversion would be a printf fault; as text it
  // is only an address: a loopback server that has no such entry sees it.
  std::string log = home + "/requests.log";
  netserver::writeText(home + "/script.json",
                       "{\"host\": \"127.0.0.1\", \"seconds\": 20, \"log\": " + netserver::json(log) +
                           ", \"responses\": [{\"raw\": \"HTTP/1.0 404 Not Found\\r\\n\\r\\n\"}]}");
  netserver::Server server;
  ASSERT_TRUE(server.start("httpscript.py", {home + "/script.json"}));
  setString("s_pdbDirWeb", "http://127.0.0.1:" + std::to_string(server.port()) + "/%s%n%s.pdb");
  EXPECT_EQ(find("1abc"), "");
  server.join();
  // One request: neither the plain names nor ".pdb" are tried on the template.
  std::vector<std::string> got = netserver::requests(log);
  ASSERT_EQ(got.size(), 1u) << reported;
  EXPECT_EQ(got[0].rfind("GET /1abc%n1abc.pdb HTTP/", 0), 0u) << got[0];
  EXPECT_EQ(reported.find("%s"), std::string::npos) << reported;
  reported.clear();
  // A code that is not of the archive's form is not put into the address.
  EXPECT_EQ(find("../x"), "");
  EXPECT_EQ(reported, "");
  sh->autoStartup = 1;
  EXPECT_EQ(find("1abc"), "");
  EXPECT_EQ(reported, "");
  sh->autoStartup = 0;
}

}  // namespace pdbentry_test
