// make dravex: an empty database, or a chemical table created (or
// extended) from an SD, SMILES or CSV file, a shell table or a table of an
// open connection, with its key tables, unique constraints and full-text
// index, all in one transaction.
#include <cstdio>
#include <memory>

#include "base/io/kivdir.h"
#include "base/io/kivfileformat.h"
#include "base/io/ustream.h"
#include "base/values/kivstringrep.h"
#include "base/values/kivvariantvector.h"
#include "engine/shell/interp/cmwords.h"
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/pagegate.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vocabulary.h"
#include "engine/sequence/align/sequence.h"
#include "engine/util/lineedit.h"
#include "engine/util/rdots.h"
#include "engine/util/lineedit_services.h"
#include "engine/util/zwrap.h"
#include "sql/client/dotsprogress.h"
#include "sql/client/vksql.h"
#include "sql/client/vksqlkeys.h"
#include "sql/client/vksqlquery.h"
#include "sql/client/vksqlschema.h"
#include "sql/dravex/sqlite/vksql_sqlite.h"
#include "sql/dravex/vksql_commands.h"
#include "sql/dravex/vksql_tableaccess.h"
#include "sql/dravex/vksql_unique.h"
#include "tables/shell/shellarrays.h"  // sarrayAsVec_gecmar

namespace vksql_make_cpp {

const char* const kMakeSyntax =
    "Syntax:\n"
    " make dravex table <T_table> name=<[s_db].s_tab> [append] column=<S_column_specs> <connection_options>\n"
    " make dravex table [mol|smiles|separator [header]] <s_file> name=<[s_db].s_tab> [append] "
    "column=<S_column_specs> <connection_options>\n"
    " make dravex table input=<s_connectionID;table> name=<[s_db].s_tab> [append] column=<S_column_specs> "
    "<connection_options>\n"
    " make dravex database [<s_name>] <connection_options>\n";

const int kMaxRecordsForGuess = 100;

bool warnOn() { return settingOn("l_warn"); }
bool infoOn() { return settingOn("l_info"); }

KivString optionText(int code) { return KivString(geopst(code)); }

// What the source step hands to the table step and the row loop.
struct Source {
  SqlFieldVector fields;
  std::unique_ptr<AbstractTableAccess> reader;
  KivString copySelect;  // non-empty: copy inside one database
  KivString inputTable;
  long averageRowLength = 0;
  bool shellTable = false;
  VekAutoUnzip unzip;
};

// The companions of a chemical table kept by the rebuild after an append:
// the 2D keys and the unique keys (kAppendKeys), and the 3D keys of the new
// rows (kRowKeys). The conformations are never rebuilt here and the full
// text follows its triggers.
const unsigned kAppendKeys = DravexKeySss | DravexKeySim | DravexKeyUnique | DravexKeyTriplet;
const unsigned kRowKeys = kAppendKeys | DravexKey3D;

// ---- row sources

bool databaseSource(Source& src, const KivString& input, const URefPointer<VekSql>& target,
                    const KivStringVector& specs) {
  KivString id, table;
  const int semi = input.index(';');
  if (semi < 0) {
    table = input;
  } else {
    id = input.mid(0, semi);
    const KivString rest = input.mid(semi + 1);
    const int second = rest.index(';');
    table = second < 0 ? rest : rest.mid(0, second);
  }
  if (table.isEmpty())
    return wrer("input table name not specified. Correct format for input: ConnectionId;[DB.]TableName") && false;
  URefPointer<VekSql> source = target;
  if (!id.isEmpty()) {
    const int index = VekSql::findInstanceByConnectionId(id);
    if (index < 0) return wrer("connection '%s' not found", id.c_str()) && false;
    source = VekSql::instance(id, nullptr);
    if (!source) return wrer("connection '%s' not found", id.c_str()) && false;
  }
  VekSqlTableAccess* reader = new VekSqlTableAccess();
  src.reader.reset(reader);
  if (!reader->setDatabaseSource(source, table))
    return wrer("unable to find or read input table '%s' in database '%s'", table.c_str(),
                source ? source->connectionId.c_str() : "") &&
           false;
  if (!specs.isNull()) {
    reader->setFieldSubset(specs);
    if (warnOn() && reader->fields().size() != specs.size())
      wrou(" Warning> only %d of %d requested columns were found.\n", reader->fields().size(), specs.size());
  }
  src.fields = reader->fields();
  src.inputTable = table;
  const KivString a = target->connectionDescriptionString(), b = source->connectionDescriptionString();
  if (a == b) {
    src.copySelect = KivStringRep("select %1 from %2")
                         .arg(target->escapedColumnList(src.fields.listColumnNames(false), ",", KivString()))
                         .arg(target->escapedTableName(table))
                         .s();
    // In id order, so that key rows copied by position pair with them.
    const KivString key = source->tablePrimaryKey(table);
    if (!key.isEmpty()) src.copySelect += " order by " + target->escapedColumnName(key);
  }
  return true;
}

bool shellTableSource(Source& src, S_VATB* table, unsigned mask, const KivStringVector& specs) {
  VekTable t(table);
  src.fields = fieldsFromTable(t, true, false, specs.isNull() ? KivStringVector() : specs);
  if (warnOn() && !specs.isNull() && src.fields.size() != specs.size())
    wrou(" Warning> only %d of %d requested columns were found.\n", src.fields.size(), specs.size());
  VekTableAccess* reader = new VekTableAccess(t, mask ? mask : 1);
  reader->columns = src.fields.listColumnOrder(false);
  src.reader.reset(reader);
  src.shellTable = true;
  return true;
}

// The file kind from the keywords, else from the extension; 0 after the
// report.
KivFileFormat fileKind(const VekAutoUnzip& unzip, const KivString& file, bool mol, bool smiles, bool separator,
                       bool header) {
  if (mol) return FileFormatSdf;
  if (smiles) return FileFormatSmiles;
  if (separator) return header ? FileFormatCsvHeader : FileFormatCsv;
  const KivString ext = unzip.kind ? unzip.unzippedExtension() : KivDir::fileExtension(file).asLower();
  if (ext == "csv") return header ? FileFormatCsvHeader : FileFormatCsv;
  if (ext == "sdf" || ext == "mol" || ext == "rdf") return FileFormatSdf;
  if (ext == "smi") return FileFormatSmiles;
  wrer("unspecified file format. %s", kMakeSyntax);
  return FileFormatUnknown;
}

bool fileSource(Source& src, const KivString& given, const KivStringVector& specs, bool mol, bool smiles,
                bool separator, bool header) {
  if (given.isEmpty()) return wrer("file not specified") && false;
  const KivString file = src.unzip.unzipIfRequired(given);
  if (file.isEmpty()) return false;
  const KivFileFormat kind = fileKind(src.unzip, given, mol, smiles, separator, header);
  if (kind == FileFormatUnknown) return false;
  // The columns of the first records: the fields without definitions,
  // and the positions of definitions that name a column.
  SqlFieldVector guessed;
  {
    UFile f;
    if (!f.open(file, "rb")) return wrer("unable to open file '%s' for reading", given.c_str()) && false;
    KivFindex index;
    if (!index.buildIndex(kind, f.file(), nullptr, kMaxRecordsForGuess))
      return wrer("problems parsing file '%s'", given.c_str()) && false;
    guessed = fieldsFromFile(kind, index, -1, false);
    for (int i = 0; i < guessed.size(); ++i)
      if (guessed[i].columnIndex < 0) guessed.r(i).columnIndex = i;
  }
  if (!specs.isNull()) {
    SqlFieldVector fields(0);
    for (int i = 0; i < specs.size(); ++i) {
      SqlField f;
      if (f.fromString(specs[i])) {
        if (f.columnIndex < 0) {
          // A named column: its position in the file, names compared
          // without case (header names are kept in upper case).
          for (int k = 0; k < guessed.size(); ++k)
            if (guessed[k].name.asLower() == f.name.asLower()) f.columnIndex = guessed[k].columnIndex;
          if (f.columnIndex < 0 && kind != FileFormatSdf) continue;
        }
        fields.append(f);
      } else if (warnOn()) {
        wrou(" Warning> wrong column specification: %.30s\n", specs[i].c_str());
      }
    }
    if (fields.isEmpty()) return wrer("wrong column specifications") && false;
    src.fields = fields;
  } else {
    src.fields = guessed;
    if (src.fields.isEmpty()) return wrer("unable to read or parse file '%s'", given.c_str()) && false;
  }
  KivFindexTableAccess* reader = new KivFindexTableAccess();
  src.reader.reset(reader);
  if (!reader->openFile(file)) return wrer("cannot open file %s for reading.", given.c_str()) && false;
  if (!reader->buildIndex(kind)) return wrer("indexing error") && false;
  src.unzip.deleteTmpFile();  // the reader keeps its open handle
  int entries = reader->index().count();
  if (kind == FileFormatCsvHeader) --entries;
  src.averageRowLength = entries > 0 ? static_cast<long>(reader->index().fileEnd / entries) : 0;
  // Column i of the reader reads the field's source column.
  NumVector<int> order(0);
  KivStringVector names(0);
  GVector<KivVariantType> types(0);
  for (int i = 0; i < src.fields.size(); ++i) {
    const SqlField& f = src.fields[i];
    if (f.flags & FIELD_PKEY) continue;
    names.append(f.name);
    types.append(f.type);
    order.append(f.columnIndex);
  }
  reader->setColumns(names, types, order);
  return true;
}

// ---- storing rows

// "Some entries are violating unique constraints. [S]kip All,[C]ancel?  ";
// 0 Skip All, 1 Cancel. Without a person at the keyboard: Skip All.
int askSkipOrCancel() {
  if (!settingOn("l_confirm") || !sh || !sh->keyboardInput) return 0;
  wrou("Some entries are violating unique constraints. [S]kip All,[C]ancel?  ");
  bc(1);
  if (settingOn("l_beep")) std::fputc(7, stderr);  // the bell, as the shell rings it
  std::fflush(nullptr);
  for (;;) {
    const int key = rdedll(RDEDLL_KEY);
    if (key == 's' || key == 'S') {
      wrou("Skip All\n");
      return 0;
    }
    if (key == 'c' || key == 'C' || key <= 0) {  // the end of input cancels too
      wrou("Cancel\n");
      return 1;
    }
  }
}

struct Store {
  URefPointer<VekSql> session;
  KivString table;
  KivStringVector columns;
  GVector<DravexUniqueConstraint> constraints;
  bool keysNow = false;
  GVector<URefPointer<VekSqlQuery>> keyQueries;
  NumVector<int> inserted{0};
  NumVector<int> excluded{0};
};

bool rowLoop(Store& st, Source& src) {
  AbstractTableAccess& reader = *src.reader;
  RDotsProgress line(KivString("Storing records in database"), reader.countRows());
  KivVariantVector row(src.fields.size());
  reader.beginRows();
  int errors = 0, firstBroken = -1;
  for (int i = 0; reader.loadNextRow(); ++i) {
    if (!reader.getRow(row)) {
      if (errors++ == 0) firstBroken = i;
    }
    int64_t conflict = 0;
    if (!findUniqueConstraintsViolation(st.constraints, st.session, src.fields, row, &conflict, 0)) return false;
    if (conflict) {
      if (st.excluded.isEmpty() && askSkipOrCancel() == 1) return false;
      st.excluded.append(static_cast<int>(conflict));
    } else {
      int64_t id = 0;
      if (!st.session->insertIntoTable(st.table, st.columns, row, &id)) return wrer("problems adding row %d", i + 1) && false;
      if (id == 0) return false;
      if (st.keysNow && !st.session->executePraparedQueriesForId(st.keyQueries, id)) return false;
      st.inserted.append(static_cast<int>(id));
    }
    if (i % 500 == 0 && line.active && line.dot(i)) return false;
  }
  line.close();
  if (errors && warnOn())
    wrou(" Warning> %d errors in the %s. First broken %s: number %d.\n", errors, src.shellTable ? "table" : "file",
         src.shellTable ? "row" : "entry", firstBroken + 1);
  return true;
}

bool copyKeyTables(VekSql& s, const KivString& input, const KivString& target, bool append) {
  for (const S_DRAVEX_KEY_TABLE* row = DraVexKeyTables; row->bit; ++row) {
    const KivString from = input + row->suffix;
    // The full text follows its triggers; the conformations are data, not
    // keys, and go with their rows (copyConformations).
    if (row->fullText || row->bit == DravexKeyConf || !s.tableExists(from)) continue;
    const KivString to = target + row->suffix;
    if (!(append && s.tableExists(to)) && (!s.createKeyTable(target, *row) || !s.createKeyIndexes(target, *row)))
      return false;
    KivStringVector columns = s.tableColumnList(from);
    KivStringVector kept(0);
    for (int i = 0; i < columns.size(); ++i)
      if (columns[i] != row->idColumn) kept.append(columns[i]);
    const KivString list = s.escapedColumnList(kept, ",", KivString());
    if (!s.execQuery(KivStringRep("insert into %1 (%2) select %2 from %3 order by %4")
                         .arg(s.escapedTableName(to))
                         .arg(list)
                         .arg(s.escapedTableName(from))
                         .arg(s.escapedColumnName(row->idColumn))
                         .s()))
      return false;
  }
  return true;
}

// The conformations of the source's rows after a copy inside one
// database: each goes with its row, whose new id is firstNew onwards in
// the order the rows were copied (the source's key order). An appended
// table keeps the conformations it has.
bool copyConformations(VekSql& s, const KivString& input, const KivString& target, const KivString& chemColumn,
                       int64_t firstNew, bool append) {
  const KivString from = input + "_conf";
  if (!s.tableExists(from) || s.tableSize(from) == 0) return true;
  const KivString key = s.tablePrimaryKey(input);
  if (key.isEmpty()) {
    if (warnOn())
      wrou(" Warning> the conformations of table '%s' are not copied: it has no key to pair them with its rows.\n",
           input.c_str());
    return true;
  }
  const KivString to = target + "_conf";
  if (!(append && s.tableExists(to)) && !s.rebuildDravexKeys(target, chemColumn, DravexKeyConf, 0, NumVector<int>()))
    return false;
  // Every column but the conformation's own id, and the row's id renumbered.
  KivStringVector columns = s.tableColumnList(from);
  KivStringVector kept(0);
  KivString values = KivStringRep("r.n + %1").arg(static_cast<long>(firstNew - 1)).s();
  kept.append(KivString("molid"));
  for (int i = 0; i < columns.size(); ++i) {
    if (columns[i] == "id" || columns[i] == "molid") continue;
    kept.append(columns[i]);
    values += ", c." + s.escapedColumnName(columns[i]);
  }
  return s.execQuery(KivStringRep("insert into %1 (%2) select %3 from %4 c join (select %5 as molid, row_number() "
                                  "over (order by %5) as n from %6) r on c.%7 = r.molid order by c.%8")
                         .arg(s.escapedTableName(to))
                         .arg(s.escapedColumnList(kept, ",", KivString()))
                         .arg(values)
                         .arg(s.escapedTableName(from))
                         .arg(s.escapedColumnName(key))
                         .arg(s.escapedTableName(input))
                         .arg(s.escapedColumnName("molid"))
                         .arg(s.escapedColumnName("id"))
                         .s());
}

// Whether every 2D and unique key table of the source holds one row per
// row of the source.
bool keyRowsComplete(VekSql& s, const KivString& input) {
  const long rows = s.tableSize(input);
  for (const S_DRAVEX_KEY_TABLE* row = DraVexKeyTables; row->bit; ++row) {
    if (!(row->bit & kAppendKeys)) continue;
    const KivString from = input + row->suffix;
    if (s.tableExists(from) && s.tableSize(from) != rows) return false;
  }
  return true;
}

// ---- the forms

URefPointer<VekSql> targetSession(bool append) {
  const KivString file = optionText(cm_filename);
  const KivString id = optionText(cm_connect);
  if (!file.isNull()) {
    const KivString path = KivDir::standardize(KivDir::makeAbsolutePath(file));
    if (!append && !confirmOver(KivDir::setExtensionIfNone(path, VEK_SQLITE_FILE_EXT).c_str()))
      return URefPointer<VekSql>();
    URefPointer<VekSql> s = VekSql::makeLocalInstance(true, path);
    // This command's own session: it writes unless the file opened
    // read-only.
    if (s) s->writable = !static_cast<VekSqlite*>(s.get())->readOnly;
    return s;
  }
  return VekSql::connectedInstance(id, nullptr, 0);
}

int databaseForm(VekSql& s) {
  if (s.databaseType == 0) return 1;  // opening the file made the database
  const KivString name(gecmst(""));
  if (name.isEmpty()) return wrer("database name is required for Dravex operations. %s", kMakeSyntax);
  if (!s.createDatabase(name, 0)) return 0;
  if (infoOn()) wrou(" Info> empty database '%s' created.\n", name.c_str());
  return 1;
}

// The definition of a new table: the id column, then the source fields.
SqlFieldVector newTableDefinition(const SqlFieldVector& fields, KivString& idColumn, KivString& chemColumn,
                                  long& rowLength) {
  bool sequence = false;
  SqlFieldVector def(0);
  for (int i = 0; i < fields.size(); ++i) {
    SqlField f = fields[i];
    if (f.type == KV_Chemical) {
      chemColumn = f.sqlName();
      if (rowLength > 0) rowLength += 1500;
      f.flags &= ~FIELD_UNIQUE;  // chemicals are kept unique through the "_ukey" table
    } else if (f.type == KV_Sequence) {
      sequence = true;
      if (rowLength > 0) rowLength += 200;
    }
    def.append(f);
  }
  idColumn = !chemColumn.isEmpty() ? KivString("molid") : sequence ? KivString("seqid") : KivString("id");
  SqlFieldVector all(0);
  all.append(SqlField::primary(idColumn));
  for (int i = 0; i < def.size(); ++i) all.append(def[i]);
  return all;
}


// Messages of the sequence parser go to the information output.
int sequenceMessage(const char* text) { return infoOn() ? wrou(" Info> %s\n", text) : 0; }

// A text the sequence lacks is stored as SQL null.
KivVariant textValue(const Sequence& seq, int i) {
  const KivString t = seq.text(i);
  return t.isNull() ? KivVariant() : KivVariant(t);
}

// make dravex table sequence <s_file> name=<s>: one row per entry of a
// FASTA, GenBank or SWISS-PROT file in a table of fixed layout.
int sequenceForm(VekSql& s, VekSqlAutoRollback& guard, const KivString& name, bool exists) {
  const KivString file(gecmst(""));
  if (file.isEmpty()) return wrer("filename not specified\n. %s", kMakeSyntax);
  UFile f;
  if (!f.open(file, "rb")) return wrer("unable to open the file '%s'.", file.c_str());
  if (exists) return wrer("table %s already exists in the database", name.c_str());
  SqlFieldVector fields(0);
  fields.append(SqlField::primary(KivString("seqid")));
  fields.append(SqlField(KivString("name"), KV_String, 100));
  fields.append(SqlField(KivString("access"), KV_String, 0));
  fields.append(SqlField(KivString("descr"), KV_String, 0));
  fields.append(SqlField(KivString("seq"), KV_Sequence, 0));
  if (!s.createTable(name, fields, 0, nullptr, GVector<SqlIndex>())) return 0;
  KivFindex index;
  KivFileFormat kind = FileFormatUnknown;
  if (!Sequence::buildIndex(index, f.file(), rdots, &kind)) {
    if (kind != FileFormatUnknown)
      return wrer("unable to index %s file %s", KivDir::formatTitle(kind).c_str(), file.c_str());
    return wrer("file %s is not a sequence file of supported format", file.c_str());
  }
  const KivStringVector columns = fields.listColumnSqlNames(false);
  KivVariantVector row(4);
  int errors = 0;
  {
    RDotsProgress line(KivString("Inserting sequence records into the database"), index.count());
    index.begin(0);
    for (int k = 0; index.readRecord(); ++k) {
      Sequence seq;
      if (!seq.fromRecord(kind, index.record, sequenceMessage)) {
        if (errors <= 9 && warnOn()) wrou(" Warning> error parsing record %d\n", k + 1);
        if (errors == 10 && warnOn()) wrou(" Warning> error limit reached.\n");
        ++errors;
      }
      row.setAt(0, textValue(seq, Sequence::TextName));
      row.setAt(1, textValue(seq, Sequence::TextAccessions));
      row.setAt(2, textValue(seq, Sequence::TextDescription));
      row.setAt(3, KivVariant(seq));
      if (!s.insertIntoTable(name, columns, row, nullptr))
        wrer("bad row (sequence %s). Continuing", seq.text(Sequence::TextName).c_str());
      if (line.active && line.dot(k)) return 0;
    }
  }
  if (errors) wrer("%d problematic records found.", errors);
  return guard.commit() ? 1 : 0;
}

int tableForm(const URefPointer<VekSql>& session, bool append) {
  VekSql& s = *session;
  const KivString name = optionText(cm_name);
  if (name.isEmpty()) return wrer("Dravex table name not specified. %s", kMakeSyntax);
  const bool sequence = gecmop(cm_sequence) != 0;
  const KivString fullName = s.makeFullTableName(name);
  VekSqlAutoRollback guard(session.get());
  if (!guard.begin()) return 0;
  // The old table goes inside the transaction, with its companions: a
  // failed import leaves it as it was.
  if (append) append = s.tableExists(name);
  if (!append && s.tableExists(name)) {
    if (!s.dropKeyTables(name, s.availableDravexKeysFor(name)) || !s.dropTable(name, 1)) return 0;
  }
  if (sequence) return sequenceForm(s, guard, name, append);
  // Row source.
  const KivString input = optionText(cm_input);
  KivStringVector specs = sarrayAsVec_gecmar(cm_column);
  if (specs.isNull() && append) specs = s.describeTable(name, 1 | 2 | 32, nullptr).listColumnNamesAndTypes(false);
  Source src;
  const bool mol = gecmop(cm_mol), smiles = gecmop(cm_smiles), separator = gecmop(cm_separator),
             header = gecmop(cm_header);
  bool ok;
  unsigned mask = 0;
  S_VATB* table = nullptr;
  if (!input.isEmpty()) {
    ok = databaseSource(src, input, session, specs);
  } else if ((table = gecmtb(&mask)) != nullptr) {
    ok = shellTableSource(src, table, mask, specs);
  } else {
    ok = fileSource(src, KivString(gecmst("")), specs, mol, smiles, separator, header);
  }
  if (!ok) return 0;
  if (src.fields.isEmpty()) return wrer("no appropriate fields found in the input source");
  // Target table.
  unsigned keyMask = 0;
  KivString idColumn, chemColumn;
  if (append) {
    keyMask = s.availableDravexKeysFor(name);
    int keyPosition = -1;
    const SqlFieldVector existing = s.describeTable(name, 1 | 2 | 32, &keyPosition);
    if (existing.isEmpty()) return 0;
    for (int i = 0; i < existing.size(); ++i)
      if (existing[i].flags & FIELD_PKEY) idColumn = existing[i].sqlName();
    chemColumn = existing.chemicalColumnSqlName();
  } else {
    const SqlFieldVector def = newTableDefinition(src.fields, idColumn, chemColumn, src.averageRowLength);
    keyMask = chemColumn.isEmpty() ? 0 : DravexKeySss | DravexKeySim | DravexKeyUnique;
    if (!s.createTable(name, def, 1, nullptr, GVector<SqlIndex>()) || !s.setDravexColumnTypes(name, def) ||
        !s.setDravexUniqueConstraints(name, src.fields))
      return 0;
  }
  // Unique constraints; a unique chemical column needs its keys at once.
  Store st;
  st.session = session;
  st.table = name;
  const GVector<KivStringVector> keys = s.getDravexUniqueConstraints(name);
  st.keysNow = keyMask && needsToUpdateKeysImmediately(keys, src.fields);
  if (st.keysNow) {
    if (!append)
      for (const S_DRAVEX_KEY_TABLE* row = DraVexKeyTables; row->bit; ++row)
        if ((keyMask & row->bit) && (!s.createKeyTable(name, *row) || !s.createKeyIndexes(name, *row))) return 0;
    if (!s.makeInsertKeyPreparedQueries(st.keyQueries, name, keyMask & kRowKeys, idColumn, chemColumn))
      return 0;
  }
  if (!prepareUniqueConstraints(st.constraints, keys, session, name, src.fields, idColumn)) return 0;
  st.columns = src.fields.listColumnSqlNames(false);
  // Rows.
  long count = 0;
  const bool copy = !src.copySelect.isEmpty();
  int64_t firstNew = 1;
  if (copy) {
    if (append) firstNew = s.maxPkey(name, idColumn) + 1;
    if (!s.execQuery(KivStringRep("insert into %1 (%2) %3")
                         .arg(s.escapedTableName(name))
                         .arg(s.escapedColumnList(st.columns, ",", KivString()))
                         .arg(src.copySelect)
                         .s()))
      return 0;
    count = s.tableSize(src.inputTable);
    // Before the keys: the 3D keys of a rebuild join the conformations.
    if (!copyConformations(s, src.inputTable, name, chemColumn, firstNew, append)) return 0;
  } else {
    if (!rowLoop(st, src)) return 0;
    count = st.inserted.size();
  }
  // Keys: copied rows into a new table pair with the source's key rows
  // when every source key table holds one row per source row; otherwise
  // the copied ids are rebuilt.
  if (keyMask) {
    if (copy) {
      if (!append && !st.keysNow && keyRowsComplete(s, src.inputTable)) {
        if (!copyKeyTables(s, src.inputTable, name, false)) return 0;
        // A new table has no key tables yet: its keys are made whole.
      } else if (!s.rebuildDravexKeys(name, chemColumn, keyMask & kRowKeys, append ? static_cast<int>(firstNew) : 0,
                                      NumVector<int>())) {
        return 0;
      }
    } else if (!st.keysNow) {
      if (!append) {
        if (!s.rebuildDravexKeys(name, chemColumn, keyMask, 0, NumVector<int>())) return 0;
      } else if (!st.inserted.isEmpty() &&
                 !s.rebuildDravexKeys(name, chemColumn, keyMask & kRowKeys, 0, st.inserted)) {
        return 0;
      }
    }
  }
  // Full text: the index of an appended table follows its triggers.
  const KivStringVector fulltext = src.fields.fulltextFieldList();
  if (!fulltext.isNull() && !(append && s.tableExists(name + "_fullts")) &&
      !s.createIndex(SqlIndex(IndexFulltext, name, fulltext, KivString(""))))
    return wrer("unable to build a fulltext index");
  if (!guard.commit()) return 0;
  if (!st.excluded.isEmpty() && warnOn())
    wrou(" Warning> %s excluded by unique constraints.\n",
         KivString::engPlural(st.excluded.size(), KivString("entry"), KivString(), KivString(" ")).c_str());
  if (infoOn()) {
    if (append)
      wrou(" Info> %ld entries added to Dravex table '%s'.\n", count, fullName.c_str());
    else
      wrou(" Info> Dravex table '%s' with %ld entries succesfully created.\n", fullName.c_str(), count);
  }
  const int dot = fullName.rfind('.');
  s.updateDatabaseInGui(dot > 0 ? fullName.mid(0, dot) : KivString(""));
  return 1;
}

}  // namespace vksql_make_cpp

int vkMakeDravex() {
  using namespace vksql_make_cpp;
  if (pageInput()) return wrer(PAGE_WRITE_REFUSED, "make dravex");
  const bool append = gecmop(cm_append) != 0;
  const bool database = gecmop(cm_database) != 0;
  const bool table = gecmop(cm_table) != 0;
  if (!database && !table) return wrer("Wrong arguments. %s", kMakeSyntax);
  URefPointer<VekSql> session = targetSession(append);
  if (!session) return 0;
  if (database) return databaseForm(*session);
  return tableForm(session, append);
}
