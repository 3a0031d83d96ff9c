// The table-column function catalogue: VekFuncSearch, the registries of
// the functions a host may offer for a shell table's columns ("column")
// and header values ("header"), each built once on first demand; and
// tf_isSmilesColumn, the argument test of the column function that reads
// SMILES texts.
#ifndef VKB_ENGINE_FUNCTIONS_SCIENCE_FUNCCATALOG_H
#define VKB_ENGINE_FUNCTIONS_SCIENCE_FUNCCATALOG_H

#include "base/eval/funcsearch.h"

struct S_VATB;

class VekFuncSearch : public FuncSearch {
public:
  // Shared by name: "moltables" and "patterntables", filled by demandFor.
  KivStringHash<LocalPreference> globalPreferences;
  // The import functions of folder "Import Array", owned by the registry.
  FuncDesc* importRarray = nullptr;
  FuncDesc* importIarray = nullptr;
  FuncDesc* importSarray = nullptr;
  FuncDesc* importMol = nullptr;

  VekFuncSearch() : globalPreferences(100) {}
  ~VekFuncSearch() override;

  // The column catalogue, built on the first call; null when the build
  // failed (the next call builds again).
  static VekFuncSearch* demand();
  // The column catalogue with the choices that depend on the table
  // refreshed: the shell arrays that may be imported as its columns and
  // the other tables of chemicals and of chemical patterns.
  static VekFuncSearch* demandFor(const S_VATB* table);
  // The header catalogue, built on the first call; the table is not used.
  static VekFuncSearch* demandHeadersFor(const S_VATB* table);

  bool init();
  bool initHeaders();

  LocalPreference findGlobalPreference(const KivString& name) const override;

  static VekFuncSearch* funcList_;
  static VekFuncSearch* headerList_;
};

// Whether the column named so is a shell string array of SMILES texts.
bool tf_isSmilesColumn(const KivString& name);

#endif
