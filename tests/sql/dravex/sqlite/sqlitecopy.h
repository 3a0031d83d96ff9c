// Shared fixture of the SQLite session tests: a started shell in a
// temporary home, copies of the small compound database of rdkit-data
// named bzr_Compounds.sqlt, an empty session registry before and after
// each test, and a second, plain SQLite connection to look at a file.
#ifndef VKB_TESTS_SQL_DRAVEX_SQLITE_SQLITECOPY_H
#define VKB_TESTS_SQL_DRAVEX_SQLITE_SQLITECOPY_H

#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "sql/dravex/sqlite/vksql_sqlite.h"
#include "tests/engine/testscript.h"
#include "tests/engine/testshell.h"

namespace sqlitecopy {

const char kCompounds[] = "/usr/share/RDKit/Projects/DbCLI/testData/bzr/Compounds.sqlt";

inline bool fileThere(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0;
}

// Removes every registry entry and the current id.
inline void emptyRegistry() {
  while (VekSql::instanceCount() > 0) VekSql::removeInstance(0);
  VekSql::currentConnId_ = KivString();
}

// One integer a plain SQLite connection reads from the file (read-only,
// never created): -1 when it cannot.
inline long long peerInteger(const std::string& file, const char* sql) {
  sqlite3* db = nullptr;
  long long value = -1;
  if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW)
      value = sqlite3_column_int64(st, 0);
    sqlite3_finalize(st);
  }
  sqlite3_close(db);
  return value;
}

// While one is alive the shell takes its input as page content.
struct PageInput {
  PageInput() { sh->autoStartup = 1; }
  ~PageInput() { sh->autoStartup = 0; }
  PageInput(const PageInput&) = delete;
  PageInput& operator=(const PageInput&) = delete;
};
// The rows Python's sqlite3 reads from the file, each as its values joined
// by "|" (typed: each value as its Python type name, ":" and its text);
// empty when python3 cannot run.
inline std::vector<std::string> pythonRows(const std::string& file, const std::string& sql, bool typed) {
  const char* cell = typed ? "type(x).__name__ + ':' + str(x)" : "str(x)";
  std::string command = std::string("/usr/bin/python3 -c \"import sqlite3,sys\n") +
                        "c = sqlite3.connect('file:' + sys.argv[1] + '?mode=ro', uri=True)\n" +
                        "for r in c.execute(sys.argv[2]): print('|'.join(" + cell + " for x in r))\" '" + file +
                        "' \"" + sql + "\"";
  std::vector<std::string> rows;
  FILE* p = popen(command.c_str(), "r");
  if (!p) return rows;
  char line[4096];
  while (std::fgets(line, sizeof line, p)) {
    std::string text(line);
    if (!text.empty() && text.back() == '\n') text.pop_back();
    rows.push_back(text);
  }
  pclose(p);
  return rows;
}

// A cell in the typed form of pythonRows.
inline std::string pythonCell(const KivVariant& v) {
  switch (v.type()) {
    case KV_Int: return "int:" + std::to_string(v.rawInt());
    case KV_String: return std::string("str:") + v.stringRef().c_str();
    case KV_Null: return "NoneType:None";
    default: return "other:" + std::string(v.toString().c_str());
  }
}


class SqliteCopyTest : public testscript::ScriptTest {
protected:
  void SetUp() override {
    ScriptTest::SetUp();
    if (HasFatalFailure()) return;
    ASSERT_EQ(access(kCompounds, R_OK), 0) << kCompounds << " is missing: install rdkit-data";
    emptyRegistry();
    setLogical("l_info", 1);
  }
  void TearDown() override {
    emptyRegistry();
    ScriptTest::TearDown();
  }
  // A copy of the compound database as folder/bzr_Compounds.sqlt under
  // the home (the folder made when needed); its path.
  std::string copy(const std::string& folder = "db") {
    std::string dir = home + "/" + folder;
    mkdir(dir.c_str(), 0700);
    std::string path = dir + "/bzr_Compounds.sqlt";
    testshell::writeFile(path, testshell::readFile(kCompounds));
    return path;
  }
  // A session opened on the file, not registered; null after a failure.
  URefPointer<VekSqlite> open(const std::string& path) {
    URefPointer<VekSqlite> s(new VekSqlite());
    if (!s->connectLocation(path.c_str(), KivString())) return URefPointer<VekSqlite>();
    return s;
  }
};

// A copy of the compound database with a session open on it; writable
// lets the session change the file, registered makes it the current
// connection.
class OpenCopyTest : public SqliteCopyTest {
protected:
  void openCopy(bool writable, bool registered) {
    file = copy();
    session = open(file);
    ASSERT_TRUE(session);
    if (writable) session->writable = true;
    if (registered) VekSql::addInstance(URefPointer<VekSql>(session.get()), KivString());
  }
  std::string file;
  URefPointer<VekSqlite> session;
};

}  // namespace sqlitecopy

#endif
