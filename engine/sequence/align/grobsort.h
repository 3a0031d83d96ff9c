// Comparison and search helpers of the compression and splitting of
// graphics objects, over arrays the caller fills before a sort and the
// helpers read during it.
#ifndef VKB_ENGINE_SEQUENCE_ALIGN_GROBSORT_H
#define VKB_ENGINE_SEQUENCE_ALIGN_GROBSORT_H

struct S_VAGROB;

// The graphics object worked on; trsort12 reads its triangle corners.
extern S_VAGROB* pcugrob;
// One sort key per triangle, read by trsortpl and fnsotr.
extern float* pltr;
// One class size per point, read by ceclass.
extern int* buf1;

// qsort orders. trsort12: int positions in pcugrob's corner list,
// ascending by the vertex number there. trsortpl: int triangle numbers,
// ascending by pltr (equal or unordered values tie). ceclass: int point
// numbers, descending by buf1, equal sizes by ascending point number.
int trsort12(const void* a, const void* b);
int trsortpl(const void* a, const void* b);
int ceclass(const void* a, const void* b);

// The position of triangle t in list, count triangle numbers sorted
// ascending by pltr. When t is not there it reports "[1062]" with the
// search state and the list's values, and returns 0 (also for an empty
// list, without a report).
int fnsotr(const int* list, int count, int t);

#endif
