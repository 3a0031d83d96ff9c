// Tests of the session registry: connection parameter checks, connection
// ids made from file names, replacing and removing entries with the choice
// of the current session, look-ups, and opening local database files.
#include <gtest/gtest.h>

#include <string>

#include "base/values/kivbitset.h"
#include "sql/dravex/sqlite/vksql_sqlite.h"
#include "tests/sql/client/sqlfake.h"
#include "tests/sql/dravex/sqlite/sqlitecopy.h"

namespace vksql_registry_test {

using sqlitecopy::fileThere;

class RegistryTest : public sqlitecopy::SqliteCopyTest {
protected:
  // A registered session on a fresh copy in folder; its index.
  int registerCopy(const std::string& folder, const KivString& id = KivString()) {
    URefPointer<VekSqlite> s = open(copy(folder));
    EXPECT_TRUE(s) << folder;
    if (!s) return -1;
    return VekSql::addInstance(URefPointer<VekSql>(s.get()), id);
  }
  static std::string idAt(int i) { return (*VekSql::connDatabases_)[i]->connectionId.c_str(); }
  static std::string currentId() { return VekSql::currentConnId_.isNull() ? "(null)" : VekSql::currentConnId_.c_str(); }
};

// Connecting copies every parameter on success only; a connected session
// answers at once; a reconnection from the settings reports itself.
TEST_F(RegistryTest, ConnectKeepsParametersOfTheLastSuccess) {
  sqlfake::FakeSession s(false);
  DBConnectParams first;
  first.host = "h1";
  first.port = 7;
  first.database = "d1";
  first.fileName = "/f1";
  first.user = "u1";
  first.password = "p1";
  EXPECT_TRUE(s.connect(first));
  const DBConnectParams& got = s.connectParams;
  EXPECT_EQ(std::string(got.host.c_str()) + got.database.c_str() + got.fileName.c_str() + got.user.c_str() +
                got.password.c_str(),
            "h1d1/f1u1p1");
  EXPECT_EQ(got.port, 7);
  DBConnectParams second = first;
  second.host = "h2";
  EXPECT_TRUE(s.connect(second));  // connected: nothing changes
  EXPECT_EQ(std::string(s.connectedWith.host.c_str()), "h1");
  s.connected = false;
  s.connectAnswer = false;
  EXPECT_FALSE(s.connect(second));
  EXPECT_FALSE(s.connected);
  EXPECT_EQ(std::string(s.connectParams.host.c_str()), "h1");
  EXPECT_EQ(std::string(s.connectedWith.host.c_str()), "h2");

  std::string e = errorsReported([&] { EXPECT_FALSE(s.connectFromSettings()); });
  EXPECT_EQ(e, "");
  EXPECT_EQ(testshell::drain(out), "");
  s.connectAnswer = true;
  EXPECT_TRUE(s.connectFromSettings());
  EXPECT_EQ(testshell::drain(out), " Info> Reconnected as '@' db=\n");
}

TEST(ConnectParamsTest, ChecksHostAndUser) {
  struct Case {
    const char* host;
    const char* user;
    int code;  // 0: passes
    const char* text;
  } cases[] = {
      {"1.2.3.256", "", 4904, "Bad IP address: \"1.2.3.256\""},
      {"1.2.3", "", 4904, "Bad IP address: \"1.2.3\""},
      {"192.168.0.1", "", 0, ""},
      {"db-1.example.org", "", 0, ""},
      {"a b", "", 4897, "Bad host name: \"a b\""},
      {"..-", "", 4897, "Bad host name: \"..-\""},
      {"host\"x", "", 4897, "Bad host name: \"host\\\"x\""},
      {"", "bob'", 4938, "A quote in the user name"},
      {"", "\"bob", 4938, "A quote in the user name"},
      {"", "o'neil", 0, ""},
      {"", "", 0, ""},
  };
  for (const Case& c : cases) {
    DBConnectParams p;
    p.host = c.host;
    p.user = c.user;
    p.password = "'\"";  // never checked
    int code = 0;
    std::string text;
    try {
      p.qc();
    } catch (const VekSqlError& e) {
      code = e.code();
      text = e.message().c_str();
    }
    EXPECT_EQ(code, c.code) << c.host << "/" << c.user;
    EXPECT_EQ(text, c.text) << c.host << "/" << c.user;
  }
}

// Ids from the file's base name, unique; an empty base gives "dravex".
TEST_F(RegistryTest, IdsFromFileNames) {
  EXPECT_EQ(registerCopy("db"), 0);
  EXPECT_EQ(registerCopy("other"), 1);
  EXPECT_EQ(VekSql::addInstance(URefPointer<VekSql>(new VekSqlite()), KivString()), 2);
  EXPECT_EQ(VekSql::addInstance(URefPointer<VekSql>(new VekSqlite()), KivString()), 3);
  EXPECT_EQ(idAt(0), "bzr_Compounds");
  EXPECT_EQ(idAt(1), "bzr_Compounds1");
  EXPECT_EQ(idAt(2), "dravex");
  EXPECT_EQ(idAt(3), "dravex1");
  EXPECT_TRUE((*VekSql::connDatabases_)[1]->registered);
  EXPECT_TRUE((*VekSql::connDatabases_)[1]->inInstances());
  EXPECT_EQ(VekSql::findInstanceByConnectionId("bzr_Compounds1"), 1);
  EXPECT_EQ(VekSql::findInstanceByConnectionId("BZR_Compounds1"), -1);
  // The location is standardised before it is compared.
  EXPECT_EQ(VekSql::findInstanceByDatabaseLocation((home + "//other/bzr_Compounds.sqlt").c_str(), 0), 1);
  EXPECT_EQ(VekSql::findInstanceByDatabaseLocation((home + "/db/bzr_Compounds.sqlt").c_str(), 1), -1);
  int index = 7;
  URefPointer<VekSql> s = VekSql::findInstanceByConnectionDescription(
      "filename=" + (*VekSql::connDatabases_)[1]->connectParams.fileName, &index);
  EXPECT_EQ(index, 1);
  EXPECT_EQ(s.get(), (*VekSql::connDatabases_)[1].get());
  EXPECT_FALSE(VekSql::findInstanceByConnectionDescription("dravex", &index));
  EXPECT_EQ(index, -1);
  index = 7;
  EXPECT_FALSE(VekSql::findInstanceByConnectionDescription("server=x", &index));
  EXPECT_EQ(index, -1);
}

// The id of a registered session replaces that entry in place; the old
// session loses the registry's reference.
TEST_F(RegistryTest, ReplaceInPlace) {
  registerCopy("db");
  registerCopy("other");
  URefPointer<VekSql> old = (*VekSql::connDatabases_)[0];
  EXPECT_EQ(old->refCount, 2);
  URefPointer<VekSql> s(new VekSqlite());
  EXPECT_EQ(VekSql::addInstance(s, "bzr_Compounds"), 0);
  EXPECT_EQ(VekSql::instanceCount(), 2);
  EXPECT_EQ(old->refCount, 1);
  EXPECT_FALSE(old->inInstances());
  EXPECT_EQ(std::string(s->connectionId.c_str()), "bzr_Compounds");
  EXPECT_EQ(VekSql::instance("bzr_Compounds").get(), s.get());
  // An empty id names the current session.
  VekSql::setCurrentInstance(1);
  URefPointer<VekSql> t(new VekSqlite());
  EXPECT_EQ(VekSql::addInstance(t, ""), 1);
  EXPECT_EQ(std::string(t->connectionId.c_str()), "bzr_Compounds1");
}

TEST_F(RegistryTest, InstanceWithoutCurrent) {
  registerCopy("db");
  int index = 77;
  EXPECT_FALSE(VekSql::instance(KivString(), &index));
  EXPECT_EQ(index, 77);
  VekSql::currentConnId_ = "gone";
  EXPECT_FALSE(VekSql::instance(KivString(), &index));
  EXPECT_EQ(index, -1);
  VekSql::setCurrentInstance(0);
  EXPECT_TRUE(VekSql::instance(KivString(), &index));
  EXPECT_EQ(index, 0);
}

// Removing the current entry makes the last connected one current.
TEST_F(RegistryTest, RemoveCurrentChoosesLastConnected) {
  registerCopy("a");  // bzr_Compounds
  registerCopy("b");  // bzr_Compounds1
  VekSql::addInstance(URefPointer<VekSql>(new VekSqlite()), KivString());  // dravex, not connected
  VekSql::setCurrentInstance(0);
  VekSql::removeInstance(-1);
  VekSql::removeInstance(3);
  EXPECT_EQ(VekSql::instanceCount(), 3);
  EXPECT_EQ(currentId(), "bzr_Compounds");
  VekSql::removeInstance(0);
  EXPECT_EQ(currentId(), "bzr_Compounds1");
  // Removing another entry keeps the current one.
  VekSql::removeInstance(1);
  EXPECT_EQ(currentId(), "bzr_Compounds1");
  VekSql::addInstance(URefPointer<VekSql>(new VekSqlite()), KivString());
  VekSql::removeInstance(0);
  EXPECT_EQ(currentId(), "(null)");
  EXPECT_EQ(VekSql::instanceCount(), 1);
}

TEST_F(RegistryTest, RemoveInstancesByBits) {
  registerCopy("a");
  registerCopy("b");
  registerCopy("c");
  VekSql::setCurrentInstance(1);
  VekSql::removeInstances(KivBitSet(2, 0));
  VekSql::removeInstances(KivBitSet(4, 0));
  EXPECT_EQ(VekSql::instanceCount(), 3);
  KivBitSet keep(3, 1);
  keep.setBit(1, false);
  VekSql::removeInstances(keep);
  ASSERT_EQ(VekSql::instanceCount(), 2);
  EXPECT_EQ(idAt(0), "bzr_Compounds");
  EXPECT_EQ(idAt(1), "bzr_Compounds2");
  EXPECT_EQ(currentId(), "bzr_Compounds2");
}

// Page input sees and drops only the entries its own shell registered.
TEST_F(RegistryTest, PageInputSeesItsOwnEntries) {
  registerCopy("a");
  registerCopy("b");
  int otherShell = 0;
  (*VekSql::connDatabases_)[0]->ownerShell = &otherShell;
  VekSql::setCurrentInstance(0);
  {
    sqlitecopy::PageInput page;
    EXPECT_EQ(VekSql::findInstanceByConnectionId("bzr_Compounds"), -1);
    EXPECT_EQ(VekSql::findInstanceByConnectionId("bzr_Compounds1"), 1);
    EXPECT_EQ(VekSql::findInstanceByDatabaseType(0, 0), 1);
    EXPECT_FALSE(VekSql::instance(KivString()));
    VekSql::removeInstances(KivBitSet(2, 0));
    EXPECT_EQ(VekSql::instanceCount(), 1);
  }
  EXPECT_EQ(idAt(0), "bzr_Compounds");
  EXPECT_EQ(VekSql::findInstanceByConnectionId("bzr_Compounds"), 0);
}

TEST_F(RegistryTest, ConnectedInstanceMessages) {
  std::string e = errorsReported([] { EXPECT_FALSE(VekSql::connectedInstance("nope", nullptr, 0)); });
  EXPECT_NE(e.find("unable to find connection 'nope'"), std::string::npos) << e;
  e = errorsReported([] { EXPECT_FALSE(VekSql::connectedInstance("nope", nullptr, VekSql::QuietLookup)); });
  EXPECT_EQ(e, "");
  // A lost connection is made again with its stored parameters.
  int i = registerCopy("db");
  URefPointer<VekSql> s = (*VekSql::connDatabases_)[i];
  s->disconnect();
  ASSERT_FALSE(s->connected);
  EXPECT_EQ(VekSql::connectedInstance("bzr_Compounds", nullptr, 0).get(), s.get());
  EXPECT_TRUE(s->connected);
  // Connecting fails where the folder went away.
  s->disconnect();
  ASSERT_TRUE(testfiles::removeTree(home + "/db"));
  e = errorsReported([] { EXPECT_FALSE(VekSql::connectedInstance("bzr_Compounds", nullptr, 0)); });
  EXPECT_NE(e.find("[1628] database client not connected."), std::string::npos) << e;
  e = errorsReported([] { EXPECT_FALSE(VekSql::connectedInstance("bzr_Compounds", nullptr, VekSql::QuietLookup)); });
  EXPECT_EQ(e, "");
}

TEST_F(RegistryTest, ConnectedInstanceByDescription) {
  std::string file = copy("db");
  int i = registerCopy("other");
  URefPointer<VekSql> s = (*VekSql::connDatabases_)[i];
  s->disconnect();
  // A registered file is answered as it is, connected or not.
  EXPECT_EQ(VekSql::connectedInstanceByDescription("", s->connectParams.fileName, "").get(), s.get());
  EXPECT_FALSE(s->connected);
  // An unregistered file is opened and registered.
  URefPointer<VekSql> t = VekSql::connectedInstanceByDescription("", file.c_str(), "");
  ASSERT_TRUE(t);
  EXPECT_TRUE(t->connected);
  EXPECT_EQ(VekSql::instanceCount(), 2);
  EXPECT_EQ(std::string(t->connectionId.c_str()), "bzr_Compounds1");
  // By description: a disconnected session is connected again.
  EXPECT_EQ(VekSql::connectedInstanceByDescription(s->connectionDescriptionString(), "", "").get(), s.get());
  EXPECT_TRUE(s->connected);
  std::string e = errorsReported([] { EXPECT_FALSE(VekSql::connectedInstanceByDescription("filename=/x", "", "")); });
  EXPECT_NE(e.find("connection with description 'filename=/x' not found"), std::string::npos) << e;
  EXPECT_EQ(VekSql::connectedInstanceByDescription("filename=/x", "", "bzr_Compounds1").get(), t.get());
}

// Local files: the path itself, else with the extension dxvt; nothing is
// made unless asked for, nothing is registered.
TEST_F(RegistryTest, MakeLocalInstance) {
  enterHome();
  testshell::writeFile(home + "/lib.dxvt", testshell::readFile(sqlitecopy::kCompounds));
  testshell::writeFile(home + "/plain", testshell::readFile(sqlitecopy::kCompounds));
  struct Case {
    bool create;
    const char* path;
    const char* opened;  // null: fails
    const char* message;
  } cases[] = {
      {false, "lib", "lib.dxvt", ""},
      {false, "lib.dxvt", "lib.dxvt", ""},
      {false, "plain", "plain", ""},
      {false, "missing", nullptr, "[4101] database file 'missing.dxvt'does not exist"},
      {false, "missing.db", nullptr, "[4101] database file 'missing.db'does not exist"},
      {true, "nodir/new", nullptr, "[4099] cannot create or access database file 'nodir/new.dxvt'"},
  };
  for (const Case& c : cases) {
    URefPointer<VekSql> s;
    std::string e = errorsReported([&] { s = VekSql::makeLocalInstance(c.create, c.path); });
    EXPECT_NE(e.find(c.message), std::string::npos) << c.path << ": " << e;
    if (!c.opened) {
      EXPECT_FALSE(s) << c.path;
      continue;
    }
    ASSERT_TRUE(s) << c.path;
    EXPECT_EQ(e, "") << c.path;
    EXPECT_TRUE(s->connected);
    EXPECT_EQ(std::string(s->connectParams.fileName.c_str()), c.opened);
    EXPECT_FALSE(s->inInstances());
  }
  EXPECT_EQ(VekSql::instanceCount(), 0);
  for (const char* f : {"missing", "missing.dxvt", "missing.db", "nodir"}) EXPECT_FALSE(fileThere(home + "/" + f)) << f;

  testshell::drain(out);
  URefPointer<VekSql> made = VekSql::makeLocalInstance(true, "made");
  ASSERT_TRUE(made);
  EXPECT_TRUE(fileThere(home + "/made.dxvt"));
  EXPECT_EQ(testshell::drain(out), " Info> database file made.dxvt created.\n");
  setLogical("l_info", 0);
  EXPECT_TRUE(VekSql::makeLocalInstance(true, "quiet"));
  EXPECT_EQ(testshell::drain(out), "");
}

}  // namespace vksql_registry_test
