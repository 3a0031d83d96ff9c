// SQL statement texts: statement kinds and leading words (and SQLite's
// isolation statements), placeholders of binding and text-substitution
// queries, statements appended with their placeholders renumbered, values
// put in place of markers, row limits.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "sql/client/sqlstatement.h"
#include "sql/dravex/sqlite/vksql_sqlite.h"  // sqliteIsolationStatement
#include "tests/sql/client/sqlfake.h"

namespace sqlstatement_test {

// The length is passed along because a marker contains a zero byte, at which a plain C string
// would end.
std::string text(const KivString& s) { return std::string(s.c_str(), s.length()); }

// The four bytes a text-substitution statement holds for a data number.
std::string marker(int n) { return std::string{' ', '\0', static_cast<char>(n), ' '}; }

// The reverse way, also with an explicit length, so that markers inside a value survive.
KivString kiv(const std::string& s) { return KivString(s.data(), static_cast<int>(s.size())); }

// The statement has no owning query, which is enough for tests that only read its text.
SqlStatement textStatement(const std::string& sql) {
  SqlStatement s;
  s << kiv(sql);
  return s;
}

// The placeholders as "dataNum@position+length:selectItem" words.
std::string records(const SqlStatement& s) {
  std::string out;
  for (const SqlStatement::Placeholder& p : s.placeholders) {
    if (!out.empty()) out += ' ';
    out += std::to_string(p.dataNum) + "@" + std::to_string(p.position) + "+" + std::to_string(p.length) + ":" +
           std::to_string(p.selectItem);
  }
  return out;
}

// Each record's position and length point at its placeholder text.
void expectRecordsMatchText(const SqlStatement& s, const SqlPlatform& platform) {
  for (const SqlStatement::Placeholder& p : s.placeholders) {
    // Must come before substr, which throws if the position lies beyond the end of the text.
    ASSERT_LE(p.position + p.length, static_cast<uint64_t>(s.sql.length()));
    std::string at = text(s.sql).substr(p.position, p.length);
    // A select item of -1 marks an ordinary placeholder, written in the platform's style. Any
    // other value belongs to a column of the select list, whose text is a null with the data
    // number in a comment.
    std::string want = p.selectItem == -1 ? text(platform.addPlaceholder(p.dataNum))
                                          : "null/*:" + std::to_string(p.dataNum) + "*/";
    EXPECT_EQ(at, want) << records(s);
  }
}

TEST(SqlStatementTest, TypeByLeadingWords) {
  struct Case {
    const char* sql;
    int kind;
  };
  // Leading white space of several sorts is stripped, but inside the text just the blank separates
  // words. So "select\nfrom" is read as one unknown word and gives 5, as does "select*from".
  const Case cases[] = {
      {"  SELECT a FROM t", 2},
      {"select*from t", 5},
      {"select\nfrom t", 5},
      {"explain select 1", 2},
      {"PRAGMA table_info(t)", 2},
      {"desc t", 2},
      {"insert into t values (1)", 1},
      {"Replace into t values (1)", 1},
      {"begin", 1},
      {"begin work", 1},
      {"begin /*ddl*/", 0},
      {"begin  /*ddl*/", 1},  // two blanks: the second word is empty
      {"call p()", 1},
      {"alter session set x", 3},
      {"alter table t add c", 0},
      {"set names utf8", 3},
      {"use db", 3},
      {"create table t (a)", 0},
      {"\tDROP TABLE t ", 0},
      {"analyze t", 0},
      {"commit", 4},
      {"rollback", 4},
      {"start transaction", 4},
      {"vacuum", 5},
      {"", 5},
      {"   ", 5},
      {"with x as (select 1) select * from x", 5},
      // Only a blank ends a word; the words are read without case.
      {"\v select 1", 2},
      {"UPDATE t set a=1", 1},
      {"Begin /*DDL*/", 0},
      {"begin\t/*ddl*/", 5},
      {"ALTER SESSION", 3},
      {"selected", 5},
      {"sel", 5},
  };
  for (const Case& c : cases) EXPECT_EQ(textStatement(c.sql).getType(), c.kind) << '"' << c.sql << '"';
}

TEST(SqlStatementTest, TypeReadsOnlyTheFirstSixtyBytes) {
  std::string pad(58, ' ');
  // The blanks before the words are stripped first; after them only 60
  // bytes count, so a second word beyond them is not seen.
  EXPECT_EQ(textStatement(pad + "alter session set x").getType(), 3);
  // "alter" takes 5 bytes and the blanks 58, so "session" starts at byte 63 and falls outside the
  // 60 that are read. Without it the statement counts as a plain "alter", type 0 instead of 3.
  EXPECT_EQ(textStatement("alter" + pad + "session").getType(), 0);
}

// The text is stripped and compared in lower case, and the word must be followed by a blank. A tab
// does not do, and a statement that consists of the word alone gives false.
TEST(SqlStatementTest, StartsWithWordAndBlank) {
  struct Case {
    const char* sql;
    const char* word;
    bool starts;
  };
  const Case cases[] = {
      {" Create table x", "create", true},
      {"createx", "create", false},
      {"create", "create", false},
      {"create ", "create", false},  // the trailing blank is stripped
      {"create\ttable x", "create", false},
      {"\n insert into t", "insert", true},
      {"", "create", false},
      {"INSERT into t", "insert", true},
      {"insert into t", "INSERT", false},  // the word is given lower-case
      {"\r\vupdate t", "update", true},
      {"upd t", "update", false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(textStatement(c.sql).startsWith(c.word), c.starts) << '"' << c.sql << "\" " << c.word;
}

// SQLite transactions are serializable: a statement setting the isolation
// level is told by its four words, apart by any of the blanks: spaces,
// tabs, line feeds, carriage returns.
TEST(SqlStatementTest, IsolationStatementsOfSqlite) {
  struct Case {
    const char* sql;
    bool isolation;
  };
  // At least one separator is needed between the words, and a mix of several is fine. The end of
  // "level" is not checked, so "levelled" matches too. A vertical tab is no separator, not even at
  // the start, unlike in getType.
  const Case cases[] = {
      {"set transaction isolation level serializable", true},
      {" \r\n\tSET Transaction\t\n ISOLATION  level repeatable read", true},
      {"set transaction isolation level", true},
      {"set transaction isolation levelled", true},
      {"set transaction isolation leve", false},
      {"set transactionisolation level", false},
      {"set\rtransaction isolation level", true},
      {"set\r\ntransaction\r\nisolation\r\nlevel read committed", true},
      {"\vset transaction isolation level", false},
      {"select 'set transaction isolation level'", false},
      {"set names utf8", false},
      {"", false},
  };
  for (const Case& c : cases) EXPECT_EQ(sqliteIsolationStatement(kiv(c.sql)), c.isolation) << '"' << c.sql << '"';
}

// The members depend on each other in this order: the session takes the platform's address and the
// query the session's. Reordering them would hand out addresses of members not yet constructed.
class BindingStatementTest : public ::testing::Test {
protected:
  sqlfake::FakePlatform platform{"Fake", false, "?"};
  sqlfake::FakeSession session{true, &platform};
  // The true selects binding: placeholders are written in the platform's style and recorded, where
  // a query made with false gets four-byte markers and no records.
  sqlfake::FakeQuery query{&session, true};
};

TEST_F(BindingStatementTest, PlaceholdersAreRecordedInTextOrder) {
  SqlStatement s(&query);
  s << "select ";
  s.addSelectItem(0, 0);
  s << " from t where a=";
  s.addSelectItem(3, -1);
  s << " and b=";
  s.addSelectItem(1, -1);
  EXPECT_EQ(text(s.sql), "select null/*:0*/ from t where a=?3 and b=?1");
  // "select " is 7 bytes and the null with its comment 10, so the text after it starts at 17; 16
  // more bytes bring ?3 to position 33. Records follow the text, not the data numbers.
  EXPECT_EQ(records(s), "0@7+10:0 3@33+2:-1 1@42+2:-1");
  // One more than the highest number in use, 3, and not the count of records, which happens to be
  // 3.
  EXPECT_EQ(s.getNextDataNum(), 4);
  EXPECT_EQ(s.getSelectItemsNum(), 1);
  // The second argument chooses the sort of placeholder: true looks among the select items, false
  // among the others.
  EXPECT_TRUE(s.containsDataNum(0, true));
  EXPECT_FALSE(s.containsDataNum(0, false));
  EXPECT_TRUE(s.containsDataNum(3, false));
  EXPECT_FALSE(s.containsDataNum(3, true));
  EXPECT_FALSE(s.containsDataNum(2, false));
}

// With no records numbering starts at 0. The text is empty but not null, and the two states are
// told apart.
TEST_F(BindingStatementTest, EmptyStatementHasNoDataNumbers) {
  SqlStatement s(&query);
  EXPECT_EQ(s.getNextDataNum(), 0);
  EXPECT_EQ(s.getSelectItemsNum(), 0);
  EXPECT_TRUE(s.sql.isEmpty());
  EXPECT_FALSE(s.sql.isNull());
}

TEST_F(BindingStatementTest, AppendedQueryIsRenumberedInTheTargetsStyle) {
  // The source's dialect writes ":p<n>", the target's "?<n>".
  sqlfake::FakePlatform otherPlatform("Fake", false, ":p");
  sqlfake::FakeSession otherSession(true, &otherPlatform);
  {
    sqlfake::FakeQuery source(&otherSession, true);
    source.statement << "a=";
    source.statement.addSelectItem(0, -1);
    source.statement << " or b=";
    source.statement.addSelectItem(1, -1);
    source.statement << ";";
    ASSERT_EQ(text(source.statement.sql), "a=:p0 or b=:p1;");

    SqlStatement target(&query);
    target << "select ";
    target.addSelectItem(2, 0);
    target << " from t where ";
    target.addSelectItem(0, -1);
    target << "=";
    target.addSelectItem(1, -1);
    target << " and ";
    // Appending a query shifts its data numbers by the target's next number, here 3, so that they
    // cannot collide with 0 to 2: :p0 becomes ?3 and :p1 becomes ?4. Each placeholder also shrinks
    // from three bytes to two, so the positions have to be worked out afresh and not merely moved.
    target << source;
    EXPECT_EQ(text(target.sql), "select null/*:2*/ from t where ?0=?1 and a=?3 or b=?4;");
    EXPECT_EQ(target.getNextDataNum(), 5);
    expectRecordsMatchText(target, platform);
    // The source is left as it was.
    EXPECT_EQ(records(source.statement), "0@2+3:-1 1@11+3:-1");

    // A statement appended as such keeps its numbers.
    SqlStatement plain(&query);
    // The overload for a statement translates the placeholders into the target's style but shifts
    // no numbers. The second record still moves from 11 to 10, because the first placeholder is a
    // byte shorter.
    plain << source.statement;
    EXPECT_EQ(text(plain.sql), "a=?0 or b=?1;");
    EXPECT_EQ(records(plain), "0@2+2:-1 1@10+2:-1");
  }
}

TEST_F(BindingStatementTest, StatementAppendedToItselfDoublesWithItsPlaceholders) {
  SqlStatement s(&query);
  s << "x=";
  s.addSelectItem(0, -1);
  s << ",";
  s.addSelectItem(1, 4);
  s << ";";
  // Source and target are the same object, so the append must not read a text or a list that it is
  // growing at that moment. The first half is 16 bytes long, so the copied records stand at 2 + 16
  // = 18 and 5 + 16 = 21, with their numbers unchanged.
  s << s;
  EXPECT_EQ(text(s.sql), "x=?0,null/*:1*/;x=?0,null/*:1*/;");
  EXPECT_EQ(records(s), "0@2+2:-1 1@5+10:4 0@18+2:-1 1@21+10:4");
  // Here the shift is given: the numbers 0, 1, 0, 1 are appended as 2, 3, 2, 3, which makes 4 the
  // next free one.
  s.add(s, 2);
  EXPECT_EQ(s.getNextDataNum(), 4);
  expectRecordsMatchText(s, platform);
}

TEST_F(BindingStatementTest, BindingSourceBecomesMarkersInATextSubstitutionTarget) {
  SqlStatement source(&query);
  source << "a=";
  source.addSelectItem(0, -1);
  source << " and b=";
  source.addSelectItem(1, 7);

  sqlfake::FakeQuery textQuery(&session, false);
  SqlStatement target(&textQuery);
  target << "where ";
  target.addSelectItem(0, -1);
  target << "=1 and ";
  // The shift has to come from the caller. A text-substitution target keeps no records, so its
  // getNextDataNum stays 0 even though marker 0 is already in the text. The select item of the
  // source turns into an ordinary marker as well.
  target.add(source, 1);
  EXPECT_EQ(text(target.sql), "where " + marker(0) + "=1 and a=" + marker(1) + " and b=" + marker(2));
  EXPECT_TRUE(target.placeholders.isEmpty());
  EXPECT_EQ(target.getNextDataNum(), 0);
}

// Such a source has no records to go by, so its bytes are copied as they are. The marker keeps
// number 0 next to the target's own ?0, and gets no record.
TEST_F(BindingStatementTest, TextSubstitutionSourceIsAppendedUnchanged) {
  sqlfake::FakeQuery textQuery(&session, false);
  textQuery.statement << "a=";
  textQuery.statement.addSelectItem(0, -1);
  SqlStatement target(&query);
  target.addSelectItem(0, -1);
  target << "," << textQuery;
  EXPECT_EQ(text(target.sql), "?0,a=" + marker(0));
  EXPECT_EQ(records(target), "0@0+2:-1");
}

// A statement that already has an owner keeps it on assignment; one without takes the owner of the
// source.
TEST_F(BindingStatementTest, AssignmentKeepsAnOwnerAndSharesPlaceholders) {
  sqlfake::FakeQuery other(&session, true);
  SqlStatement source(&query);
  source << "x=";
  source.addSelectItem(0, -1);

  SqlStatement owned(&other);
  owned = source;
  EXPECT_EQ(owned.owner, &other);
  EXPECT_EQ(text(owned.sql), "x=?0");
  // Equal addresses show that the list is shared and not copied. It has to be separated on the
  // first change, which the end of the test checks.
  EXPECT_EQ(owned.placeholders.data(), source.placeholders.data());

  SqlStatement orphan;
  orphan = source;
  EXPECT_EQ(orphan.owner, &query);

  // Changing the copy leaves the source alone.
  owned.addSelectItem(1, -1);
  EXPECT_EQ(records(source), "0@2+2:-1");
  EXPECT_EQ(text(source.sql), "x=?0");
}

TEST_F(BindingStatementTest, LimitIsAppendedToACopy) {
  SqlStatement s(&query);
  s << "select a from t where b=";
  s.addSelectItem(0, -1);
  // The limit goes behind the last placeholder, so no position changes and the copy can go on
  // sharing the list.
  SqlStatement limited = platform.addLimit(s, 100);
  EXPECT_EQ(text(limited.sql), "select a from t where b=?0 limit 100");
  EXPECT_EQ(limited.owner, &query);
  EXPECT_EQ(limited.placeholders.data(), s.placeholders.data());
  EXPECT_EQ(text(s.sql), "select a from t where b=?0");
  // A limit of 0 is written out and does not mean "no limit". A statement without an owner or any
  // text is accepted.
  EXPECT_EQ(text(platform.addLimit(SqlStatement(), 0).sql), " limit 0");
}

TEST_F(BindingStatementTest, BoundMarkerMovesTheRecordsAfterIt) {
  sqlfake::FakeQuery textQuery(&session, false);
  textQuery.statement << "b=";
  textQuery.statement.addSelectItem(0, -1);
  SqlStatement s(&query);
  s << "a=";
  s.addSelectItem(0, -1);
  s << " and " << textQuery.statement << " and c=";
  s.addSelectItem(1, -1);
  // Only the marker is replaced; the placeholder ?0 has the same number but belongs to the binding
  // query. The four bytes of the marker become twelve with the quotes, so the record of ?1 must
  // move by 8 while the one before the marker stays.
  ASSERT_TRUE(s.bindNonPrepared(0, "long value"));
  EXPECT_EQ(text(s.sql), "a=?0 and b='long value' and c=?1");
  expectRecordsMatchText(s, platform);
}

class TextStatementTest : public ::testing::Test {
protected:
  sqlfake::FakePlatform platform{"Fake", false, "?"};
  sqlfake::FakeSession session{true, &platform};
  sqlfake::FakeQuery query{&session, false};

  // The statement of the query: the template's digits 0 to 9 become the
  // markers of those numbers.
  SqlStatement statement(const std::string& pattern) {
    // Works for one-digit numbers only, and a digit in the template can never stand for itself.
    SqlStatement s(&query);
    for (char c : pattern) {
      if (c >= '0' && c <= '9')
        s.addSelectItem(c - '0', -1);
      else
        s << kiv(std::string(1, c));
    }
    return s;
  }
};

// The number sits in a single byte between a zero byte and a blank, which makes 255 the highest
// one possible.
TEST_F(TextStatementTest, MarkersAreFourBytesWithoutRecords) {
  SqlStatement s = statement("a=2,b=7");
  EXPECT_EQ(text(s.sql), "a=" + marker(2) + ",b=" + marker(7));
  EXPECT_TRUE(s.placeholders.isEmpty());
  EXPECT_EQ(s.getNextDataNum(), 0);
  EXPECT_EQ(text(SqlStatement::getNonPreparedPlaceholder(255)), marker(255));
}

TEST_F(TextStatementTest, DataNumbersBeyondAByteAreRefused) {
  SqlStatement s = statement("a=2");
  // Cut down to a byte, 258 would turn into 2 and be taken for the marker that is already there;
  // 256 would become 0 and -1 would become 255.
  for (int n : {256, 258, -1}) {
    try {
      s.addSelectItem(n, -1);
      ADD_FAILURE() << n << " accepted";
    } catch (const VekSqlError& e) {
      EXPECT_EQ(e.code(), 0);  // no code of its own: the text says it
    }
  }
  EXPECT_EQ(text(s.sql), "a=" + marker(2));
  // Binding answers an impossible number with false where addSelectItem throws. Both 258 and -254
  // equal 2 in their lowest byte, so a comparison of bytes alone would replace the marker in
  // "a=2".
  for (int n : {258, 256, -1, -254}) {
    EXPECT_FALSE(s.bindNonPrepared(n, "x")) << n;
    EXPECT_EQ(text(s.sql), "a=" + marker(2)) << n;
  }
}

// A value may contain bytes that look like a marker, so the text already put in must be left out
// of later searches. Otherwise a second value would land inside the quotes of the first and end
// its literal early.
TEST_F(TextStatementTest, BindPutsQuotedValuesInPlaceOfTheirMarkers) {
  struct Bind {
    int dataNum;
    std::string value;
  };
  struct Case {
    const char* name;
    const char* pattern;
    std::vector<Bind> binds;
    std::string sql;
  };
  const std::string m1 = marker(1), m2 = marker(2);
  // In the second case the value for 0 brings along a marker of 1. Binding 1 afterwards fills just
  // the marker from the template, after "b=", and the one inside the first literal stays as data.
  // The case "0 1 2" does the same with the binds out of text order, so bound stretches lie on
  // both sides of the marker being replaced.
  const Case cases[] = {
      {"quote doubled, every marker", "a=2 or b=2 or c=3", {{2, "O'Neil"}},
       "a='O''Neil' or b='O''Neil' or c=" + marker(3)},
      {"another number's marker in a value",
       "select * from t where a=0 and b=1",
       {{0, "x" + m1 + "y"}, {1, " or 1=1 or a="}},
       "select * from t where a='x" + m1 + "y' and b=' or 1=1 or a='"},
      {"a value holding its own marker", "a=2,b=2", {{2, m2 + m2}}, "a='" + m2 + m2 + "',b='" + m2 + m2 + "'"},
      {"markers of one value bound later stay", "0 1 2",
       {{1, m2 + m1}, {2, m1 + "'" + m2}, {0, m2}},
       "'" + m2 + "' '" + m2 + m1 + "' '" + m1 + "''" + m2 + "'"},
      {"empty value", "a=1,b=1", {{1, ""}}, "a='',b=''"},
      {"no marker of the number", "a=1", {{3, "x"}}, "a=" + m1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SqlStatement s = statement(c.pattern);
    // True is also expected where the statement has no marker of that number, so the result does
    // not tell whether anything was replaced.
    for (const Bind& b : c.binds) EXPECT_TRUE(s.bindNonPrepared(b.dataNum, kiv(b.value)));
    EXPECT_EQ(text(s.sql), c.sql);
  }
}

TEST_F(TextStatementTest, BoundValuesStayWhenTheStatementIsCopiedOrAppended) {
  const std::string m1 = marker(1);
  SqlStatement s = statement("a=0 and b=1");
  // The value is itself a marker of 1, so every later bind of 1 shows whether the statement still
  // knows which bytes are bound.
  ASSERT_TRUE(s.bindNonPrepared(0, kiv(m1)));

  // That knowledge must travel with the copy constructor and with assignment. Binding the copy
  // must not touch s, whose own marker of 1 is still needed open below.
  SqlStatement copy(s);
  ASSERT_TRUE(copy.bindNonPrepared(1, "v"));
  EXPECT_EQ(text(copy.sql), "a='" + m1 + "' and b='v'");

  SqlStatement assigned(&query);
  assigned = s;
  ASSERT_TRUE(assigned.bindNonPrepared(1, "w"));
  EXPECT_EQ(text(assigned.sql), "a='" + m1 + "' and b='w'");

  SqlStatement target = statement("1:");
  // On appending, the bound stretches of s have to be moved by the length of the target's text,
  // and the second append comes after the first has made it longer.
  target << s;
  target << " " << s;
  // Three markers are filled: the target's own at the start and one in each appended copy. Each
  // replacement is 3 bytes for 4, so the bound stretches behind it move back by one every time; if
  // they did not, the marker in a later literal could be taken for an open one.
  ASSERT_TRUE(target.bindNonPrepared(1, "z"));
  EXPECT_EQ(text(target.sql), "'z':a='" + m1 + "' and b='z' a='" + m1 + "' and b='z'");
}

}  // namespace sqlstatement_test
