// The built-in residue tables (twenty amino acids, generic backbones,
// nucleotide names) as template chemicals with standard atom names, the
// standard-name tests, and the renaming of MOL2 residues to standard
// atom names by graph match.
#ifndef VKB_CHEM_COMMANDS_STDRESIDUES_H
#define VKB_CHEM_COMMANDS_STDRESIDUES_H

#include <string>
#include <vector>

#include "chem/model/chemical.h"

struct S_MOL2_AT;
struct S_MOL2_BO;

// One row of a residue table; a row with a null name ends the table.
struct S_STD_RES {
  const char* name;          // lower case
  const char* pattern;       // heavy-atom graph as SMILES or SMARTS
  const char* atomNames;     // comma-separated, one per pattern atom
  const char* sideChainEnd;  // last side-chain atom of a generic pattern, or ""

  // One template per row in table order (only the rows with a side-chain
  // end when marked); names holds the atom names, empty when the count of
  // names differs from the pattern's atoms.
  struct Template {
    Chemical chem;
    std::string name;
    std::vector<std::string> names;
  };
  static std::vector<Template> toChemVector(const S_STD_RES* table, bool marked);
};

extern const S_STD_RES standardRes[];
extern const S_STD_RES simpleRes[];
extern const S_STD_RES nuclRes[];

// 1 when name equals a row's name exactly (case included), else 0.
int isStdName(const S_STD_RES* table, const char* name);
int isStdResName(const char* name);
int isStdResNameNucl(const char* name);

// Renames the atoms of standard residues (groups of equal resNum, the
// atoms sorted by residue order) to the template names, and the first
// hydrogen on each backbone n to hn. bonds: nBonds records indexing atoms.
void assignStandardNames(std::vector<S_MOL2_AT>& atoms, const S_MOL2_BO* bonds, int nBonds);

#endif
