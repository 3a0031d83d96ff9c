// Shared helpers of commands and built-in functions: counts of the user's
// variables of a kind, a table variable assembled from column arrays,
// appending to s_out, and the checks of symmetric and distance matrices.
#ifndef VKB_ENGINE_SHELL_INTERP_VARCOUNTS_H
#define VKB_ENGINE_SHELL_INTERP_VARCOUNTS_H

struct S_VAMT;
struct S_VATB;

// User variables of the kind named by the keyword code whose flags share a
// bit with mask (any when 0) and none with excluded (when not 0): the
// alignment, grob, iarray, map, matrix, profile, rarray, sarray, sequence
// (named ones) and table kinds; 0 for other keywords.
int n_slshva(int keyword, unsigned int mask, unsigned int excluded);
// model and collection parrays, html strings, tables with a chemical
// column (mol) and user tables (table); 0 for other keywords.
int n_shva(int keyword);
// Creates (or reuses) table name from its column arrays name.<description>
// with rows rows, each selected. Flags: bit 52 makes it a system table,
// KF_mute mutes it and its columns. The table goes to *place when given,
// its name to s_out. 1, or 0 after an error.
int mkSortTable(int rows, int columns, const char* const* descriptions, const char* name, S_VATB** place,
                unsigned long long flags);
// Appends text to s_out; null empties it. 1, or 0 after the allocation
// message.
int append2sout(const char* text);

// Matrix checks over row pointers of floats, compared exactly: 1 for a
// square symmetric matrix of at least 2 x 2, else 0 after "[2754]
// non-square matrix", "[2755] matrix size too small" or "[2756] ...".
int issymt(const float* const* m, int rows, int columns);
// 1 for a distance matrix (square, at least 3 x 3, zero diagonal,
// symmetric), else 0 after [2750], [2751], [2752] or [2753].
int isdimt(const float* const* m, int rows, int columns);
// 1 when the matrix variable is square and symmetric; 0 (quietly) else.
int isSymmetricalMatrix(const S_VAMT* matrix);

#endif
