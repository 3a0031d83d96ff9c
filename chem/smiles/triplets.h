// Atom triplets of a chemical: three atoms reduced to class codes with the
// three topological distances between them, in a form independent of atom
// order, packed into integer keys and counted; and the distances between
// two such descriptions.
#ifndef VKB_CHEM_SMILES_TRIPLETS_H
#define VKB_CHEM_SMILES_TRIPLETS_H

#include <cstdint>

template <class K, class V>
class KivMap;

// The class words of one distance shape and how often each occurs.
struct S_TRIPLET {
  uint32_t key = 0;      // the shape: distance nibbles m01, m12 << 4, m20 << 8
  int32_t count = 0;     // entries
  uint32_t* words = nullptr;  // per entry its class word (a0, a1 << 4, a2 << 8)
  int32_t* counts = nullptr;  // and its count
};

// The keys of ChemicalData::triplets and their counts, both in key order.
struct S_TRIPLET_KEYS {
  int count = 0;
  unsigned* keys = nullptr;
  unsigned* counts = nullptr;
  ~S_TRIPLET_KEYS();
};

// The shapes of ChemicalData::similogTriplets1, ascending.
struct S_TRIPLET_SHAPES {
  int count = 0;
  S_TRIPLET* shapes = nullptr;
  ~S_TRIPLET_SHAPES();
};

// Distance maps (distance, cap, ring) -> the mapped distance.
int map_dist_topology(int distance, int cap, int ring);
int map_dist_similog(int distance, int cap, int ring);

// 1 - C / (Sa + Sb - C) over the counts of two sparse maps (C the sum of
// the smaller counts of shared keys); 0 when nothing differs.
double tanimoto_sparse(const KivMap<unsigned, short>& a, const KivMap<unsigned, short>& b);
// The count-weighted mean over a's class words of the smallest Tanimoto
// distance to a word of b.
double at_triplet_distance(const S_TRIPLET* a, const S_TRIPLET* b);
// The summed at_triplet_distance of the shapes in both lists, over the
// longer list's length; 0 for two empty lists.
double triplet_distance(const S_TRIPLET* a, int na, const S_TRIPLET* b, int nb);

#endif
