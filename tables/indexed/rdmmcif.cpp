// mmCIF component files into shell tables: the blocks of a KivFindex
// parsed one by one by the chemical model's component reader, its item
// pairs collected into text columns in the order the names first appear.
#include "tables/indexed/rdmmcif.h"

#include <cstdio>
#include <utility>
#include <vector>

#include "base/eval/kivfindex.h"
#include "base/io/kivdir.h"
#include "base/values/gvector.h"
#include "base/values/kivmap.h"
#include "base/values/kivstringvector.h"
#include "base/values/numvector.h"
#include "chem/model/chemical.h"
#include "engine/functions/objects/vekname.h"  // makeVekName
#include "engine/shell/interp/cmwords.h"
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/nametable.h"   // settingOn
#include "engine/shell/interp/pagegate.h"    // pageMayRead
#include "engine/shell/interp/shellnames.h"  // getUniqueVekName
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/interp/vocabulary.h"
#include "engine/shell/vars/indexheader.h"
#include "engine/shell/vars/vkvars.h"
#include "engine/util/rdots.h"
#include "tables/indexed/vekfileindex.h"
#include "tables/shell/tablevariant.h"  // cellTextCopy, releaseCellText
#include "tables/shell/vektable.h"

namespace rdmmcif {

const char kModule[] = "rdmmcif";
const char kSyntax[] = "Syntax:\n read mmcif table <s_file> [name=<s_tablename>] [symmetry] [auto]\n";

// Cells a read may give its item columns (names x rows) for each byte of
// the blocks, and at least: a file of many blocks, each with names of its
// own, must not make the table grow with their product.
const long long kCellsPerByte = 8;
const long long kCellsFloor = 1 << 20;

// The texts of one item with the rows (blocks) they belong to.
typedef std::vector<std::pair<int, KivString>> Cells;

// The item columns: names in order of first appearance (numbered in at),
// each with the (row, text) pairs the blocks gave it; a column is filled
// only when added.
struct Items {
  KivStringVector names = KivStringVector(0);
  KivUniqueIndex<KivString> at;
  std::vector<Cells> cells;

  void add(int row, const KivStringVector& keys, const KivStringVector& texts) {
    for (int k = 0; k < keys.size() && k < texts.size(); ++k) {
      const int j = at.add(keys[k]);
      if (j == names.size()) {
        names.append(keys[k]);
        cells.emplace_back();
      }
      cells[static_cast<size_t>(j)].emplace_back(row, texts[k]);
    }
  }
};

// Whether the columns fit: the cells within the budget of the bytes read
// and, for a table of the shell, room in its stores for every column.
bool roomFor(const VekTable& table, int names, int rows, long long bytes) {
  if (static_cast<long long>(names) * rows > kCellsFloor + kCellsPerByte * bytes) return false;
  const S_VATB* t = table.record();
  if (!t || (t->flags & TB_FREE_STANDING)) return t != nullptr;
  return sh->nSarrays + names <= sh->MnArrays && sh->nParrays < VK_SCALAR_STORE &&
         sh->nIarrays < sh->MnArrays;
}

// A string column of the texts at their rows; its other cells stay null.
bool addTextColumn(VekTable& table, const KivString& name, const Cells& cells) {
  S_VASTAY* a = table.addSarrayColumn(name, -1);
  if (!a) return false;
  const bool inBuffer = table.isInBuffer();
  for (const std::pair<int, KivString>& c : cells) {
    char* copy = cellTextCopy(c.second.c_str() ? c.second.c_str() : "", inBuffer, kModule);
    if (!copy) return false;
    releaseCellText(a->pt[c.first]);
    a->pt[c.first] = copy;
  }
  return true;
}

// Adds "mol", the item columns one at a time and "nErrors"; on a failure
// the columns added here go again.
bool addColumns(VekTable& table, const std::vector<Chemical>& chemicals, const Items& items,
                const NumVector<int>& errors) {
  int first = table.record()->nCol;
  bool ok = table.addParrayColumn(KivString("mol"), chemicals, -1) != nullptr;
  for (int j = 0; ok && j < items.names.size(); ++j)
    ok = addTextColumn(table, items.names[j], items.cells[static_cast<size_t>(j)]);
  ok = ok && table.addIarrayColumn(KivString("nErrors"), errors, -1, 0) != nullptr;
  if (!ok) table.deleteDesc(first, table.record()->nCol - first);
  return ok;
}

bool flag(int word) { return gecmop(word) != 0; }

}  // namespace rdmmcif

bool readMMCIF(KivFindex& index, VekTable& table, bool useIdeal, bool fallback) {
  using namespace rdmmcif;
  int n = index.count();
  if (!table.resizeEmptyTable(n)) return false;
  std::vector<Chemical> chemicals(static_cast<size_t>(n));
  NumVector<int> errors(n, 0);
  Items items;
  rdots("Reading mmCIF", n);
  int r = 0;
  long long bytes = 0;
  if (n > 0) index.begin(0);
  for (; r < n && index.readRecord(); ++r) {
    KivStringVector keys, texts;
    int problems = 0;
    if (!chemicals[static_cast<size_t>(r)].fromMMCIF(index.record, wrou_info_strz, useIdeal, fallback,
                                                     &keys, &texts, &problems)) {
      rdots("\n", -1);
      return false;
    }
    errors.r(r) = problems;
    bytes += index.record.length();
    items.add(r, keys, texts);
    if (rdots(".", r + 1)) {
      rdots("\n", -1);
      return true;
    }
  }
  rdots("\n", -1);
  // An entry that could not be read (beyond the file, or cut short) is a
  // failure like a rejected block, not a silently shorter table.
  if (r < n || !roomFor(table, items.names.size(), n, bytes)) return false;
  return addColumns(table, chemicals, items, errors);
}

int vkReadMmcif() {
  using namespace rdmmcif;
  const char* given = gecmst(nullptr);
  const char* option = geopst(cm_name);
  bool useIdeal = flag(cm_symmetry), fallback = flag(cm_auto);
  if (!given) return wrer("file not specified. %s", kSyntax);
  KivString file(given);
  KivString name = option ? KivString(option)
                          : KivString(makeVekName(KivDir::fileNameSplit(file).c_str(), -1, MKNAME_VALID));
  if (!pageMayRead(file.c_str())) return 0;
  FILE* f = std::fopen(file.c_str(), "rb");
  if (!f) return wrer("cannot open file %s for reading. %s", file.c_str(), kSyntax);
  VekTable table;
  table.makeInShell(name, 0, false);
  int ok = 0;
  KivFindex index;
  if (table.isNull())
    wrer("unable to create table '%s'", name.c_str());
  else if (!index.buildIndex(FileFormatMmcif, f, rdots, -1))
    wrer("unable to index mmCIF file");
  else if (!readMMCIF(index, table, useIdeal, fallback))
    wrer("unable to parse the file '%s'", file.c_str());
  else
    ok = 1;
  if (ok && settingOn("l_info"))
    wrou(" Info> %d records read from the file %s.\n", index.count(), file.c_str());
  std::fclose(f);
  return ok;
}

int vkReadEntryIxMmcif(S_VATB* t, unsigned int bit) {
  using namespace rdmmcif;
  if (!t) return 0;
  bool useIdeal = flag(cm_symmetry), fallback = flag(cm_auto);
  const char* option = geopst(cm_name);
  const NumVector<int> entries = VekTable(t).bitselectedRows(bit);
  // Everything the index table gives is taken before the new table is
  // made: making it may move the shell's table store, or empty this very
  // table when the names agree.
  KivFindex index;
  if (!VekFileIndex::makeIndex(t, &index, entries)) return 0;
  const S_IXHD* x = t->indexHeader;
  KivString database = x && x->nFiles == 1 ? VekFileIndex::databaseFilename(t, 0) : KivString();
  if (database.isEmpty() || !pageMayRead(database.c_str())) return 0;
  FILE* f = std::fopen(database.c_str(), "rb");
  if (!f) return 0;
  KivString name = option ? KivString(option) : getUniqueVekName(KivString("T"), WD_UNKNOWN, nullptr);
  VekTable table;
  table.makeInShell(name, 0, false);
  bool ok = false;
  if (!table.isNull()) {
    index.file = f;
    index.current = -1;
    index.record = KivString("");
    ok = readMMCIF(index, table, useIdeal, fallback);
  }
  std::fclose(f);
  return ok ? 1 : 0;
}
