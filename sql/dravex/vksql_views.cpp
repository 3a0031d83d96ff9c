// load dravex: rows of one database table selected into a shell table that
// becomes a database view. Its headers keep the connection, the source
// table and the selection (filter, search words, sort, limit), so that a
// later load repeats or changes the selection and a refresh updates the
// rows it holds by their primary key.
#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "base/eval/kivtable.h"
#include "base/io/kivdir.h"
#include "base/values/kivstringrep.h"
#include "base/values/kivvariant.h"
#include "engine/shell/interp/cmwords.h"
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/pagegate.h"
#include "engine/shell/interp/shellnames.h"
#include "engine/shell/interp/vocabulary.h"
#include "engine/shell/interp/vkwords.h"  // WD_IARRAYCONST
#include "engine/shell/vars/vkvars.h"
#include "sql/client/vkcommon_msg.h"
#include "sql/client/vksql.h"
#include "sql/client/vksql_filter.h"
#include "sql/client/vksqlfield.h"
#include "sql/dravex/sqlite/vksql_sqlite.h"
#include "sql/dravex/vksql_cmdsupport.h"
#include "sql/dravex/vksql_views.h"
#include "tables/shell/vektable.h"

namespace vksql_views_cpp {

const char* const kLoadSyntax =
    "Syntax:\n"
    " load dravex table[=<s_sql_table>] {<T_>|name=<s_result_name>} [filter=<s_query>] [find=<s_searchString>] "
    "[sort=<s_sorting>] [number=<i_limit(10000)>] [filename=<s_dbfile>|connect=<s_connection_id>]\n"
    " load dravex table <T_> refresh [keep] [filename=<s_dbfile>|connect=<s_connection_id>] # updates entries in "
    "the table based on their primary key values\n";

const int kDefaultLimit = 100000;
const unsigned kLoadMark = 0x4;      // the table's flags: rows were selected
const unsigned kRowExcluded = 0x4;   // a row's extra flags: refused by a unique constraint

// The words of text between white space.
std::vector<std::string> words(const KivString& text) {
  std::vector<std::string> out;
  const std::string s = text.isNull() ? std::string() : std::string(text.c_str(), text.length());
  size_t i = 0;
  while (i < s.size()) {
    while (i < s.size() && std::isspace(static_cast<unsigned char>(s[i]))) ++i;
    size_t j = i;
    while (j < s.size() && !std::isspace(static_cast<unsigned char>(s[j]))) ++j;
    if (j > i) out.push_back(s.substr(i, j - i));
    i = j;
  }
  return out;
}

// A base-10 integer that fills the whole word (an optional sign and
// digits) and fits 64 bits.
bool integerTerm(const std::string& w, long long* value) {
  size_t i = (w[0] == '+' || w[0] == '-') ? 1 : 0;
  if (i >= w.size()) return false;
  for (size_t k = i; k < w.size(); ++k)
    if (!std::isdigit(static_cast<unsigned char>(w[k]))) return false;
  errno = 0;
  char* end = nullptr;
  *value = std::strtoll(w.c_str(), &end, 10);
  return errno == 0 && end && *end == 0;
}

// A finite decimal number that fills the whole word. The converter alone
// would also take "inf", "nan" and hexadecimal forms, which SQL reads as
// names or as other numbers.
bool realTerm(const std::string& w, double* value) {
  bool digit = false;
  for (char c : w) {
    if (std::isdigit(static_cast<unsigned char>(c))) digit = true;
    else if (c != '+' && c != '-' && c != '.' && c != 'e' && c != 'E') return false;
  }
  if (!digit) return false;
  char* end = nullptr;
  *value = std::strtod(w.c_str(), &end);
  return end && *end == 0 && std::isfinite(*value);
}

// The conditions of one search term over the fields, joined by " or ".
KivString termConditions(const VekSql& session, const SqlFieldVector& fields, const std::string& term) {
  long long i = 0;
  double r = 0;
  const bool isInteger = integerTerm(term, &i);
  const bool isReal = realTerm(term, &r);
  KivString integerText = isInteger ? i64toa(static_cast<long>(i)) : KivString();
  KivString realText;
  if (isReal) {
    realText = KivString("");
    appendSqlLiteral(realText, KivVariant(r));
  }
  KivString out("");
  for (int f = 0; f < fields.size(); ++f) {
    const KivString column = session.escapedColumnName(fields[f].sqlName());
    KivString one;
    if (fields[f].type == KV_Int && isInteger) one = column + " = " + integerText;
    else if (fields[f].type == KV_Real && isReal) one = column + " = " + realText;
    else if (fields[f].type == KV_String)
      one = column + " LIKE " + escapedForSqlLike(KivString(term.c_str()), false, false, true);
    if (one.isEmpty()) continue;
    if (!out.isEmpty()) out += " or ";
    out += one;
  }
  return out;
}

// A blank between tail and what follows, when tail is not empty.
void separate(KivString& tail) {
  if (!tail.isEmpty()) tail += " ";
}

// A file given by the user, named the way the registry names it: absolute,
// and with the database extension when only that form exists, so that a
// second command finds the session the first one entered.
KivString registryFileName(const KivString& file) {
  if (file.isNull()) return file;
  KivString path = KivDir::standardize(KivDir::makeAbsolutePath(file));
  if (!KivDir::isRegular(path.c_str())) {
    const KivString withExtension = KivDir::setExtensionIfNone(path, VEK_SQLITE_FILE_EXT);
    if (KivDir::isRegular(withExtension.c_str())) path = withExtension;
  }
  return path;
}

}  // namespace vksql_views_cpp

const char* const kUnheldCellsHeader = "queryUnheldCells";

KivString viewCellText(const KivVariant& shown) {
  if (shown.isNull()) return KivString("N");
  return KivStringRep("%1:%2").arg(static_cast<int>(shown.type())).arg(shown.toString()).s();
}

using namespace vksql_views_cpp;

URefPointer<VekSql> dravexViewSession(const KivString& description, const KivString& file, const KivString& id) {
  // A database page input may not read gets the gate's refusal, naming the
  // file as written, rather than looking missing.
  if (!file.isNull() && !file.isEmpty() && pageInput() && !pageMayRead(file.c_str())) return URefPointer<VekSql>();
  const KivString path = registryFileName(file);
  const bool fresh = !path.isNull() && VekSql::findInstanceByDatabaseLocation(path, 0) < 0;
  URefPointer<VekSql> session = VekSql::connectedInstanceByDescription(description, path, id);
  if (session && fresh && !pageInput()) {
    if (const VekSqlite* s = dynamic_cast<const VekSqlite*>(session.get())) session->writable = !s->readOnly;
  }
  return session;
}

void appendSearchWords(KivString& tail, bool hasCondition, const VekSql& session, const SqlFieldVector& fields,
                       const KivString& text) {
  KivString joiner(" and ");
  bool negate = false;
  for (const std::string& w : words(text)) {
    if (w == "NOT") {
      negate = true;
      continue;
    }
    if (w == "OR" || w == "AND") {
      joiner = KivString(w == "OR" ? " or " : " and ");
      negate = false;
      continue;
    }
    const KivString conditions = termConditions(session, fields, w);
    if (!conditions.isEmpty()) {
      // The joiners carry their own blanks.
      if (hasCondition) {
        tail += joiner;
      } else {
        separate(tail);
        tail += "where ";
      }
      if (negate) tail += "not ";
      tail += "(" + conditions + ")";
      hasCondition = true;
    }
    // Every term, also one that gave no condition, ends the operators.
    joiner = KivString(" and ");
    negate = false;
  }
}

void appendSortOrder(KivString& tail, const VekSql& session, const KivString& sort) {
  std::vector<std::string> pieces;
  const std::string s = sort.isNull() ? std::string() : std::string(sort.c_str(), sort.length());
  size_t start = 0;
  while (start <= s.size()) {
    size_t comma = s.find(',', start);
    if (comma == std::string::npos) comma = s.size();
    std::string piece = s.substr(start, comma - start);
    const size_t a = piece.find_first_not_of(" \t");
    const size_t b = piece.find_last_not_of(" \t");
    piece = a == std::string::npos ? std::string() : piece.substr(a, b - a + 1);
    if (!piece.empty()) pieces.push_back(piece);
    start = comma + 1;
  }
  if (pieces.empty()) return;
  separate(tail);
  tail += "order by";
  for (size_t i = 0; i < pieces.size(); ++i) {
    if (i) tail += ",";
    std::string name = pieces[i];
    const bool descending = name[0] == '-';
    if (descending) name = name.substr(1);
    tail += KivStringRep(" %1 %2")
                .arg(session.escapedColumnName(KivString(name.c_str())))
                .arg(KivString(descending ? "desc" : "asc"))
                .s();
  }
}

namespace vksql_views_cpp {

// What one load works with.
struct Load {
  VekTable table;  // the table argument, or the new table
  bool hasArgument = false;
  URefPointer<VekSql> session;
  KivString source, qualified;
  SqlFieldVector fields;
  int keyPosition = -1;
  KivString keyName;
};


// A header stored, or deleted when text is empty; the message on failure.
void storeTextHeader(VekTable& t, const char* name, const KivString& text) {
  const bool ok = text.isEmpty() ? (t.deleteHeader(name), true) : t.setSHeader(name, text);
  if (!ok) wrer("problems setting %s.%s", t.name().c_str(), name);
}

// Whether the view's cell shows the stored value as it is, so that writing
// it back leaves the database's value as it was.
bool heldAsStored(const KivVariant& stored, const KivVariant& shown) {
  if (stored.isNull() || shown.isNull()) return stored.isNull() && shown.isNull();
  bool ok = false;
  switch (shown.type()) {
    case KV_Int:
      return stored.type() == KV_Int && stored.rawInt() == shown.rawInt();
    case KV_Real:
      return (stored.type() == KV_Real || stored.type() == KV_Int) && stored.toReal(&ok) == shown.rawReal() && ok;
    case KV_String:
      if (stored.type() == KV_String) return stored.toString() == shown.toString();
      // A number shown as its text goes back as the same number.
      if (stored.type() == KV_Int) return KivVariant(shown.toInt(&ok)).rawInt() == stored.rawInt() && ok &&
                                          KivVariant(stored.rawInt()).toString() == shown.toString();
      return false;
    default:
      return true;  // chemicals and other items are not compared
  }
}

// Records in the view's header the cells it cannot hold as stored: the
// same selection read once more as the database holds it, cell by cell
// beside the view. The rows come in the same order.
void recordUnheldCells(Load& l, const KivString& select) {
  VekTable& t = l.table;
  const S_VATB* r = t.record();
  const int key = l.keyName.isEmpty() ? -1 : t.columnIndex(l.keyName);
  KivString lines("");
  if (key >= 0 && r->tbty[key] == WD_IARRAYCONST) {
    GVector<KivVariantVector> stored;
    if (!l.session->runBound(select, KivVariantVector(0), &stored, true)) stored.clear();
    const KivStringVector names = l.fields.listColumnSqlNames(true);
    const int rows = stored.size() < r->nRow ? stored.size() : r->nRow;
    for (int i = 0; i < rows; ++i) {
      const int id = static_cast<const S_VAIIAY*>(r->tb[key])->pt[i];
      for (int c = 0; c < names.size() && c < stored[i].size(); ++c) {
        const int column = t.columnIndex(names[c]);
        if (column < 0 || column == key) continue;
        const int type = r->tbty[column];
        if (type != WD_IARRAYCONST && type != WD_RARRAYCONST && type != WD_SARRAYCONST) continue;
        const KivVariant shown = VekTable::elementAsVariant(type, r->tb[column], i);
        if (heldAsStored(stored[i][c], shown)) continue;
        lines += KivStringRep("%1\t%2\t%3\n").arg(static_cast<long>(id)).arg(names[c]).arg(viewCellText(shown)).s();
      }
    }
  }
  storeTextHeader(t, kUnheldCellsHeader, lines);
  if (!lines.isEmpty() && settingOn("l_warn"))
    wrou(" Warning> %s cannot show some cells of '%s' as their columns' types: modify dravex keeps them as "
         "stored unless they are changed.\n",
         t.name().c_str(), l.source.c_str());
}

int finish(Load& l) {
  VekTable& t = l.table;
  if (!l.keyName.isEmpty()) {
    const int c = t.columnIndex(l.keyName);
    if (c >= 0) t.setSqlPKeyColumn(c);  // refused unless the column holds integers
  }
  t.record()->flags |= TB_SQL_LINKED;
  if (!t.setSHeader("querySource", l.qualified)) wrer("problems setting %s.querySource", t.name().c_str());
  if (!t.setSHeader("queryConnection", l.session->connectionDescriptionString()))
    wrer("problems setting %s.queryConnection", t.name().c_str());
  t.record()->flags |= VA_MODIFIED;
  return 1;
}

// The filter written as SQL after "where", or the null text after its
// message (the load goes on without it).
KivString filterCondition(const Load& l, const KivString& filter) {
  SqlSyntaxProducingEval eval(l.session, l.fields, l.fields.listColumnNames(true));
  if (!eval.setExpression(filter.c_str())) {
    wrer("bad filter expression, filter will be ignored: %s", eval.errorText.c_str());
    return KivString();
  }
  KivString sql;
  KivString error("");
  if (!eval.evalNodeToSql(sql, eval.root, &error, false, nullptr)) {
    wrer("bad filter expression does not evaluate to SQL expression, filter will be ignored: %s", error.c_str());
    return KivString();
  }
  return sql;
}

int selectingLoad(Load& l) {
  KivString find = dravexOptionText(cm_find);
  KivString filter = dravexOptionText(cm_filter);
  KivString sort = dravexOptionText(cm_sort);
  int limit = geopii1(cm_number, -1);
  VekTable& t = l.table;
  if (!l.hasArgument) {
    const KivString name = getOutputName(KivString("result"), WD_TABLE);
    if (name.isEmpty()) return 0;
    t.makeInShell(name, 0, false);
    if (t.isNull()) return wrer("cannot create table '%s'", name.c_str());
  } else {
    t.deleteAllColumns();
  }
  // An absent option repeats the stored selection; an empty one clears it.
  const KivString none("");
  if (sort.isNull()) sort = t.getSHeader("queryOrder", none);
  if (filter.isNull()) filter = t.getSHeader("queryFilter", none);
  if (find.isNull()) find = t.getSHeader("queryString", none);
  if (limit < 0) {
    const KivVariant stored = t.getHeader("queryLimit", KivVariant());
    limit = stored.type() == KV_Int && stored.rawInt() >= 0 && stored.rawInt() <= INT32_MAX
                ? static_cast<int>(stored.rawInt())
                : kDefaultLimit;
  }
  KivString tail("");
  if (!filter.isEmpty()) {
    const KivString sql = filterCondition(l, filter);
    if (!sql.isNull()) tail = "where " + sql;
  }
  if (!find.isEmpty()) appendSearchWords(tail, !tail.isEmpty(), *l.session, l.fields, find);
  appendSortOrder(tail, *l.session, sort);
  separate(tail);
  tail += KivStringRep("limit %1").arg(limit).s();
  const KivTable rows = l.session->queryFields(l.fields, l.qualified, tail, 4);
  if (!t.setFromTable(rows)) return wrer("problems adding rows from the database");
  recordUnheldCells(l, "select " + l.session->escapedColumnList(l.fields.listColumnSqlNames(true), ",", KivString()) +
                           " from " + l.session->escapedTableName(l.qualified) + (tail.isEmpty() ? "" : " ") + tail);
  if (!t.setIHeader("queryLimit", limit)) wrer("problems setting %s.queryLimit", t.name().c_str());
  storeTextHeader(t, "queryOrder", sort);
  storeTextHeader(t, "queryFilter", filter);
  storeTextHeader(t, "queryString", find);
  t.record()->flags |= kLoadMark;
  return finish(l);
}

// The key values of the view: its column where the key stands among the
// fields, when that column holds integers.
NumVector<int> viewKeys(const Load& l) {
  NumVector<int> keys(0);
  const S_VATB* r = l.table.record();
  if (l.keyPosition < 0 || l.keyPosition >= r->nCol || r->tbty[l.keyPosition] != WD_IARRAYCONST) return keys;
  const S_VAIIAY* column = static_cast<const S_VAIIAY*>(r->tb[l.keyPosition]);
  for (int i = 0; i < r->nRow; ++i) keys.append(column->pt[i]);
  return keys;
}

int refresh(Load& l, bool keep) {
  if (!l.hasArgument) return wrer("table is required. %s", kLoadSyntax);
  if (l.keyPosition < 0) return wrer("this operation is only available for tables with a primary key.");
  const NumVector<int> keys = viewKeys(l);
  const KivTable rows = l.session->queryFieldsByIds(l.fields, l.qualified, l.keyName, keys, 4);
  VekTable& t = l.table;
  if (!keep) {
    t.deleteAllColumns();
    if (!t.setFromTable(rows)) return wrer("problems updating rows from the database");
    recordUnheldCells(l, "select " + l.session->escapedColumnList(l.fields.listColumnSqlNames(true), ",", KivString()) +
                             " from " + l.session->escapedTableName(l.qualified) + " where " +
                             l.session->escapedColumnName(l.keyName) + " in " + keys.join("(", ",", ")"));
    return finish(l);
  }
  const int key = rows.findColumnByName(l.keyName, ExactBytes);
  if (key < 0 || rows.columnType(key) != KV_Int) return wrer("database table corrupted: primary key is gone");
  // The view's keys sorted with their rows; each database row goes to the
  // row of its key, unless a unique constraint excluded that row.
  std::vector<std::pair<int, int>> sorted;
  sorted.reserve(keys.size());
  for (int i = 0; i < keys.size(); ++i) sorted.emplace_back(keys[i], i);
  std::sort(sorted.begin(), sorted.end());
  const S_ROW_EX* extras = static_cast<const S_ROW_EX*>(t.record()->rowex);
  NumVector<int> targets(0);
  for (int i = 0; i < rows.rowCount(); ++i) {
    const int64_t k = rows.cell(i, key).rawInt();
    auto it = std::lower_bound(sorted.begin(), sorted.end(), std::make_pair(static_cast<int>(k), -1));
    int target = -1;
    if (it != sorted.end() && it->first == k) target = it->second;
    if (target >= 0 && extras && (extras[target].mask & kRowExcluded)) target = -1;
    targets.append(target);
  }
  if (!t.setTableRows(rows, targets, 1, false)) return wrer("problems updating rows from the database");
  return finish(l);
}

}  // namespace vksql_views_cpp

int vkLoadDravex() {
  Load l;
  unsigned mask = 0;
  // The option table= first: the bare keyword is another word.
  KivString source = dravexOptionText(cm_table);
  const bool bareTable = gecmop(cm_table) != 0;
  if (S_VATB* argument = gecmtb(&mask)) {
    l.table = VekTable(argument);
    l.hasArgument = true;
    if (!(argument->flags & TB_SQL_LINKED)) return wrer("only SQL table views can be used");
  }
  const KivString id = dravexOptionText(cm_connect);
  const KivString file = dravexOptionText(cm_filename);
  const KivString description =
      l.hasArgument ? l.table.getSHeader("queryConnection", KivString("")) : KivString("");
  l.session = dravexViewSession(description, file, id);
  if (!l.session) return 0;
  if (source.isEmpty() && l.hasArgument && bareTable) source = l.table.getSHeader("querySource", KivString(""));
  if (source.isEmpty()) return wrer("sql table not specified. %s", kLoadSyntax);
  l.source = source;
  l.qualified = source.index('.') >= 0 ? source : l.session->makeFullTableName(source);
  const bool isView = l.session->viewExists(l.qualified);
  if (!l.session->tableExists(source)) return wrer("table '%s' does not exist", source.c_str());
  l.fields = l.session->describeTable(l.qualified, 0xffff, &l.keyPosition);
  if (l.keyPosition < 0 || l.keyPosition >= l.fields.size()) {
    l.keyPosition = -1;
    if (!isView) Virova_ri::wrWarn("Primary key column not found in " + source);
  } else {
    l.keyName = l.fields[l.keyPosition].sqlName();
  }
  const bool refreshing = gecmop(cm_refresh) != 0;
  const bool keep = gecmop(cm_keep) != 0;
  return refreshing ? refresh(l, keep) : selectingLoad(l);
}
