// The per-chain working record of the chain namer, shared by its phases:
// the walk that records branches and principal groups, the numbering by
// lowest locants, the assembly of the name and the heterocycle block. It
// lives for one call of ChemicalData::chain_name.
#ifndef VKB_CHEM_DEPICT_NAMEWORK_H
#define VKB_CHEM_DEPICT_NAMEWORK_H

#include <string>
#include <vector>

#include "chem/depict/namechain.h"
#include "chem/depict/namingtables.h"

struct S_NAME_WORK {
  ChemicalData* chem = nullptr;
  Array<S_KIV_AT*>* chain = nullptr;
  int n = 0;
  int bondOrder = 0;
  std::string retained;
  S_CHAIN_INFO info;
  std::vector<int> bonds;       // bond k between positions k and k+1 (ring: n entries)
  std::vector<int> principal;   // principal groups per position
  int total = 0;                // principal groups on the chain
  std::vector<int> subst;       // branches per position
  std::vector<int> hetero;      // heteroatom index per position (heterocycles)
  std::vector<int> senior, saturation, attach;
  int parts[3] = {0, 0, 0};     // one-ring atoms of the first ring, of the other, two-ring atoms
  int nParts = 0;
  bool allRing = true, hasN = false, benzene = false;
  int heteroTotal = 0;
  int termOxo = 0;
  Array<S_UPAC_BR> branches{0};
  int start = 0;
  bool forward = true;
  // Heterocycle block results read by the assembly.
  int hwFlags = 31;
  int lastKind = -1;

  S_KIV_AT* at(int j) const { return (*chain)[j]; }
  bool hetRing() const { return info.heteroRing != 0; }
  bool monoHet() const { return info.heteroRing && info.ringCode == 1; }
  int locant(int j) const;
  int position(int locant) const;
};

// Phases of the chain namer; false empties the whole name.
bool nameWalk(S_NAME_WORK& w);
void nameRetained(S_NAME_WORK& w);
void nameBenzene(S_NAME_WORK& w);
bool nameNumber(S_NAME_WORK& w);
// The heterocycle block (hydro prefixes, replacement part, trivial name)
// appended to text; false when the heterocycle cannot be named.
bool nameHeterocycle(S_NAME_WORK& w, std::string& text);
// The Hantzsch-Widman stem and ending of a heteromonocycle.
void nameHwStem(S_NAME_WORK& w, std::string& text);
std::string nameAssemble(S_NAME_WORK& w, bool& enclose, bool& ok);
// m copies of a prefix: "di", "tri" ... before a plain name, "bis(",
// "tris(" ... around a compound one (substituted, locants, composite) so
// that the multiplier cannot be read as part of it; enclose wraps a single
// copy in parentheses.
std::string nameMultiplied(int m, const std::string& name, bool enclose, bool compound);
// The name holds more than letters (locants, hyphens, parentheses).
bool nameCompound(const std::string& name);

#endif
