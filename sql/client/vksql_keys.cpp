// The companion key tables of chemical tables: the catalogue of kinds,
// their columns, generator expressions and indexes, the statements that
// fill and empty them, their creation and removal, the rebuild of all of
// them for a table in slices of ids, and the list of chemical tables.
#include "sql/client/vksqlkeys.h"

#include <cstdint>
#include <memory>

#include "base/values/kivmap.h"
#include "base/values/kivstringrep.h"
#include "base/values/kivvariant.h"
#include "base/values/numvector.h"
#include "engine/util/rdots.h"
#include "sql/client/vksql.h"
#include "sql/client/vksql_filter.h"  // addWhereClause
#include "sql/client/vksqlfield.h"
#include "sql/client/vksqlquery.h"
#include "sql/client/vksqlschema.h"

const S_DRAVEX_KEY_TABLE DraVexKeyTables[] = {
    {DravexKeySss, "_key", "2D fingerprints", "molid", 0},
    {DravexKeySim, "_keysim", "2D similarity fingerprints", "molid", 0},
    {DravexKeyTriplet, "_keytr", "2D triplet fingerprints", "molid", 0},
    {DravexKeyUnique, "_ukey", "Unique smiles", "molid", 0},
    {DravexKey3D, "_key3d", "3D keys", "molid", 0},
    {DravexKeyFulltext, "_fullts", "Fulltext search", "docid", 1},
    {DravexKeyConf, "_conf", "3D conformation table", "id", 0},
    {static_cast<DravexKeyBit>(0), nullptr, nullptr, nullptr, 0},
};

namespace {

// The unique-key columns that newer formats add, with their generator word.
struct UniqueExtra {
  const char* version;
  const char* column;
  const char* generator;
};
const UniqueExtra kUniqueExtras[] = {
    {"1.9.5", "molkeyns", "uniquekey(%1,'nostereo')"},
    {"1.9.81", "molkeyct", "uniquekey(%1,'cistrans')"},
};

// The primary key of a companion table: "molid", or "id" when the kind's
// own columns hold a "molid" (the 3D keys, one row per conformation).
SqlFieldVector keyTableFields(const SqlFieldVector& keys) {
  SqlFieldVector fields(0);
  fields.append(keys.findByName("molid") >= 0 ? SqlField::primary("id") : SqlField::primary("molid"));
  for (int i = 0; i < keys.size(); ++i) fields.append(keys[i]);
  return fields;
}

int64_t atLeast(int64_t n, int64_t min) { return n > min ? n : min; }

// A step of a progress line: the line counts in int, ids may not fit.
int progressStep(int64_t n) { return n > INT32_MAX ? INT32_MAX : n < 0 ? 0 : static_cast<int>(n); }

// How a walk over slices ended.
enum SliceWalk { WalkFailed, WalkDone, WalkInterrupted };

// Runs the statement of each slice [a, b] of first..last, size ids each
// (text(a, b)), with a dot on the line, when there is one, after each. A
// failed statement or an interrupt that the line reports ends the walk.
template <class Text>
SliceWalk walkSlices(VekSql* s, int64_t first, int64_t last, int64_t size, RDotsProgress* line, Text text) {
  if (size < 1) size = 1;
  for (int64_t a = first; a <= last;) {
    const int64_t b = last - a >= size ? a + size - 1 : last;
    if (!s->execQuery(text(a, b))) return WalkFailed;
    if (line && line->dot(progressStep(b))) return WalkInterrupted;
    a = b + 1;
  }
  return WalkDone;
}

// The slice's condition on the escaped molid column: the ids a..b, or the
// list positions a..b of ids.
KivString sliceCondition(const KivString& column, int64_t a, int64_t b, const NumVector<int>& ids) {
  KivString where("");
  if (ids.isNull())
    addWhereRange(where, column, a, b);
  else
    addWhereClause(where, column, static_cast<int>(a), static_cast<int>(b - a + 1), ids);
  return where;
}

// The head of the 3D key insert: with conformations one key per
// conformation, keyed by its id; without, one per row keyed by its molid.
KivString key3dInsertHead(VekSql* s, const KivString& table, const KivString& molColumn, bool hasConf) {
  const KivString e3d = s->escapedTableName(table + "_key3d"), et = s->escapedTableName(table);
  const KivString mol = s->escapedColumnName(molColumn);
  if (hasConf)
    return KivStringRep(
               "insert into %1 (id,molid,molkey) select tc.id,t.molid,fp3d(t.%4,tc.conf,t.molid) as "
               "molkey from %2 as t inner join %3 as tc on (t.molid=tc.molid) ")
        .arg(e3d, et, s->escapedTableName(table + "_conf"), mol)
        .s();
  return KivStringRep("insert into %1 (id,molid,molkey) select t.molid as id,t.molid,fp3d(t.%3) as molkey from %2 as t")
      .arg(e3d, et, mol)
      .s();
}

}  // namespace

SqlField flaggedField(const char* name, KivVariantType type, int length, int flags) {
  SqlField f(name, type, length);
  f.flags = flags;
  return f;
}

// ---- kinds

SqlFieldVector VekSql::dravexKeyFields(DravexKeyBit bit) {
  SqlFieldVector fields(0);
  switch (bit) {
    case DravexKeySss:
    case DravexKeySim:
    case DravexKeyTriplet:
      fields.append(flaggedField("molkey", KV_LVector, 192, FIELD_FIXED_BINARY));
      break;
    case DravexKeyUnique:
      fields.append(flaggedField("molkey", KV_String, 0, FIELD_FIXED_BINARY | FIELD_BINARY));
      for (const UniqueExtra& x : kUniqueExtras)
        if (checkDravexVersion(x.version, true))
          fields.append(flaggedField(x.column, KV_String, 0, FIELD_FIXED_BINARY | FIELD_BINARY));
      break;
    case DravexKey3D:
      fields.append(flaggedField("molid", KV_Int, 0, 0));
      fields.append(flaggedField("molkey", KV_String, 0, FIELD_FIXED_BINARY | FIELD_BINARY));
      break;
    default:
      break;
  }
  return fields;
}

KivStringVector VekSql::dravexKeyFieldGenerators(DravexKeyBit bit) {
  KivStringVector generators(0);
  switch (bit) {
    case DravexKeySss:
      generators.append("fp(%1,'sss')");
      break;
    case DravexKeySim:
      generators.append("fp(%1,'sim')");
      break;
    case DravexKeyTriplet:
      generators.append("fp(%1,'triplet')");
      break;
    case DravexKeyUnique:
      generators.append("uniquekey(%1)");
      for (const UniqueExtra& x : kUniqueExtras)
        if (checkDravexVersion(x.version, true)) generators.append(x.generator);
      break;
    case DravexKey3D:
      generators.append("fp3d(%1)");
      break;
    default:
      break;
  }
  return generators;
}

GVector<SqlIndex> VekSql::dravexKeyIndexes(DravexKeyBit bit) {
  GVector<SqlIndex> indexes(0);
  if (bit != DravexKeyUnique) return indexes;
  indexes.append(SqlIndex(IndexPlain, KivString(""), sqlNames({"molkey"}), KivString()));
  for (const UniqueExtra& x : kUniqueExtras)
    if (checkDravexVersion(x.version, true))
      indexes.append(SqlIndex(IndexPlain, KivString(""), sqlNames({x.column}), KivString()));
  return indexes;
}

// ---- tables

unsigned VekSql::availableDravexKeysFor(const KivString& table) {
  unsigned mask = 0;
  for (const S_DRAVEX_KEY_TABLE* row = DraVexKeyTables; row->bit; ++row)
    if (tableExists(table + row->suffix)) mask |= row->bit;
  return mask;
}

bool VekSql::dropKeyTables(const KivString& table, unsigned mask) {
  if (mask == 0) return true;
  if (!mayChangeFile()) return false;
  for (const S_DRAVEX_KEY_TABLE* row = DraVexKeyTables; row->bit; ++row)
    if ((mask & row->bit) && !dropTable(table + row->suffix, 0)) return false;
  return true;
}

// A kind without key columns has no table of its own to make: its table
// is left as it is (dropping it first would lose conformations).
bool VekSql::createKeyTable(const KivString& table, const S_DRAVEX_KEY_TABLE& row) {
  if (!row.bit) return false;
  const SqlFieldVector keys = dravexKeyFields(row.bit);
  if (keys.isEmpty() || !mayChangeFile()) return false;
  const KivString name = table + row.suffix;
  if (!dropTable(name, 1)) return false;
  return createDravexTable(name, keyTableFields(keys), 0);
}

bool VekSql::createKeyIndexes(const KivString& table, const S_DRAVEX_KEY_TABLE& row) {
  GVector<SqlIndex> indexes = dravexKeyIndexes(row.bit);
  if (indexes.isEmpty()) return true;
  if (!mayChangeFile()) return false;
  const KivString name = table + row.suffix;
  KivString base = name;
  base.replace('.', '_');
  for (int i = 0; i < indexes.size(); ++i) {
    SqlIndex& index = indexes.r(i);
    index.name = KivStringRep("%1_idx%2").arg(base).arg(i + 1).s();
    index.table = name;
    if (!createIndex(index)) return false;
  }
  return true;
}

// ---- statements

// The generators fill the kind's last columns; a column before them (the
// 3D keys' molid) takes the chemical row's id.
KivString VekSql::makeKeyQueryBase(const KivString& table, const S_DRAVEX_KEY_TABLE& row, const KivString& idColumn,
                                   const KivString& molColumn) {
  if (!row.bit) return KivString();  // the catalogue's end names no table
  const SqlFieldVector fields = dravexKeyFields(row.bit);
  const KivStringVector generators = dravexKeyFieldGenerators(row.bit);
  const KivString id = escapedColumnName(idColumn);
  KivString text = KivStringRep("insert into %1 select %2").arg(escapedTableName(table + row.suffix)).arg(id).s();
  if (!idColumn.equals(KivString(row.idColumn))) text += " as " + escapedColumnName(row.idColumn);
  const int generated = fields.size() - generators.size();
  for (int i = 0; i < generated; ++i) text += ", " + id;
  const KivString mol = escapedColumnName(molColumn);
  for (int i = 0; i < generators.size(); ++i) {
    const KivString expression = KivStringRep(generators[i]).arg(mol).s();
    const int f = generated > 0 ? generated + i : i;
    text += ", " + expression + " as " + (f < fields.size() ? fields[f].name : KivString(""));
  }
  return text + " from " + escapedTableName(table);
}

bool VekSql::makeInsertKeyPreparedQueries(GVector<URefPointer<VekSqlQuery>>& queries, const KivString& table,
                                          unsigned mask, const KivString& idColumn, const KivString& molColumn) {
  queries = GVector<URefPointer<VekSqlQuery>>(0);
  if (!mayChangeFile()) return false;
  try {
    for (const S_DRAVEX_KEY_TABLE* row = DraVexKeyTables; row->bit; ++row) {
      // A kind without generators has no keys to copy (its statement would
      // fill one column of several).
      if (!(mask & row->bit) || row->fullText || dravexKeyFieldGenerators(row->bit).isEmpty()) continue;
      // With conformations the 3D keys are one per conformation, keyed by
      // its id, as the rebuild makes them.
      const KivString text =
          row->bit == DravexKey3D && tableExists(table + "_conf")
              ? key3dInsertHead(this, table, molColumn, true) + " where t." + escapedColumnName(idColumn) + "=?"
              : makeKeyQueryBase(table, *row, idColumn, molColumn) + " where " + escapedColumnName(idColumn) + "=?";
      URefPointer<VekSqlQuery> query = prepareQuery(text, 2);
      if (!query) return false;
      queries.append(query);
    }
  } catch (...) {
    return false;
  }
  return true;
}

bool VekSql::makeDeleteKeyPreparedQueries(GVector<URefPointer<VekSqlQuery>>& queries, const KivString& table,
                                          unsigned mask) {
  queries = GVector<URefPointer<VekSqlQuery>>(0);
  if (!mayChangeFile()) return false;
  try {
    for (const S_DRAVEX_KEY_TABLE* row = DraVexKeyTables; row->bit; ++row) {
      if (!(mask & row->bit) || row->fullText) continue;
      // The parameter is the chemical row's id: the conformations' own id
      // is another key, their molid names the row.
      const char* column = row->bit == DravexKeyConf ? "molid" : row->idColumn;
      URefPointer<VekSqlQuery> query = prepareQuery(KivStringRep("delete from %1 where %2=?")
                                                        .arg(escapedTableName(table + row->suffix))
                                                        .arg(escapedColumnName(column))
                                                        .s(),
                                                    2);
      if (!query) return false;
      queries.append(query);
    }
  } catch (...) {
    return false;
  }
  return true;
}

// ---- rebuilding

namespace {

// The 3D keys of every row, one per conformation when hasConf. An
// interrupt ends the walk: the index is made, the answer is false.
bool rebuild3DKeys(VekSql* s, const KivString& table, const KivString& molColumn, bool hasConf) {
  const KivString key3d = table + "_key3d";
  if (!s->dropTable(key3d, 1) || !s->createDravexTable(key3d, keyTableFields(s->dravexKeyFields(DravexKey3D)), 0))
    return false;
  const KivString molid = s->escapedColumnName("molid");
  const int64_t top = s->maxPkey(table, "molid");
  const int64_t low =
      s->simpleIntQuery(KivStringRep("select Min(%2) from %1").arg(s->escapedTableName(table), molid).s());
  const KivString head = key3dInsertHead(s, table, molColumn, hasConf);
  std::unique_ptr<RDotsProgress> line;
  if (Virova_ri::l_info()) line.reset(new RDotsProgress("Generating 3D fingerprints", progressStep(top)));
  const SliceWalk walk =
      walkSlices(s, low, top, atLeast((top - low + 1) / 100, 1000), line.get(), [&](int64_t a, int64_t b) {
        return head + KivStringRep(" where t.molid >= %1 and t.molid <= %2").arg(long(a)).arg(long(b)).s();
      });
  if (walk == WalkFailed) return false;
  return s->createIndex(SqlIndex(IndexPlain, key3d, sqlNames({"molid"}), key3d + "_molid")) && walk == WalkDone;
}

// The 3D keys of the listed ids at positions first..last added to the
// existing key table, one per conformation when hasConf: an append keeps
// the keys of the rows it did not touch.
bool add3DKeys(VekSql* s, const KivString& table, const KivString& molColumn, bool hasConf, int64_t first,
               int64_t last, const NumVector<int>& ids) {
  const KivString key3d = table + "_key3d";
  if (!s->tableExists(key3d)) return s->dravexError("Dravex key table " + key3d + " does not exist");
  const KivString head = key3dInsertHead(s, table, molColumn, hasConf);
  std::unique_ptr<RDotsProgress> line;
  if (Virova_ri::l_info()) line.reset(new RDotsProgress("Generating 3D fingerprints", progressStep(last)));
  return walkSlices(s, first, last, atLeast((last - first + 1) / 100, 1000), line.get(), [&](int64_t a, int64_t b) {
           return head + sliceCondition("t.molid", a, b, ids);
         }) == WalkDone;
}

// The conformation table, made empty: its rows are stored by the
// commands that compute conformations.
bool makeConformationTable(VekSql* s, const KivString& table) {
  const KivString conf = table + "_conf";
  SqlFieldVector fields(0);
  fields.append(SqlField::primary("id"));
  SqlField molidField("molid", KV_Int, 0);
  molidField.indexType = IndexPlain;
  fields.append(molidField);
  fields.append(SqlField("confid", KV_Int, 0));
  fields.append(flaggedField("conf", KV_String, 0, FIELD_BINARY));
  fields.append(SqlField("energy", KV_Real, 0));
  return s->dropTable(conf, 1) && s->createDravexTable(conf, fields, 1) &&
         s->createIndex(SqlIndex(IndexPlain, conf, sqlNames({"molid"}), KivString()));
}

}  // namespace

namespace {

// The format version asked once while it lives (an outer memo stays).
class HeldVersion {
public:
  explicit HeldVersion(VekSql* session) : session(session), outer(session->versionMemo) {
    if (!outer) session->versionMemo = &memo;
  }
  ~HeldVersion() { session->versionMemo = outer; }
  HeldVersion(const HeldVersion&) = delete;
  HeldVersion& operator=(const HeldVersion&) = delete;

private:
  VekSql* session;
  VekSql::VersionMemo* outer;
  VekSql::VersionMemo memo;
};

}  // namespace

// An interrupt ends the walk it falls in and every step after it; the
// answer is then false, the tables as far as they got. The format version
// is asked once for the whole rebuild.
bool VekSql::rebuildDravexKeys(const KivString& table, const KivString& molColumn, unsigned mask, int firstId,
                               const NumVector<int>& ids) {
  if (mask == 0) return true;
  const bool listed = !ids.isNull();
  if (listed && ids.size() == 0) return true;
  if (!mayChangeFile()) return false;
  const HeldVersion held(this);
  return inWritableTransaction(this, [&] {
    const int64_t first = listed ? 0 : firstId;
    const int64_t last = listed ? ids.size() - 1 : maxPkey(table, "molid");
    const KivString molid = escapedColumnName("molid");
    const KivString mol = escapedColumnName(molColumn);
    if ((mask & DravexKeyBinary) && dravexVersion().compare("1.8.0") >= 0) {
      RDotsProgress line(KivStringRep("Updating binary representation for '%1'...").arg(table).s(),
                         progressStep(last));
      const KivString update = KivStringRep("update %1 set %2=bin2bin(%2)").arg(escapedTableName(table)).arg(mol).s();
      if (walkSlices(this, first, last, atLeast(last / 100, 100), &line,
                     [&](int64_t a, int64_t b) { return update + sliceCondition(molid, a, b, ids); }) != WalkDone)
        return false;
    }
    const bool incremental = firstId > 0 || listed;
    for (const S_DRAVEX_KEY_TABLE* row = DraVexKeyTables; row->bit; ++row) {
      // The 3D kinds are made below; the full-text table is kept by its
      // triggers.
      if (!(mask & row->bit) || row->bit == DravexKey3D || row->bit == DravexKeyConf || row->fullText) continue;
      const KivString name = table + row->suffix;
      if (incremental && !tableExists(name)) return dravexError("Dravex key table " + name + " does not exist");
      if (!incremental && !createKeyTable(table, *row)) return false;
      const KivString base = makeKeyQueryBase(table, *row, "molid", molColumn);
      std::unique_ptr<RDotsProgress> line;
      if (Virova_ri::l_info())
        line.reset(new RDotsProgress("Generating " + KivString(row->title), progressStep(last)));
      const SliceWalk walk = walkSlices(this, first, last, atLeast(last / 100, 1000), line.get(),
                                        [&](int64_t a, int64_t b) { return base + sliceCondition(molid, a, b, ids); });
      if (walk == WalkFailed) return false;
      // A new table gets its indexes even when interrupted: the incremental
      // run that completes it makes none.
      if (!incremental && !createKeyIndexes(table, *row)) return false;
      if (walk == WalkInterrupted) return false;
    }
    // The conformation step empties the conformation table: the 3D keys
    // after it have no conformations to join.
    const bool hasConf = (mask & DravexKey3D) && !(mask & DravexKeyConf) && tableExists(table + "_conf");
    if ((mask & DravexKeyConf) && !makeConformationTable(this, table)) return false;
    if (!(mask & DravexKey3D)) return true;
    // Listed ids are rows just inserted: their 3D keys join the others. A
    // first id does not apply here: every row gets its 3D keys anew.
    if (listed) return add3DKeys(this, table, molColumn, hasConf, first, last, ids);
    return rebuild3DKeys(this, table, molColumn, hasConf);
  });
}

// ---- the list of chemical tables

KivStringVector VekSql::dravexChemTableList(const KivString& schema, long flags) {
  const KivStringVector all = tableList(schema);
  KivMap<KivString, int> listed;
  for (int i = 0; i < all.size(); ++i) listed[all[i]] = i;
  KivStringVector chemical(0);
  for (int i = 0; i < all.size(); ++i) {
    const KivString& t = all[i];
    if (!listed.contains(t + "_key")) continue;
    if ((flags & 0x20000000) && !listed.contains(t + "_conf") && !listed.contains(t + "_key3d")) continue;
    chemical.append(t);
  }
  return chemical;
}
