// The forms of the function Table, one family per file: the order of the
// forms, text and shell sources (ftable.cpp), values of tabular shape
// (ftablevals.cpp), sequences and alignments (ftableseq.cpp), variables,
// measured atom pairs and conformation stacks (ftablemodel.cpp), prediction
// models (ftablepred.cpp). Each form
// stores its table in the function word and returns 1, or reports and
// returns 0.
#ifndef VKB_ENGINE_FUNCTIONS_OBJECTS_FTABLE_H
#define VKB_ENGINE_FUNCTIONS_OBJECTS_FTABLE_H

struct S_CMWD;
struct S_VAPTAY;
struct S_VAMT;
struct S_VASTAY;
struct S_VATB;
struct S_VASE;
struct S_VAAL;
struct S_VAIIAY;
struct S_VASLVA;
struct S_VASLAT;
class VekTable;
class VectorSet;
struct VekPredModel;
template <class K, class V>
class KivMap;
template <class T>
class GVector;

// The wrong-arguments message of Table with its help text; 0.
int tableWrongArguments();
// The table as the word's value (every row); 0 for a null table after the
// wrong-arguments message.
int tableResult(S_CMWD* w, S_VATB* table);

// Collections, variant arrays, parrays, matrices and column subsets.
int tableOfCollection(S_CMWD* w, const S_VAPTAY* collections);
int tableOfVariants(S_CMWD* w, const S_VAPTAY* variants);
int tableOfParray(S_CMWD* w, const S_VAPTAY* items, const char* name);
int tableOfMatrix(S_CMWD* w, const S_VAMT* m, const S_VASTAY* names);
int tableOfMatrixElements(S_CMWD* w, const S_VAMT* m, const S_VASTAY* rowTags,
                          const S_VASTAY* columnTags, bool index);
int tableOfColumns(S_CMWD* w, S_VATB* source, const S_VASTAY* names);

// Sequences and alignments.
int tableOfComposition(S_CMWD* w, const S_VASE* s);
int tableOfSites(S_CMWD* w, const S_VASE* s);
int tableOfAlignment(S_CMWD* w, const S_VAAL* a, bool numbered);
int tableOfPositions(S_CMWD* w, const S_VAAL* a, const S_VAIIAY* positions, bool labels);

// Variables, measured atom pairs and the conformation stack (variables and
// atoms null without a selection).
int tableOfVariables(S_CMWD* w, const S_VASLVA* variables);
int tableOfPairs(S_CMWD* w, S_VAPTAY* pairs);
int tableOfStack(S_CMWD* w, const S_VASLVA* variables, const S_VASLAT* atoms, bool vectors);

// Prediction models: the per-term report, or with merit the statistics, of
// the first model; the descriptor vectors (with inverse the chain counts)
// of the chemicals by the single model of models, or with null models by
// the standard model of that name.
int tableOfModelReport(S_CMWD* w, const S_VAPTAY* models, bool merit);
int tableOfDescriptors(S_CMWD* w, const S_VAPTAY* models, const char* name, const S_VAPTAY* chemicals,
                       bool inverse);
// The descriptor table: the model's term report, then column ch_i with the
// vector of chemical i; and the chain table: one row per distinct chain in
// the chains' order with its text, len and its count in each chemical
// (ch_1 .. ch_n). Null tables when a store fails.
VekTable descriptorTable(const VekPredModel* model, const VectorSet& vectors, int n);
VekTable chainCountTable(const VekPredModel* model, const GVector<KivMap<GVector<unsigned short>, int> >& maps,
                         int n);

#endif
