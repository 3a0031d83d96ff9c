// The ZDB commands and the writers behind write zdb. read and find find the
// file's layout and row index in the cache or build them for the command
// alone; only make zdb index fills the cache. A cached index is pointed at
// the command's open file and let go of it before the file is closed.
#include "tables/indexed/zdbcmds.h"

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "base/io/kivdir.h"
#include "base/eval/kivfindex.h"
#include "base/values/kivvariant.h"
#include "base/io/ubinstream.h"
#include "engine/sequence/align/sequence.h"
#include "engine/shell/interp/cmwords.h"
#include "sql/dravex/vksql_commands.h"         // vkWriteZdbDravex
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/nametable.h"  // settingOn
#include "engine/shell/interp/pagegate.h"
#include "engine/shell/vars/vkvars.h"
#include "engine/shell/interp/vocabulary.h"
#include "engine/util/rdots.h"
#include "learn/cluster/zdbfpset.h"  // vkFindZdbCenters
#include "tables/shell/tablefind.h"  // vkGetResultTableName
#include "tables/indexed/vekzdb.h"
#include "tables/indexed/zdbblocks.h"
#include "tables/shell/vektable.h"

namespace zdbcmds {

// Syntax texts, made on first use.
const char* readSyntax() {
  static const std::string text = [] {
    std::string s =
        "\n read zdb <s_file> [number=<i_nRead(%1)>] [name=<s_tablename>]\n"
        " read zdb <s_file> <i_startPos> [number=<i_nRead(1)>] [all] [name=<s_tablename>]\n"
        " read zdb <s_file> <I_indices> [name=<s_tablename>]\n";
    s.replace(s.find("%1"), 2, "10000");
    return s;
  }();
  return text.c_str();
}

const char* findSyntax() {
  static const std::string text = "\n find zdb <s_file> filter=<s_expression> [number=<i_limit>] [name=<s_tablename>]\n";
  return text.c_str();
}

const char* makeSyntax() {
  static const std::string text = "\n make zdb index <s_file> [<S_fields>]\n";
  return text.c_str();
}

const char* writeSyntax() {
  static const std::string text =
      "\n write zdb <T> [<s_file>] [append]\n write zdb <s_file> swiss=<s_file>\n"
      " write zdb <s_file> dravex table=<s_name> [[number=]<i_maxHits>]\n"
      " write zdb <s_file> dravex query=<s_sqlQuery>\n";
  return text.c_str();
}

const int kDefaultReadCount = 10000;

bool info() { return settingOn("l_info"); }

int progress(const char* text, int value) { return rdots(text, value); }

// A step of the progress line after `done` of `total` rows: drawn after the
// first row, every 1024 rows and after the last, which keeps the setting
// lookups of the line out of the row loop. Non-zero: interrupted.
int step(int done, int total) {
  return done == 1 || done == total || done % 1024 == 0 ? rdots(".", done) : 0;
}

// Messages of the SWISS-PROT parser as information lines.
int recordMessage(const char* text) {
  if (info()) wrou(" Info> %s\n", text);
  return 0;
}

// The file of one command with its layout and row index. The index lets
// go of the file before it is closed, so a cached layout keeps no stale
// FILE pointer between commands.
struct ZdbSource {
  FILE* f = nullptr;
  KivString name;
  URefPointer<VekTableEssence> layout;

  ZdbSource() = default;
  ZdbSource(const ZdbSource&) = delete;
  ZdbSource& operator=(const ZdbSource&) = delete;
  ~ZdbSource() {
    if (layout) {
      layout->index.file = nullptr;
      layout->index.current = -1;
      layout->index.record = KivString();
    }
    if (f) std::fclose(f);
  }
};

// The rows of the file by number through the row index, read in blocks:
// the rows a command takes come in increasing file order, so one read
// serves many of them.
class RowWindow {
public:
  enum Status { Ok, NoRow, ReadFailed };

  explicit RowWindow(const ZdbSource& z) : index_(z.layout->index), blocks_(z.f) {}

  // The bytes of row i (0-based) in *bytes and *n.
  Status row(int i, const char** bytes, long* n) {
    if (i < 0 || i >= index_.count()) return NoRow;
    const long from = index_.offsets[i];
    const long to = i + 1 < index_.count() ? index_.offsets[i + 1] : index_.fileEnd;
    if (from < 0 || to < from || static_cast<unsigned long>(to - from) > RawEssence::kMaxBlock) return NoRow;
    // A row index ends where the file's last row says it ends: a row that
    // runs past the end of the file is never allocated for.
    if (to > blocks_.fileSize()) return ReadFailed;
    long got = 0;
    bool readFailed = false;
    if (!blocks_.at(from, to - from, bytes, &got, &readFailed) || got < to - from) return ReadFailed;
    *n = to - from;
    return Ok;
  }

private:
  const KivFindex& index_;
  ZdbBlocks blocks_;
};

// Opens the file and finds its layout in the cache, else builds one for
// this command. False after the message.
bool openLayout(ZdbSource& z, const char* syntax, const char* indexError) {
  if (!vkOpenZdbFile(&z.f, syntax, &z.name)) return false;
  z.layout = VekTableEssence::getZDB(z.name, z.f);
  if (z.layout) return true;
  z.layout = new VekTableEssence;
  if (!z.layout->createIndex(z.f, progress)) {
    wrer("%s", indexError);
    return false;
  }
  return true;
}

// A new shell table of n rows with the layout's columns, named by the
// result-name rule from the file's base name; null after the message.
S_VATB* resultTable(const ZdbSource& z, int n) {
  const KivString name = vkGetResultTableName(KivDir::fileNameSplit(z.name), KivString());
  if (name.isNull()) return nullptr;
  VekTable table;
  table.makeInShell(name, n, false);
  if (table.isNull()) return nullptr;
  if (!z.layout->createColumns(table)) {
    wrer("the columns of %s cannot be made in table %s.", z.name.c_str(), name.c_str());
    return nullptr;
  }
  return table.record();
}

// Row `row` of the file (0-based) into table row `into`. False after the
// message.
bool readRowAt(ZdbSource& z, RowWindow& w, int row, VekTable& table, int into) {
  const char* bytes = nullptr;
  long n = 0;
  if (w.row(row, &bytes, &n) != RowWindow::Ok) return wrer("row access error.") != 0;
  if (!z.layout->bytesToRow(bytes, n, table, into)) return wrer("row read error.") != 0;
  return true;
}

void readSummary(const ZdbSource& z, const S_VATB* t) {
  if (info())
    wrou(" Info> %d of total %d rows read from %s into %s\n", t->nRow, z.layout->index.count(),
         KivString::dress(z.name.c_str(), true).c_str(), t->name);
}

// read zdb with a list of row numbers (from 1).
int readNumbered(ZdbSource& z, const std::vector<int>& numbers) {
  const int total = z.layout->index.count();
  S_VATB* t = resultTable(z, static_cast<int>(numbers.size()));
  if (!t) return 0;
  rdots("Reading file", static_cast<int>(numbers.size()));
  RowWindow w(z);
  VekTable table(t);
  for (size_t i = 0; i < numbers.size(); i++) {
    const int number = numbers[i];
    if (number < 1 || number > total) {
      rdots("\n", -1);
      return wrer(" [4007] index %d out of range [1,%d].", number, total);
    }
    if (!readRowAt(z, w, number - 1, table, static_cast<int>(i))) {
      rdots("\n", -1);
      return 0;
    }
    // Interrupted: the rows so far stand.
    if (step(static_cast<int>(i) + 1, static_cast<int>(numbers.size()))) break;
  }
  rdots("\n", -1);
  readSummary(z, t);
  return 1;
}

// read zdb of a run of rows: from the start position, or the first ones.
int readRun(ZdbSource& z) {
  const int total = z.layout->index.count();
  const int position = gecmii(0);
  if (position < 0) return wrer("non-positive position argument %d", position);
  const int start = position > 0 ? position - 1 : 0;
  int count = geopii1(cm_number, position > 0 ? 1 : kDefaultReadCount);
  if (gecmop(cm_all)) count = total;
  if (count > total - start) count = total - start;
  if (count < 0) count = 0;
  if (start >= total) {  // nothing there: no table, and no name for one
    geopst(cm_name);
    return 1;
  }
  S_VATB* t = resultTable(z, count);
  if (!t) return 0;
  rdots("Reading file", count);
  RowWindow w(z);
  VekTable table(t);
  for (int i = 0; i < count; i++) {
    if (!readRowAt(z, w, start + i, table, i)) {
      rdots("\n", -1);
      return 0;
    }
    if (step(i + 1, count)) break;  // interrupted: the rows so far stand
  }
  rdots("\n", -1);
  readSummary(z, t);
  return 1;
}

// The rows of the set bits into a new table. 0 after the message.
int copyFound(ZdbSource& z, const KivBitSet& found, double seconds) {
  const int n = found.weight();
  S_VATB* t = resultTable(z, n);
  if (!t) return 0;
  RowWindow w(z);
  VekTable table(t);
  rdots("Reading selected entries", n);
  int into = 0;
  for (int bit = -1; found.nextSetBit(&bit);) {
    const char* bytes = nullptr;
    long length = 0;
    const RowWindow::Status status = w.row(bit, &bytes, &length);
    if (status != RowWindow::Ok) {
      rdots("\n", -1);
      return status == RowWindow::NoRow ? wrer("error accessing record %d", bit + 1)
                                        : wrer("error reading record %d", bit + 1);
    }
    if (!z.layout->bytesToRow(bytes, length, table, into)) {
      rdots("\n", -1);
      return wrer("row read error.");
    }
    into++;
    if (step(into, n)) {
      rdots("\n", -1);
      return wrer("Interrupted");
    }
  }
  rdots("\n", -1);
  if (info()) wrou(" Info> %d record%s found. Time=%lg\n", n, n == 1 ? "" : "s", seconds);
  return 1;
}

// Encoded rows go out to the file in blocks of about this many bytes.
const int kWriteBlock = 1 << 20;

bool flush(OBinStream& s, FILE* f) {
  const size_t n = static_cast<size_t>(s.length());
  if (n > 0 && std::fwrite(s.c_str(), 1, n, f) != n) return false;
  s.resize(0);
  return true;
}

}  // namespace zdbcmds

bool vkOpenZdbFile(FILE** stream, const char* syntax, KivString* name) {
  const char* given = gecmst(nullptr);
  if (!given) return wrer("file not specified. %s", syntax) != 0;
  const KivString expanded = VekTableEssence::expandZDBName(KivString(given));
  if (name) *name = expanded;
  if (!stream) return false;
  if (*stream) {
    std::fclose(*stream);
    *stream = nullptr;
  }
  if (!pageMayRead(expanded.c_str())) return false;
  *stream = std::fopen(expanded.c_str(), "r");
  if (!*stream) return wrer("Unable to open file '%s' for reading.", expanded.c_str()) != 0;
  return true;
}

int vkReadZdb() {
  using namespace zdbcmds;
  ZdbSource z;
  if (!openLayout(z, readSyntax(), "indexing file")) return 0;
  if (const S_VAIIAY* list = gecmiiay()) {
    // Copied first: making the table may move the shell's stores.
    std::vector<int> numbers(list->pt ? list->pt : nullptr, list->pt ? list->pt + list->size : nullptr);
    return readNumbered(z, numbers);
  }
  return readRun(z);
}

int vkFindZdb() {
  using namespace zdbcmds;
  ZdbSource z;
  if (!openLayout(z, findSyntax(), "indexing file.")) return 0;
  if (gecmop(cm_center)) {
    const int centers = gecmii(100);
    if (centers < 0) return wrer("[3990] negative number of centers requested: %d", centers);
    return vkFindZdbCenters(z.f, *z.layout, z.name, centers);
  }
  const char* filter = geopst(cm_filter);
  if (!filter) return wrer("query not specified. %s", findSyntax());
  TessEval eval(z.layout.get());
  KivEval::resetErrorCount(wrer_strz);  // the evaluator's messages as errors
  eval.setExpression(filter);
  if (!eval.errorText.isEmpty()) {
    KivEval::resetErrorCount(nullptr);
    return wrer("in filter expression: %s.", eval.errorText.c_str());
  }
  const int limit = geopii1(cm_number, -1);
  const auto begun = std::chrono::steady_clock::now();
  const KivBitSet found = eval.runSelectQuery(z.f, limit);
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - begun).count();
  KivEval::resetErrorCount(nullptr);
  if (found.isNull()) return wrer("search error.");
  return copyFound(z, found, seconds);
}

int vkMakeZdb() {
  using namespace zdbcmds;
  if (!gecmop(cm_index)) return wrer("wrong syntax. %s", makeSyntax());
  FILE* f = nullptr;
  KivString name;
  if (!vkOpenZdbFile(&f, makeSyntax(), &name)) return 0;
  gecmstay();  // field names: accepted, not used
  URefPointer<VekTableEssence> layout = VekTableEssence::addZDB(name);
  const bool ok = layout->createIndex(f, progress);
  layout->index.file = nullptr;
  layout->index.current = -1;
  std::fclose(f);
  if (!ok) {
    VekTableEssence::dropZDB(name);  // a half-built index would serve later commands
    return wrer("indexing file.");
  }
  return 1;
}

int vkWriteZdb() {
  using namespace zdbcmds;
  const char* syntax = writeSyntax();
  const char* file = gecmst(nullptr);
  S_VATB* table = gecmtb(nullptr);
  if (!file && !table) return wrer("output file not specified. %s", syntax);
  const KivString out = VekTableEssence::expandZDBName(KivString(file ? file : table->name));
  const bool append = gecmop(cm_append) != 0;
  const bool dravex = gecmop(cm_dravex) != 0;
  const char* swiss = geopst(cm_swiss);
  // The source is settled before the file is opened: opening truncates it.
  // The chemical database writes no ZDB files: nothing is opened, so an
  // existing file keeps its contents.
  if (dravex) return vkWriteZdbDravex(nullptr, out.c_str(), append ? 1 : 0, geopst(cm_query));
  if (!swiss && !table) return wrer("argument missing. %s", syntax);
  if (!pageMayWrite(out.c_str())) return 0;
  // A SWISS-PROT conversion writes a file of its own: it never appends.
  const bool appending = append && !swiss && KivDir::fileExists(out.c_str());
  FILE* f = std::fopen(out.c_str(), appending ? "r+b" : "wb");
  if (!f)
    return appending ? wrer("Unable to open file '%s' for reading and writing.", out.c_str())
                     : wrer("Unable to open file '%s' for writing.", out.c_str());
  long rows = 0;
  const bool ok = swiss ? essence_index_swiss(swiss, f, &rows, 0) : essence_write(table, f, &rows, appending ? 1 : 0);
  std::fclose(f);
  if (!ok) return 0;
  if (zdbcmds::info())
    wrou(" Info> %ld row%s %s to %s\n", rows, rows == 1 ? "" : "s", appending ? "appended" : "saved",
         KivString::dress(out.c_str(), true).c_str());
  return 1;
}

bool essence_write(S_VATB* table, FILE* f, long* rows, int flags) {
  using namespace zdbcmds;
  if (!table || !f) return false;
  VekTable t(table);
  URefPointer<VekTableEssence> layout(new VekTableEssence);
  if (!layout->init(t)) return wrer("table %s has a column that a ZDB file cannot hold.", table->name) != 0;
  OBinStream s;
  if (flags & 1) {
    URefPointer<TableEssence> existing(new TableEssence);
    if (!existing->readHeader(f)) return wrer("header read error.") != 0;
    if (!layout->isCompatibleWith(*existing)) return wrer("file contains incompatible data.") != 0;
    if (std::fseek(f, 0, SEEK_END) != 0) return false;
  } else if (!layout->writeHeader(s)) {
    return false;
  }
  for (int row = 0; row < table->nRow; row++) {
    if (!layout->writeRow(s, t, row)) return false;
    if (s.length() >= kWriteBlock && !flush(s, f)) return false;
  }
  if (!flush(s, f)) return false;
  if (rows) *rows = table->nRow;
  return true;
}

bool essence_index_swiss(const char* swissFile, FILE* f, long* rows, int) {
  using namespace zdbcmds;
  if (!swissFile || !f) return false;
  if (!pageMayRead(swissFile)) return false;
  FILE* in = std::fopen(swissFile, "rb");
  if (!in) return wrer("unable to open the file '%s'.", swissFile) != 0;
  KivFindex entries;
  if (!entries.buildIndex(FileFormatSwissProt, in, progress, -1)) {
    std::fclose(in);
    return wrer("unable to index SWISS-PROT file") != 0;
  }
  URefPointer<TableEssence> layout(new TableEssence);
  ColumnPack_String* id = new ColumnPack_String;
  ColumnPack_String* ac = new ColumnPack_String;
  ColumnPack_Object* sq = new ColumnPack_Object(KV_Sequence);
  layout->addColumn(id, KivString("ID"));
  layout->addColumn(ac, KivString("AC"));
  layout->addColumn(sq, KivString("SQ"));
  OBinStream s;
  bool ok = layout->writeHeader(s);
  const int n = entries.count();
  long written = 0;
  if (ok) rdots("Converting SWISS-PROT", n);
  for (int i = 0; ok && i < n; i++) {
    Sequence sequence;
    ok = entries.begin(i) && entries.readRecord() && sequence.fromSwissprotRecord(entries.record, recordMessage);
    if (!ok) break;
    layout->clearRowData();
    ColumnPack_String* texts[] = {id, ac};
    const int slots[] = {Sequence::TextName, Sequence::TextAccessions};
    for (int k = 0; k < 2; k++) {
      const KivString text = slots[k] < sequence.texts.size() ? sequence.texts[slots[k]] : KivString();
      texts[k]->source = text;
      texts[k]->length = static_cast<unsigned long>(text.isNull() ? 0 : text.length());
      texts[k]->hasValue = !text.isNull();
    }
    ok = sq->setValue(KivVariant(sequence)) && layout->writeRow(s) &&
         (s.length() < kWriteBlock || flush(s, f));
    if (ok) written++;
    if (ok && step(i + 1, n)) ok = false;  // interrupted
  }
  if (n > 0) rdots("\n", -1);
  std::fclose(in);
  if (!ok || !flush(s, f)) return false;
  if (rows) *rows = written;
  return true;
}
