// Tanimoto similarities or distances between two sets of fixed-width bit
// keys held in integer arrays, plain, asymmetric or with bit weights.
#ifndef VKB_ENGINE_FUNCTIONS_TEXT_TANIMOTO_H
#define VKB_ENGINE_FUNCTIONS_TEXT_TANIMOTO_H

// Keys of ceil(nBits / 32) integers each, bit b in integer b / 32 at bit
// b % 32. rows[a][b] receives the similarity of key a of keys1 (n1
// integers) and key b of keys2 (n2 integers): common / (wa + wb - common),
// or with asymmetric common / wb (0 when wb is 0); 1 for two empty keys.
// With weights (one per bit) the counts are sums of the weights of the set
// bits, through the table (256 x 4K doubles, K the integers per key) whose
// entries are truncated toward zero. distance turns every value v into
// 1 - v. nBits must be positive. 1, or 0 after "[1457]", "[1458]" or
// "[1459]".
int Tanimoto(const int* keys1, const int* keys2, const double* weights, int n1, int n2, int nBits, float** rows,
             double* table, int asymmetric, int distance);

#endif
