// The query tests of the substructure search: whether a query bond may
// stand for a target bond. The atom tests are members of the records
// (S_KIV_AT::match, S_KIV_AT_COMMON::match, S_ALS::match; the SMARTS bond
// primitives S_BO::matchEx, S_BO_SM_ATTS::match), defined with this test
// in chem/smiles/querytests.cpp.
#ifndef VKB_CHEM_SMILES_QUERYTESTS_H
#define VKB_CHEM_SMILES_QUERYTESTS_H

#include "chem/model/chemrecords.h"

// Query bond qb against target bond tb under the match flags: the
// availability of tb (0x1000), no comparison (0x4000), the SMARTS
// primitives, the ring or chain query, "any" bonds, the aromatic rules
// and, with 0x2000 or by default, equal types.
bool queryBondMatch(const S_BO* qb, const S_BO* tb, unsigned flags);

// The charge (twelfths) a query atom's charge is compared with: the target
// atom's given charge, else the one its bond orders imply.
int searchedCharge(const S_KIV_AT* ta);

class ChemicalData;

// The answers of recursive sub-queries at target atoms depend only on the
// sub-query, the target's structure and the atom, so a search keeps them
// while it runs: each sub-query is searched at most once per target atom,
// however deep the nesting. A scope opens such a memory (the outermost one
// clears it on entry and exit); without a scope nothing is kept.
struct SubQueryMemoScope {
  SubQueryMemoScope();
  ~SubQueryMemoScope();
  SubQueryMemoScope(const SubQueryMemoScope&) = delete;
  SubQueryMemoScope& operator=(const SubQueryMemoScope&) = delete;
};

#endif
