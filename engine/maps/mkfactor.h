// make factor: structure factors of the current map into a new table of
// the reflections inside a resolution sphere or into the rows of an
// existing table; the index limits of a resolution (maxhkl, maxhklv); the
// real columns the factor commands add to a table (mkNewCol); the space
// group kept equal between a map and defSymGroup.
#ifndef VKB_ENGINE_MAPS_MKFACTOR_H
#define VKB_ENGINE_MAPS_MKFACTOR_H

struct S_VAMP;
struct S_VATB;
struct S_VADBAY;

// The command handler: 1, or 0 after a message.
int vkMkFactor();

// The largest h, k, l a reflection within resolution d can have in the
// cell (lengths in A, angles in radians), into out[3]. 1, or 0 after
// [3041], [3042] or [3043].
int maxhklv(int* out, double a, double b, double c, double alpha, double beta, double gamma, double d);
// The same for the cell of the map's header.
int maxhkl(const S_VAMP* m, int* out, double d);

// The squared reciprocal length of (h, k, l) from the upper-triangular
// matrix t (nine doubles by rows) of the reciprocal cell.
double sfRecipSq(const double* t, int h, int k, int l);
// That matrix for the cell of the map's header: 1, or 0 after the message
// of a flat cell.
int sfRecipMatrix(const S_VAMP* m, double* t);

// The map's space group and defSymGroup made equal: a group in the header
// sets the setting, a header without one (0) takes the setting. Returns
// the group.
int sfSyncGroup(S_VAMP* m);

// Columns of a factor table, named table.suffix: the position of the one
// of that kind (WD_IARRAYCONST, WD_RARRAYCONST), -1 when none; the h, k, l
// integer columns into hkl[3] (0 when one is missing); the rows those n
// columns can serve (the table's rows, never past the shortest array).
int sfColumn(const S_VATB* t, int kind, const char* suffix);
int sfHklColumns(const S_VATB* t, int* hkl);
int sfRows(const S_VATB* t, const int* columns, int n);
// The table's index limits: its header HKL of three, else the largest
// absolute h, k, l over the rows of the columns hkl (none: 0, 0, 0).
void sfTableLimits(const S_VATB* t, const int* hkl, int* max);

// 1 when the packed factors of the limits (group 19: one octant) fit in
// the map's values and those in its block; else 0 after [1212] ([1202]).
int sfBoxFits(const S_VAMP* m, const int* max, int group);

// "[number] only sym.groups 1 and 19 ..." for number 3048, 3057 or 3065;
// returns 0.
int sfGroupRefused(int number);

// The data of a real column of the table: column's own when given, else a
// new column named by format (with one %s, the table's name) of as many
// elements as the table has rows, appended to its columns. Null after a
// message.
double* mkNewCol(S_VATB* t, S_VADBAY* column, const char* format, const char* description);

#endif
