// query dravex: SQL statements with shell variables expanded, run on the
// chosen connection, the rows of a query stored into a shell table; and
// the expansion itself, which follows SQLite's lexical rules so that
// literals, quoted names and comments keep their text.
#include <cmath>
#include <cstdlib>
#include <optional>
#include <string>

#include "base/eval/kivtable.h"
#include "base/values/kivstringvector.h"
#include "base/values/kivvariant.h"
#include "base/values/kivvariantvector.h"
#include "engine/shell/interp/cmwords.h"
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/pagegate.h"   // pageInput
#include "engine/shell/interp/shellnames.h"  // getOutputName
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/interp/vocabulary.h"
#include "engine/shell/vars/vkvars.h"
#include "sql/client/dotsprogress.h"
#include "sql/client/sqlstatement.h"
#include "sql/client/vkcommon_msg.h"
#include "sql/client/vksql.h"
#include "sql/client/vksqlquery.h"
#include "sql/dravex/vksql_cmdsupport.h"
#include "sql/dravex/readsonly.h"
#include "sql/dravex/vksql_commands.h"
#include "tables/shell/pitem.h"  // PT_COLLECTION
#include "tables/shell/vektable.h"

namespace {

const char kQuerySyntax[] =
    "Syntax:\n query dravex {<s_sql>|<S_sql>} [connect=s_connect|filename=s_filename] [name=<s_output>]\n";

// ---- substitution

bool nameByte(char c, bool dots) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
         (dots && c == '.');
}

// A number as one SQLite token: a negative one in parentheses, so that a
// minus before it cannot make "--", the start of a comment.
void addNumber(std::string& out, const std::string& digits) {
  if (!digits.empty() && digits[0] == '-')
    out += "(" + digits + ")";
  else
    out += digits;
}

void addInteger(std::string& out, long long v) { addNumber(out, std::to_string(v)); }

// A real as ftoa writes it; one that is no finite number is null, which
// SQLite reads as one token where "inf" or "nan" would be a name.
void addReal(std::string& out, double v) {
  if (!std::isfinite(v)) {
    out += "null";
    return;
  }
  addNumber(out, ftoa(v, "").c_str());
}

void addQuoted(std::string& out, const char* text) {
  out += KivString::dressSingleQuote(KivString(text ? text : ""), true).c_str();
}

// A collection key as written when it is a plain name; any other text in
// backquotes, so that it stays one name.
void addKey(std::string& out, const KivString& key) {
  bool plain = !key.isEmpty();
  for (int i = 0; plain && i < key.length(); ++i) plain = nameByte(key[i], true);
  if (plain) {
    out += key.c_str();
    return;
  }
  out += "`";
  for (int i = 0; i < key.length(); ++i) {
    if (key[i] == '`') out += '`';
    out += key[i];
  }
  out += "`";
}

// key=value pairs of the first collection of the array, in key order.
bool addCollection(std::string& out, const S_VAPTAY* p) {
  if (!p || p->itemKind != PT_COLLECTION) return false;
  if (p->size < 1 || !p->pt || !p->pt[0]) return true;  // no collection: nothing
  const KivVariantMap* m = static_cast<const KivVariantMap*>(p->pt[0]);
  bool first = true;
  for (auto it = m->begin(); it != m->end(); ++it) {
    if (!first) out += ",";
    first = false;
    addKey(out, it.key());
    out += "=";
    const KivVariant& v = it.value();
    if (v.type() == KV_Int) {
      addNumber(out, v.toString().c_str());
    } else if (v.type() == KV_Real) {
      if (v.qualifier() != 0)
        out += "null";
      else
        addReal(out, v.toReal());
    } else {
      addQuoted(out, v.toString().c_str());
    }
  }
  return true;
}

// The value of :name by its word type; false for a name that cannot be
// substituted.
bool addColonValue(std::string& out, const std::string& name) {
  if (name.empty()) return false;
  int type = 0;
  void* r = fnimnaValue(name.c_str(), &type);
  if (!r) return false;
  switch (type) {
    case WD_INTEGER: addInteger(out, static_cast<S_VAII*>(r)->value); return true;
    case WD_REAL: addReal(out, static_cast<S_VADB*>(r)->value); return true;
    case WD_STRING: addQuoted(out, static_cast<S_VAST*>(r)->vu); return true;
    case WD_IARRAY: {
      const S_VAIIAY* a = static_cast<S_VAIIAY*>(r);
      out += "(";
      for (int i = 0; i < a->size; ++i) {
        if (i) out += ",";
        addInteger(out, a->pt[i]);
      }
      out += ")";
      return true;
    }
    case WD_RARRAY: {
      const S_VADBAY* a = static_cast<S_VADBAY*>(r);
      out += "(";
      for (int i = 0; i < a->size; ++i) {
        if (i) out += ",";
        addReal(out, a->pt[i]);
      }
      out += ")";
      return true;
    }
    case WD_SARRAY: {
      const S_VASTAY* a = static_cast<S_VASTAY*>(r);
      out += "(";
      for (int i = 0; i < a->size; ++i) {
        if (i) out += ",";
        addQuoted(out, a->pt[i]);
      }
      out += ")";
      return true;
    }
    case WD_PARRAY: return addCollection(out, static_cast<S_VAPTAY*>(r));
    default: return false;
  }
}

// The end of the literal, quoted name or comment that starts at i (one
// past its last byte; the text's end when it is not closed), or i when
// none starts there. SQLite's rules: '...' and "..." and `...` with the
// quote doubled inside, [...] without escapes, -- to the line's end and
// /* ... */.
size_t skipLexeme(const std::string& s, size_t i) {
  const size_t n = s.size();
  const char c = s[i];
  if (c == '\'' || c == '"' || c == '`') {
    size_t j = i + 1;
    while (j < n) {
      if (s[j] == c) {
        if (j + 1 < n && s[j + 1] == c) {
          j += 2;
          continue;
        }
        return j + 1;
      }
      ++j;
    }
    return n;
  }
  if (c == '[') {
    const size_t j = s.find(']', i + 1);
    return j == std::string::npos ? n : j + 1;
  }
  if (c == '-' && i + 1 < n && s[i + 1] == '-') {
    const size_t j = s.find('\n', i + 2);
    return j == std::string::npos ? n : j + 1;
  }
  if (c == '/' && i + 1 < n && s[i + 1] == '*') {
    const size_t j = s.find("*/", i + 2);
    return j == std::string::npos ? n : j + 2;
  }
  return i;
}

// ---- query dravex

// Fills the output table from the rows of the executed query; false when
// the table cannot be made or the user stops the reading.
int storeRows(VekSql* session, VekSqlQuery& query, const KivString& outputName) {
  KivTable rows = query.createTable();
  // The line of an open total: a mark per 1024 rows, ended however the
  // reading ends.
  std::optional<RDotsProgress> line;
  if (settingOn("l_info")) line.emplace(KivString("Querying database"), 50);
  const NumVector<int> noMap;
  int n = 0;
  bool described = false;
  while (query.step()) {
    // The first step compiles a statement anew whose schema changed: its
    // columns are read only then.
    if (!described && rows.columnCount() == 0) rows = query.createTable();
    described = true;
    query.setRow(4);
    if (rows.appendRow(query.getRow_(), noMap, true) < 0) return wrer("Table not created"), 0;
    // A mark now and then, never a line per row.
    if (line && (++n & 1023) == 0 && line->dot(n >> 10)) return 0;
  }
  if (line) line->close();
  session->clearLastQuery();
  if (rows.columnCount() == 0 && rows.rowCount() == 0) return 1;
  VekTable table;
  table.makeInShell(outputName, 0, false);
  if (!table.record() || !table.setFromTable(rows)) return wrer("Table not created"), 0;
  setSettingInteger("i_out", rows.rowCount());
  if (settingOn("l_info"))
    wrou(" Info> %d elements stored into table '%s'\n", rows.rowCount(), outputName.c_str());
  return 1;
}

// Runs one expanded statement: 1 to go on with the next, 2 after a
// statement that is not a query (the rest is not run), 0 after a failure.
int runOne(VekSql* session, const KivString& text, const KivString& outputName) {
  setSettingInteger("i_out", 0);
  session->setLastQuery(text);
  // Page input: reading statements only, as in Sql().
  ReadsOnly guard(pageInput() ? session : nullptr);
  if (pageInput() && !guard.on()) return 0;
  URefPointer<VekSqlQuery> query = session->prepareQuery(text, 0);
  if (!query) return 0;
  query->setKillable(true);
  query->execute(false);
  Virova_ri::ChronometerPrint timer;
  timer.start = Virova_ri::getSec();
  timer.label = "Querying";
  if (query->statementKind == SqlStatement::RowYielding) {
    const int stored = storeRows(session, *query, outputName);
    query->finalize();
    return stored;
  }
  const int affected = session->nofRowsAffected();
  query->finalize();
  session->clearLastQuery();
  if (settingOn("l_info")) wrou(" Info> %d elements affected\n", affected);
  return 2;
}

}  // namespace

KivString statementMacroSubstitue(const KivString& text) {
  const std::string s = text.isNull() ? std::string() : std::string(text.c_str(), text.length());
  std::string out;
  out.reserve(s.size());
  size_t i = 0;
  while (i < s.size()) {
    const size_t end = skipLexeme(s, i);
    if (end != i) {
      out.append(s, i, end - i);
      i = end;
      continue;
    }
    const char c = s[i];
    if (c != '$' && c != ':') {
      out += c;
      ++i;
      continue;
    }
    size_t j = i + 1;
    while (j < s.size() && nameByte(s[j], c == ':')) ++j;
    const std::string name = s.substr(i + 1, j - i - 1);
    if (c == '$') {
      int type = 0;
      void* r = name.empty() ? nullptr : fnimnaValue(name.c_str(), &type);
      if (!r || type != WD_STRING) {
        wrer("cannot substitute $%s", name.c_str());
        return KivString();
      }
      const char* value = static_cast<S_VAST*>(r)->vu;
      out += value ? value : "";
    } else if (!addColonValue(out, name)) {
      wrer("cannot substitute :%s", name.c_str());
      return KivString();
    }
    i = j;
  }
  return KivString(out.c_str(), static_cast<int>(out.size()));
}

int vkQueryDravex() {
  URefPointer<VekSql> session = dravexCommandSession();
  if (!session) return wrer("No database connection"), 0;
  const KivString outputName = getOutputName(KivString("T"), WD_TABLE);
  if (outputName.isEmpty()) return 0;
  KivStringVector statements;
  if (const char* one = gecmst(nullptr)) {
    statements.append(KivString(one));
  } else if (const S_VASTAY* many = gecmstay()) {
    for (int i = 0; i < many->size; ++i) statements.append(KivString(many->pt[i] ? many->pt[i] : ""));
  } else {
    return wrer("%s", kQuerySyntax), 0;
  }
  for (int i = 0; i < statements.size(); ++i) {
    const KivString text = statementMacroSubstitue(statements[i]);
    if (text.isEmpty()) return wrer("Empty statement"), 0;
    const int done = runOne(session.get(), text, outputName);
    if (done != 1) return done ? 1 : 0;
  }
  return 1;
}
