// Local alignment with piecewise-linear gap costs: the code-matrix family
// (NW_alseseT and its one- and two-piece members) and the position-matrix
// family (NW_alsesemtT...). Gap costs come from gapFunction scaled by the
// matrix's mean identity score; the result block sits at the scratch free
// position, unreserved: two map pointers, then both maps.
#ifndef VKB_ENGINE_SEQUENCE_ALIGN_HALIGN_H
#define VKB_ENGINE_SEQUENCE_ALIGN_HALIGN_H

typedef float score_t;

// Position weights of the first sequence apply to the code family only
// while sh->alignAccMode is set (the pairwise driver sets and clears it).

// seq1, seq2: residue codes; matrix: 27 rows of 27 scores, first sequence
// by row. On success *result is the block, *nali its column count and
// weightsScore[0] the best local score; 1, or 0 after the message.
int NW_alseseT(const char* seq1, const char* seq2, int len1, int len2, const score_t* const* matrix,
               void** result, int* nali, score_t* weightsScore);
int NW_alseseT2(const char* seq1, const char* seq2, int len1, int len2, const score_t* const* matrix,
                void** result, int* nali, score_t* weightsScore);
int NW_alseseT4(const char* seq1, const char* seq2, int len1, int len2, const score_t* const* matrix,
                void** result, int* nali, score_t* weightsScore);

// pm: len1 rows of len2 scores; score[0] receives the best local score.
int NW_alsesemtT(int len1, int len2, const score_t* const* pm, void** result, int* nali, score_t* score);
int NW_alsesemtT2(int len1, int len2, const score_t* const* pm, void** result, int* nali, score_t* score);
int NW_alsesemtT4(int len1, int len2, const score_t* const* pm, void** result, int* nali, score_t* score);

#endif
