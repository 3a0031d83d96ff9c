// Result tables of generated chemicals. The group names and labels are
// written into the chemicals themselves: the caller's list shares them, so
// a later write of the list shows the same names as the table.
#include "chem/commands/resulttables.h"

#include <cstdio>
#include <vector>

#include "chem/model/chemdata.h"
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/tablecols.h"  // setChemNameFromParray
#include "engine/shell/vars/vkvars.h"

namespace resulttables_cpp {

// The variable flag of the source-index column.
const unsigned kIndexColumnFlag = 0x2000;
// Row labels of even and odd groups.
const unsigned char kEvenGroup = 3, kOddGroup = 4;

void setLabel(S_VATB* t, int row, unsigned char value) {
  if (!t->rowex) VekTable(t).allocRowex();
  if (t->rowex) static_cast<S_ROW_EX*>(t->rowex)[row].label = value;
}

void numberName(const Chemical& c, char tag, int n) {
  if (c.isNull()) return;
  char suffix[32];
  std::snprintf(suffix, sizeof suffix, "_%c%d", tag, n);
  c.data()->name = c->name + suffix;
}

// Columns of the source other than "mol", rows through the indices.
void carryColumns(VekTable& table, const VekTable& source, const NumVector<int>& sources) {
  const S_VATB* s = source.record();
  for (int c = 0; c < s->nCol; c++) {
    KivString full = source.descFullName(c);
    int dot = full.index('.');
    KivString shortName = dot >= 0 ? full.mid(dot + 1) : full;
    if (shortName == "mol") continue;
    table.addArrayFromTable(source, c, sources, -1);
  }
}

void nameGroups(S_VATB* t, const GVector<Chemical>& chemicals, const NumVector<int>& sources, bool label,
                char tag) {
  const int n = chemicals.size();
  int g = 0;
  for (int s = 0; s < n; g++) {
    const unsigned char value = (g % 2 == 0) ? kEvenGroup : kOddGroup;
    if (label) setLabel(t, s, value);
    int j = s + 1;
    for (; j < n && sources[j] == sources[j - 1]; j++) {
      if (label) setLabel(t, j, value);
      const Chemical& c = chemicals[j];
      if (!c.isNull() && !c->name.isEmpty()) numberName(c, tag, j - s + 1);
    }
    if (j - s >= 2) numberName(chemicals[s], tag, 1);
    s = j;
  }
}

}  // namespace resulttables_cpp

int mkResultChemTable(const KivString& name, const GVector<Chemical>& chemicals, const VekTable& source,
                      const NumVector<int>& sources, bool label, char tag) {
  using namespace resulttables_cpp;
  const int n = chemicals.size();
  VekTable table;
  table.makeInShell(name, n, false);
  if (table.isNull()) return wrer("cannot create result table '%s'", name.c_str());
  std::vector<Chemical> items(chemicals.begin(), chemicals.end());
  S_VAPTAY* mol = table.addParrayColumn(KivString("mol"), items, -1);
  NumVector<int> idx(n, 0);
  for (int i = 0; i < n && i < sources.size(); i++) idx.r(i) = sources[i];
  table.addIarrayColumn(KivString("idx"), idx, -1, kIndexColumnFlag);
  if (!source.isNull()) {
    carryColumns(table, source, idx);
    nameGroups(table.record(), chemicals, idx, label, tag);
  }
  if (mol) setChemNameFromParray(mol, -1, true);
  return 1;
}

VekTable vector2table(const GVector<Chemical>& chemicals, const KivString& name) {
  VekTable table;
  table.makeInShell(name, chemicals.size(), false);
  if (table.isNull()) return table;
  std::vector<Chemical> items(chemicals.begin(), chemicals.end());
  table.addParrayColumn(KivString("mol"), items, -1);
  return table;
}
