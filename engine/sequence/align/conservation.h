// Conservation scores of alignment columns: the simple score against a
// reference row, the entropy score, the evolutionary trace score over a
// UPGMA tree of the pairwise distances and the evolutionary score (the
// likelihood of a column under a PAM substitution model along a
// neighbour-joining tree); the residue conservation driver of molecules.
#ifndef VKB_ENGINE_SEQUENCE_ALIGN_CONSERVATION_H
#define VKB_ENGINE_SEQUENCE_ALIGN_CONSERVATION_H

#include <unordered_map>

#include "base/values/gvector.h"
#include "base/values/numvector.h"
#include "base/values/umatrix.h"

struct S_VAAL;
struct S_NJTREE;
struct S_ML_;
typedef S_ML_ S_ML;
struct ClusterTree;

// Score option bits (the keyword flag words).
enum : unsigned long long {
  CS_NUMBER = 1ULL << 21,
  CS_SIMPLE = 1ULL << 30,  // identity scoring in vkSimpleConservation
  CS_EVOLUTION = 1ULL << 45,
  CS_INFO = 1ULL << 56,
  CS_COMP_MATRIX = 1ULL << 57,
};

// A node of the tree the evolutionary score walks (owned by its parent).
struct EvolutionTree {
  EvolutionTree* left = nullptr;
  EvolutionTree* right = nullptr;  // both null for a leaf
  int index = -1;                  // a leaf's sequence; -1 inside
  double pam = 0;                  // branch length above the node, PAM units
  ~EvolutionTree() {
    delete left;
    delete right;
  }
};

// The state of the evolutionary score over the column maps of an
// alignment (also used for the entropy score of all columns).
class Conservation {
public:
  static const char aa_of[21];     // "ARNDCQEGHILKMFPSTWYV"
  static const int aai_of[26];     // letter - 'A' to its place in aa_of, -1 for B J O U X Z
  static const double aaFreq_B[20];
  static const double tPAM[100];   // PAM distance of p percent difference

  UMatrix<int> columnMaps;         // n x columns: residue index or -1
  GVector<GVector<char> > sequences;
  GVector<UMatrix<double> > coefficients;  // Chebyshev terms of P(t), 20 x 20 each
  double timeScale = 1;
  int column = 0;
  UMatrix<double> transition;

  explicit Conservation(const UMatrix<int>& maps);

  // Fills coefficients with the built-in set fitted to the Dayhoff model;
  // false when the program carries none.
  bool loadCoefficients();

  GVector<double> calculate(const EvolutionTree* tree);
  GVector<double> calculateEntropy();
  double siteEvolProbabilityRoot(const EvolutionTree* tree, double scale, int column);
  int siteEvolProbability(const EvolutionTree* node, double* length, int* state, NumVector<double>* first,
                          NumVector<double>* second);
  void setTransProb(NumVector<double>* v, int state, double length);
  void setNodeProb(NumVector<double>* v, double length, const NumVector<double>& a, const NumVector<double>& b);
  double transitionProbability(int from, int to, double length) const;
  void transitionProbability(NumVector<double>* v, int to, double length) const;
  void transitionProbability(UMatrix<double>* p, double length) const;

  // The PAM distance of a fraction d of differing residues: 0 below 0,
  // the last table entry from 0.99 on, else interpolated in tPAM.
  static double pamOfDistance(double d);

private:
  // P(t) of the branch lengths met since calculate began: a tree has few
  // lengths, walked once per column.
  std::unordered_map<double, UMatrix<double> > known;
  void setTransition(double length);
};

// The simple score of the column against reference row ref; flag CS_SIMPLE
// scores identity, otherwise the shell's comparison matrix. 1, or 0 when no
// matrix can be had.
int vkSimpleConservation(int column, const S_VAAL* al, int ref, double* result, unsigned long long flags);
// 1 / (1 + H), H the entropy of the column's letters over all rows.
int vkEntropyConservation(int column, const S_VAAL* al, double* result);
// The entropy score of every column into values (al->length of them).
bool vkEntropyConservation(const S_VAAL* al, double* values);
// The trace score of every column (ref is not used); false when no
// distance matrix or tree can be made.
bool vkEvolutionaryTraceConservation(S_VAAL* al, int ref, double* values);
// The evolutionary score of every column (ref is not used); false when no
// distance matrix, tree or substitution model can be had.
bool vkEvolConservation(S_VAAL* al, int ref, double* values);
// A scratch copy of the alignment's distance matrix, computed first (and
// kept by the alignment) when it has none; null after the message.
float** conservationDistances(S_VAAL* al);
// A new tree of the same shape, branch lengths converted to PAM units.
EvolutionTree* evolPAMTreeFromNJTREE(const S_NJTREE* node);
// The letter counts (26 per node, by node index) of the column at node
// and below it.
void calcAAFreq(const ClusterTree* node, const S_VAAL* al, int column, GVector<NumVector<int> >& counts);

// One score per selected residue of the molecule in slot, by the row's
// column map: *count values, the range in *lowest and *highest. 1, or 0
// after a message.
int calcResConservation(S_ML* molecule, int slot, S_VAAL* al, int row, double* values, int* count, double* lowest,
                        double* highest, unsigned long long flags);

#endif
