// Tests of the file helpers: numbered temporary names, exclusive download
// files, file queries, efopen with its message and the page gate, and the
// overwrite question's answer in l_out.
#include "engine/util/filehelp.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "engine/shell/interp/pagegate.h"
#include "engine/util/lineedit_services.h"
#include "tests/engine/util/netserver.h"

namespace filehelp_test {

class FileHelpTest : public netserver::NetTest {
protected:
  std::string touch(const std::string& name, const std::string& bytes = "") {
    std::string path = home + "/" + name;
    netserver::writeText(path, bytes);
    return path;
  }
  int logical(const char* name) {
    int type = 0;
    S_VALO* v = static_cast<S_VALO*>(fnimnaValue(name, &type));
    return v ? v->value : -1;
  }
};

TEST_F(FileHelpTest, TemporaryNamesTakeTheFirstFreeNumber) {
  std::string t = home + "/vekXXX";
  EXPECT_EQ(std::string(tmpFileName(&t[0])), home + "/vek000");
  touch("vek000");
  t = home + "/vekXXX";
  EXPECT_EQ(std::string(tmpFileName(&t[0])), home + "/vek001");
  t = home + "/XXXXXXXXXX";
  EXPECT_EQ(tmpFileName(&t[0]), nullptr);
  t = home + "/plain";
  EXPECT_NE(tmpFileName(&t[0]), nullptr);
  touch("plain");
  EXPECT_EQ(tmpFileName(&t[0]), nullptr);
  // Only the file-name part is numbered.
  ASSERT_EQ(mkdir((home + "/dirXX").c_str(), 0700), 0);
  t = home + "/dirXX/fX";
  EXPECT_EQ(std::string(tmpFileName(&t[0])), home + "/dirXX/f0");
}

TEST_F(FileHelpTest, DownloadsAreCreatedExclusively) {
  std::string dir = home + "/";
  std::string name;
  int fd = openDownload(dir.c_str(), "url", &name);
  ASSERT_GE(fd, 0);
  EXPECT_EQ(name, dir + "url000");
  struct stat st;
  ASSERT_EQ(fstat(fd, &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  close(fd);
  // A planted link takes a number but is never opened through.
  std::string target = touch("target", "keep");
  ASSERT_EQ(symlink(target.c_str(), (dir + "url001").c_str()), 0);
  fd = openDownload(dir.c_str(), "url", &name);
  ASSERT_GE(fd, 0);
  EXPECT_EQ(name, dir + "url002");
  close(fd);
  EXPECT_EQ(netserver::readAll(target), "keep");
  EXPECT_EQ(openNew(target.c_str()), -1);
}

TEST_F(FileHelpTest, QueriesOfMissingAndPresentFiles) {
  std::string missing = home + "/missing";
  EXPECT_EQ(sizeofFile(missing.c_str()), -1);
  EXPECT_EQ(timeStamp(missing.c_str()), 0);
  EXPECT_STREQ(dateofFile(missing.c_str()), "(?)");
  std::string f = touch("f", "12345");
  EXPECT_EQ(sizeofFile(f.c_str()), 5);
  EXPECT_GT(timeStamp(f.c_str()), 0);
  std::string date = dateofFile(f.c_str());
  EXPECT_EQ(date.size(), 20u) << date;  // "Feb 29 12:00:00 2012"
  EXPECT_EQ(date.find('\n'), std::string::npos);
}

TEST_F(FileHelpTest, EfopenReportsAndAsksTheGate) {
  EXPECT_EQ(efopen((home + "/no/such").c_str(), "r"), nullptr);
  EXPECT_NE(errors().find("[3180] could not open file  " + home + "/no/such  for mode \"r\""),
            std::string::npos);
  FILE* f = efopen((home + "/new.txt").c_str(), "w");
  ASSERT_NE(f, nullptr);
  fclose(f);
  // Page input writes only below its private directory.
  ASSERT_EQ(pageMakePrivateDir(), 1);
  sh->autoStartup = 1;
  EXPECT_EQ(efopen((home + "/new.txt").c_str(), "a"), nullptr);
  EXPECT_NE(errors().find("[3252]"), std::string::npos);
  f = efopen((std::string(pagePrivateDir()) + "mine.txt").c_str(), "w");
  EXPECT_NE(f, nullptr);
  if (f) fclose(f);
  sh->autoStartup = 0;
}

TEST_F(FileHelpTest, OverwriteIsAskedOnlyAtTheKeyboard) {
  std::string f = touch("exists");
  // Commands from a script: no question, the answer is yes.
  sh->keyboardInput = 0;
  setLogical("l_out", 0);
  EXPECT_EQ(confirmOver(f.c_str()), 1);
  EXPECT_EQ(logical("l_out"), 1);
  setLogical("l_confirm", 0);
  sh->keyboardInput = 1;
  setLogical("l_out", 0);
  EXPECT_EQ(confirmOver(f.c_str()), 1);
  EXPECT_EQ(logical("l_out"), 1);
}

}  // namespace filehelp_test
