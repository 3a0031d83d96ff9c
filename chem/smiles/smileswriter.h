// The SMILES writer's helpers (chem/smiles/smileswriter.cpp): the neighbour entry
// of the walk, the walk's working state, ring-closure texts, the parity of
// a permutation and the comparisons of the neighbour sorts. The writer
// itself is ChemicalData::smiles (chem/model/chemdata.h).
#ifndef VKB_CHEM_SMILES_SMILESWRITER_H
#define VKB_CHEM_SMILES_SMILESWRITER_H

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "chem/model/chemdata.h"

// One atom of the order array or one neighbour of an atom.
struct neighbour_t {
  uint8_t bondType = 0;     // E_BOTY of the bond to this neighbour
  int32_t index = 0;        // atom index
  int32_t saved = 0;        // scratch key kept while entries are reordered
  S_KIV_AT* atom = nullptr;
};

// The working state of one write. The marks the walk needs live here, not
// on the chemical: visited and "%" marks, the write order and the copy of
// the ranks, the walk's own tree bonds and the ring-closure numbers, which
// grow on demand.
struct S_SMILES_WALK {
  unsigned flags = 0;
  int n = 0;
  std::vector<int> writeOrder, workRank;
  std::vector<char> visited, percent;
  // Per atom its (neighbour, bond) pairs by neighbour index: those of atom
  // i are nbrPairs[nbrStart[i], nbrStart[i + 1]), one block for all.
  std::vector<int> nbrStart;
  std::vector<std::pair<int, int>> nbrPairs;
  struct Pairs {
    const std::pair<int, int>* first;
    const std::pair<int, int>* last;
    const std::pair<int, int>* begin() const { return first; }
    const std::pair<int, int>* end() const { return last; }
    bool empty() const { return first == last; }
  };
  Pairs nbrs(int at) const {
    const std::pair<int, int>* p = nbrPairs.data();
    return {p + nbrStart[size_t(at)], p + nbrStart[size_t(at) + 1]};
  }
  std::vector<char> tree;          // per bond: a bond of the walk's tree
  // Per atom the ring closures that end there: (number, bond).
  std::vector<std::vector<std::pair<int, int>>> closing;
  std::vector<char> numberInUse;  // index 0 unused
  // Per atom its text and the stereo mark it was made for (0: none yet,
  // else smilesChirality + 1): the leaves of the unique search write every
  // atom again, mostly with the same mark.
  std::vector<std::string> atomText;
  std::vector<uint8_t> atomTextMark;
  GVector<WPoint>* coords = nullptr;
  GVector<KivString>* labels = nullptr;
};

// Ring-closure text: "%"n above 9 or with percent, else the digit.
KivString getrngnum_str(int number, bool percent);
void appendRingNumber(std::string& out, int number, bool percent);
// Appends the bond's text as ChemicalData::bost gives it (and marks the
// bond written, as bost does).
void appendBondText(std::string& out, S_BO& b, unsigned flags, int from, int to);
// Sorts the array ascending by exchanges of neighbours; the parity (0 or
// 1) of the number of exchanges.
int permutationParity(int count, int* values);
// neighbour_t by ascending cipRank of the atom, ties by ascending index.
int cmp_neibour_cip(const void* a, const void* b);
// neighbour_t by ascending saved, which holds the atom's work rank.
int cmp_nei_wk(const void* a, const void* b);

#endif
