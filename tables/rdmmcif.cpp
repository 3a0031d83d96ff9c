// mmCIF component files into shell tables: the blocks of a KivFindex
// parsed one by one by the chemical model's component reader, its item
// pairs collected into text columns in the order the names first appear.
#include "tables/rdmmcif.h"

#include <cstdio>
#include <vector>

#include "base/gvector.h"
#include "base/kivdir.h"
#include "base/kivfindex.h"
#include "base/kivmap.h"
#include "base/kivstringvector.h"
#include "base/numvector.h"
#include "chem/chemical.h"
#include "engine/functions/vekname.h"  // makeVekName
#include "engine/io/chemshell_services.h"  // installChemicalItems
#include "engine/shell/cmwords.h"
#include "engine/shell/indexheader.h"
#include "engine/shell/messages.h"
#include "engine/shell/nametable.h"   // settingOn
#include "engine/shell/pagegate.h"    // pageMayRead
#include "engine/shell/shellnames.h"  // getUniqueVekName
#include "engine/shell/vkvars.h"
#include "engine/shell/vkwords.h"
#include "engine/shell/vocabulary.h"
#include "engine/util/rdots.h"
#include "tables/learn_services.h"  // wrou_info_strz
#include "tables/vekfileindex.h"
#include "tables/vektable.h"

namespace rdmmcif {

const char kSyntax[] = "Syntax:\n read mmcif table <s_file> [name=<s_tablename>] [symmetry] [auto]\n";

// The item columns: names in order of first appearance, each with its
// values by block (shorter while later blocks lack the item).
struct Items {
  KivStringVector names = KivStringVector(0);
  std::vector<KivStringVector> values;
  KivMap<KivString, int> at;

  void add(int row, const KivStringVector& keys, const KivStringVector& texts) {
    for (int k = 0; k < keys.size() && k < texts.size(); ++k) {
      KivMap<KivString, int>::ConstIterator it = at.find(keys[k]);
      int j = it != at.end() ? it.value() : -1;
      if (j < 0) {
        j = names.size();
        at.insert(keys[k], j);
        names.append(keys[k]);
        values.emplace_back(0);
      }
      values[static_cast<size_t>(j)].resizeSetAt(row, texts[k]);
    }
  }
};

bool addColumns(VekTable& table, const std::vector<Chemical>& chemicals, Items& items,
                const NumVector<int>& errors) {
  int n = static_cast<int>(chemicals.size());
  // The shell lets go of chemical cells only through their installed owner.
  installChemicalItems();
  if (!table.addParrayColumn(KivString("mol"), chemicals, -1)) return false;
  for (int j = 0; j < items.names.size(); ++j) {
    KivStringVector& v = items.values[static_cast<size_t>(j)];
    v.resizeDataSafe(n, KivString());
    if (!table.addSarrayColumn(items.names[j], v, -1, 0)) return false;
  }
  return table.addIarrayColumn(KivString("nErrors"), errors, -1, 0) != nullptr;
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
    items.add(r, keys, texts);
    if (rdots(".", r + 1)) {
      rdots("\n", -1);
      return true;
    }
  }
  rdots("\n", -1);
  // An entry that could not be read (beyond the file, or cut short) is a
  // failure like a rejected block, not a silently shorter table.
  if (r < n) return false;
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
  NumVector<int> entries(0);
  for (int row = 0; t->ms && row < t->nRow; ++row)
    if (static_cast<unsigned int>(t->ms[row]) & bit) entries.append(row);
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
  KivString name = option ? KivString(option) : getUniqueVekName(KivString("T"), WD_TABLE, nullptr);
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
