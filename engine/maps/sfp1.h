// The data movement of the P1 structure-factor transforms (drivers in
// engine/maps/sftransforms.h): the packed factors spread into the
// synthesis work layout and gathered back after the analysis, the rows
// put in and out of transform order, z-lines widened for the real
// transform, scaling, and the grid limits the drivers accept.
#ifndef VKB_ENGINE_MAPS_SFP1_H
#define VKB_ENGINE_MAPS_SFP1_H

struct S_VAMP;

// Clamps the index limits to 0 .. (N - 1)/2 of the map's grid counts NX,
// NY, NZ with " Warning> [366] MaxHKL corrected ..." (whatever l_warn says,
// as make factor reports it); 1 when they were changed. The drivers and
// the factor commands share it.
int sfLimits001(const S_VAMP* m, int* maxh, int* maxk, int* maxl);

// Makes F(-h,-k,0) = conj F(h,k,0) in a packed array by averaging each pair.
void friedel001(float* f, int maxh, int maxk, int maxl);

// Packed factors at data (same block) into the work layout of ny planes of
// nx rows of 2 * nzh floats: k in transform order, rows h + maxh, the rest
// cleared, the l = 0 values symmetrised.
void inf001(float* data, int nzh, int nx, int ny, int maxl, int maxk, int maxh);
// Rows h + maxh of every plane to rows h mod nx (l <= maxl), the rows that
// hold no listed h cleared; rows are 2 * nzh floats apart. scratch holds
// (2 maxh + 1) (maxl + 1) complex values.
void re3001(float* data, int nzh, int nx, int ny, int maxl, int maxh, float* scratch);
// Rows h mod nx of every plane to rows h + maxh (l <= maxl); rows are
// 2 * nzh1 floats apart.
void re2001(float* data, int nzh1, int nx, int ny, int maxl, int maxh, float* scratch);
// Scales by g (the imaginary parts by -g), packs the planes k = -maxk ..
// maxk of the work layout (rows 2 * nzh1 floats apart) at the start of
// data and symmetrises the l = 0 values.
void ouf001(float* data, int nzh1, int nx, int ny, int maxl, float g, int maxk, int maxh);
// Widens every z-line of nz values to nz + 2 floats (the two new zero).
void ind001(float* data, int nx, int ny, int nz);
// out[i] = in[i] * factor for i from n - 1 down to 0.
void pri001(const float* in, float* out, long long n, float factor);

#endif
