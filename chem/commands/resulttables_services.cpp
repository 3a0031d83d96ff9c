// Least form of the result chemical tables (replaced when their owner
// lands): the chemicals in "mol" and their source positions in "idx";
// no source columns, names or labels.
#include "chem/commands/resulttables.h"

#include <vector>

#include "engine/shell/interp/messages.h"

__attribute__((weak)) int mkResultChemTable(const KivString& name, const GVector<Chemical>& chemicals,
                                            const VekTable&, const NumVector<int>& sources, bool, char) {
  VekTable t;
  t.makeInShell(name, chemicals.size(), false);
  if (t.isNull()) return wrer("cannot create result table '%s'", name.c_str());
  std::vector<Chemical> cells;
  for (int i = 0; i < chemicals.size(); i++) cells.push_back(chemicals[i]);
  if (!t.addParrayColumn(KivString("mol"), cells, -1) || !t.addIarrayColumn(KivString("idx"), sources, -1, 0x2000))
    return wrer("cannot create result table '%s'", name.c_str());
  return 1;
}

__attribute__((weak)) VekTable vector2table(const GVector<Chemical>& chemicals, const KivString& name) {
  VekTable t;
  t.makeInShell(name, chemicals.size(), false);
  if (t.isNull()) return t;
  std::vector<Chemical> cells;
  for (int i = 0; i < chemicals.size(); i++) cells.push_back(chemicals[i]);
  t.addParrayColumn(KivString("mol"), cells, -1);
  return t;
}
