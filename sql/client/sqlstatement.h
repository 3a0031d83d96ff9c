// SqlStatement, the text of one SQL statement with the positions of its
// placeholders and its kind by leading keyword, and TempObjects, the
// process-wide registry of the temporary tables the layer has made.
#ifndef VKB_SQL_CLIENT_SQLSTATEMENT_H
#define VKB_SQL_CLIENT_SQLSTATEMENT_H

#include <cstdint>

#include "base/values/gvector.h"
#include "base/values/kivmap.h"
#include "base/values/kivstring.h"
#include "sql/client/vkcommon.h"      // Notype
#include "sql/client/vkcommon_sem.h"  // TempObjects::sem

class VekSqlQuery;

class SqlStatement {
public:
  struct Placeholder {
    Placeholder() = default;
    Placeholder(int dataNum, uint64_t position, uint64_t length, int selectItem)
        : dataNum(dataNum), position(position), length(length), selectItem(selectItem) {}
    int dataNum = 0;
    uint64_t position = 0;
    uint64_t length = 0;
    int selectItem = -1;  // -1: a parameter; else the select-list item it fills
  };

  // Statement kinds of getType.
  enum { SchemaChange = 0, DataChange = 1, RowYielding = 2, SessionStatement = 3,
         TransactionStatement = 4, Other = 5 };

  explicit SqlStatement(const VekSqlQuery* owner = nullptr);
  SqlStatement(const SqlStatement& o) = default;
  SqlStatement& operator=(const SqlStatement& o);

  void addSelectItem(int dataNum, int selectItem);
  void add(const SqlStatement& other, int offset);
  SqlStatement& operator<<(const VekSqlQuery& query);
  SqlStatement& operator<<(const SqlStatement& other);
  SqlStatement& operator<<(const KivString& text);
  SqlStatement& operator<<(const char* text);

  bool containsDataNum(int dataNum, bool asSelectItem) const;
  int getNextDataNum() const;
  int getSelectItemsNum() const;
  static KivString getNonPreparedPlaceholder(int dataNum);
  // Puts the value, as an SQL literal, in place of every marker of the
  // number in one left-to-right pass; a marker inside a value bound before
  // or now is never replaced. Numbers outside 0..255 are refused (false,
  // text unchanged).
  bool bindNonPrepared(int dataNum, const KivString& value);
  int getType() const;
  bool startsWith(const KivString& word) const;

  // A value that bindNonPrepared put into sql: its literal's bytes.
  struct BoundValue {
    uint64_t position = 0;
    uint64_t length = 0;
  };

  const VekSqlQuery* owner;
  KivString sql;
  GVector<Placeholder> placeholders;
  // The bound values in text order; a later bindNonPrepared copies them
  // unread, so a marker inside a value is never replaced.
  GVector<BoundValue> boundValues;
};

// Temporary tables registered per schema; names compare without ASCII case.
struct TempObjects {
  static KivString toName(const KivString& schema, const KivString& name);
  static bool insert(const KivString& schema, const KivString& name);
  static void erase(const KivString& schema, const KivString& name);
  static bool contains(const KivString& schema, const KivString& name);

  static KivMap<KivString, Virova_ri::Notype> set;
  static Virova_ri::Semaphore sem;
};

#endif
