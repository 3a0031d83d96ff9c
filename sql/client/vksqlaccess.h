// What one database of a session holds and who may use it: access codes
// and their texts, the access rights of a database at its database, table
// and column levels (SqlDatabaseAccessInfo), a role's grant rows
// (SqlRoleGrant), the description of a database's tables with their
// fields, main tables and name indexes (SqlDatabaseContent), the privilege
// lines of a server database (S_SQL_GRANT).
#ifndef VKB_SQL_CLIENT_VKSQLACCESS_H
#define VKB_SQL_CLIENT_VKSQLACCESS_H

#include <cstdint>

#include "base/values/gvector.h"
#include "base/values/kivmap.h"
#include "base/values/kivstring.h"
#include "base/values/kivstringvector.h"
#include "base/values/kivvariantvector.h"
#include "sql/client/vksqlfield.h"

// Access codes: bit 0 read, bit 1 write; in use are 0 none, 1 read and
// 3 modify. Codes of different levels and grants are ORed.
enum : unsigned char { AccessNone = 0, AccessRead = 1, AccessModify = 3 };

// "none", "read", "modify"; the null string for any other code.
KivString dravexAccessCodeAsString(unsigned char code);
// 1 for exactly "read", 3 for exactly "modify", 0 for anything else.
unsigned char dravexAccessCodeFromString(const KivString& text);

enum AccessSetMode : int32_t { AccessReplace = 0, AccessAdd = 1 };

// The rights of one table: its own code, the codes of the table or any of
// its columns ORed, and one code per field (null when no column has one).
struct SqlTableAccessInfo {
  unsigned char code = 0;
  unsigned char partial = 0;
  GVector<unsigned char> columnCodes;
};

// The rights of one database. Indexes are not checked: the caller makes
// the table element (and for a column the table's columnCodes) first.
class SqlDatabaseAccessInfo {
public:
  unsigned char databaseAccess() const { return databaseCode; }
  unsigned char databasePartialAccess() const { return databasePartial; }
  unsigned char tableAccess(int t) const;
  unsigned char tablePartialAccess(int t) const;
  unsigned char columnAccess(int t, int c) const;
  // Replacing at a level first pushes the more general code one level
  // down, so that the replaced code stands alone; adding only ORs.
  void setDatabaseAccess(unsigned char code, AccessSetMode mode);
  void setTableAccess(int t, unsigned char code, AccessSetMode mode);
  void setColumnAccess(int t, int c, unsigned char code, AccessSetMode mode);
  // Back to "nothing recorded": unknown, no codes, no tables.
  void reset();

  bool unknown = true;
  unsigned char databaseCode = 0;
  unsigned char databasePartial = 0;
  GVector<SqlTableAccessInfo> tableInfo;

private:
  void pushDatabaseCodeDown();
  void recomputeDatabasePartial();
};

// One database (schema) of a session: its tables in the back-end's order,
// per table its fields (when described) and main table, its rights, and
// the name indexes. Members are shared copy-on-write.
class SqlDatabaseContent {
public:
  SqlDatabaseContent() = default;
  explicit SqlDatabaseContent(const KivString& name) : name(name) {}

  // Names up to the first repeated one, each to its position.
  void buildTableSearch();
  // The column index of table t; false when t has no field list.
  bool buildColumnNameSearch(int t);
  // One null field list per table.
  void reserveTableFields();
  // The position of a table; -1 when the index does not hold it.
  int findTable(const KivString& table) const;

  // The effective code of a table given by name.
  unsigned char tableAccess(const KivString& tableName) const;
  // Every recorded right as a line "schema.table.column,code".
  KivStringVector listAccessCommands(bool withSchema) const;

  KivString name;
  KivStringVector tableNames;
  GVector<int> mainTable;  // -2 metadata, the main table's position, or -1
  GVector<SqlFieldVector> fields;
  SqlDatabaseAccessInfo access;
  KivUniqueIndex<KivString> tableIndex;
  GVector<KivMap<KivString, int>> columnIndexes;  // by sqlName
};

// One grant row of a role as DRAVEX_ACCESS holds it: the code (0 to 3)
// on a table and column of the database, "*" naming every one.
struct SqlRoleGrant {
  unsigned char code = 0;
  KivString table;
  KivString column;
  bool operator==(const SqlRoleGrant& o) const { return code == o.code && table == o.table && column == o.column; }
};

// One privilege line of a server database: privileges ON schema.table.
struct S_SQL_GRANT {
  enum : int32_t {
    Select = 0x1,
    Insert = 0x2,
    Update = 0x4,
    Delete = 0x8,
    Create = 0x10,
    Alter = 0x40,
    Drop = 0x80,
    All = 0xFF
  };

  // 3 with INSERT, UPDATE, DELETE and ALTER; else 1 with SELECT; else 0.
  unsigned char access() const;
  // "SELECT, INSERT ON chem.mols"; null without privileges.
  KivString toString() const;
  // Reads "GRANT … ON schema.table TO user"; false when it cannot.
  bool fromString(const KivString& text);
  // Whether one grant covers the wanted privileges on the wanted object.
  static bool checkPrivilege(const GVector<S_SQL_GRANT>& grants, const S_SQL_GRANT& wanted);
  // All privileges the grants give on the table.
  static S_SQL_GRANT tablePrivileges(const GVector<S_SQL_GRANT>& grants, const KivString& schema,
                                     const KivString& table);

  int32_t privileges = 0;
  KivString schema;
  KivString table;
};

#endif
