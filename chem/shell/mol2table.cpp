// Tripos mol2 files into shell tables of chemicals: one row per molecule,
// the chemical column "mol", a column per data section of the molecules
// and the table's name column filled from the chemicals.
#include <climits>
#include <string>
#include <vector>

#include "base/io/kivdir.h"
#include "base/io/kivfd.h"
#include "base/values/kivstring.h"
#include "base/values/kivvariant.h"
#include "chem/model/chemdata.h"
#include "chem/model/chemical.h"
#include "chem/shell/chemtables.h"
#include "chem/shell/tablefields.h"
#include "engine/functions/text/fileopen.h"
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/tablecols.h"  // setChemNameFromParray
#include "engine/shell/interp/vekenv.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/vars/vkvars.h"
#include "engine/util/rdots.h"
#include "tables/shell/vektable.h"

namespace mol2table {

const unsigned long long kError = 1ULL << 61;

}  // namespace mol2table

// The whole file is parsed before a table is made, so a parse error adds no table to the shell;
// after makeInShell a failed column removes the table again.
int rdTableMol2(const char* file, const char* name) {
  using mol2table::kError;
  if (!sh) return 0;
  char* text = vkuopen(UOPEN_BINARY | UOPEN_RAW_TEXT, file, nullptr, ".mol2", nullptr, "mol2");
  // Tested apart from null: this value ends the call with 1, while a null text gives 0.
  if (text == UOPEN_END) return 1;
  if (!text) return 0;
  // path, used in the messages, prefers the caller's argument; opened, from which an unnamed table
  // gets its name, prefers gbfina.
  std::string path = file && *file ? file : sh->gbfina;
  std::string opened = sh->gbfina[0] ? sh->gbfina : path;
  // The length is cast to int below, so a size above INT_MAX (2147483647) has to be refused first.
  if (sh->gbfiln < 0 || sh->gbfiln > INT_MAX) return bclose(kError, "Can not read '%s' as mol2 file. %s", path.c_str(), "too large");
  GVector<Chemical> molecules;
  KivString message;
  bool read;
  {
    StringKivIn in(KivString(sh->gbfibf, static_cast<int>(sh->gbfiln)));
    read = Chemical::readMol2(in, molecules, &message, rdots);
    rdots("\n", -1);
  }
  if (!read) return bclose(kError, "Can not read '%s' as mol2 file. %s", path.c_str(), message.c_str());
  KivString table = name && *name ? KivString(name)
                                  : VekEnv::getGoodVekName(KivDir::fileNameSplit(KivString(opened.c_str())).c_str(),
                                                           nullptr, -1);
  int rows = molecules.size();
  VekTable t;
  t.makeInShell(table, rows, false);
  if (t.isNull()) return bclose(kError, nullptr);
  FieldColumns fields(rows);
  // Reserved before any property is stored, because the chemical column is added under this name
  // after the loop.
  fields.reserve("mol");
  std::vector<Chemical> chemicals(static_cast<size_t>(rows));
  for (int i = 0; i < rows; i++) {
    const Chemical& c = molecules[i];
    chemicals[static_cast<size_t>(i)] = c;
    // A null chemical keeps its row and only adds no fields, so row i stays molecule i in every
    // column.
    if (c.isNull()) continue;
    const GVector<S_CHEM_PROP>& props = c->props;
    for (int f = 0; f < props.size(); f++) {
      KivString column = VekEnv::getGoodVekName(props[f].first.c_str(), t.record(), -1);
      fields.store(column.c_str(), i, props[f].second);
    }
  }
  S_VAPTAY* mol = t.addParrayColumn(KivString("mol"), chemicals, -1);
  // addTo runs only when the chemical column was made; either failure drops the whole table.
  if (!mol || !fields.addTo(t)) {
    VekTable::killInShell(t);
    return bclose(kError, "Can not read '%s' as mol2 file. %s", path.c_str(), "the table could not be made");
  }
  setChemNameFromParray(mol, -1, true);
  S_VATB* r = t.record();
  // The record is fetched after the columns were added, so nCol counts them.
  return bclose(0, " Info> table '%s' %d rows, %d columns created", r->name, r->nRow, r->nCol);
}
