// The structure-factor transform drivers: in place, inside a map
// variable's block, between a map of the whole cell (P1) or of one
// asymmetric region (P212121) and its packed structure factors (complex
// float pairs at the grid pointer, k slowest, then h, then l fastest).
// Analysis is F(h,k,l) = (V/N) sum rho exp(+2 pi i h.x) (2V/N in
// P212121's octant form); synthesis rho = c sum F exp(-2 pi i h.x), c = 1/V
// with the scale flag, else 1.
#ifndef VKB_ENGINE_MAPS_SFTRANSFORMS_H
#define VKB_ENGINE_MAPS_SFTRANSFORMS_H

struct S_VAMP;

// Float offset of the pair of (h, k, l) in the packed P1 array: h from
// -maxh, k from -maxk, l from 0.
inline long long sfIndex001(int h, int k, int l, int maxh, int maxk, int maxl) {
  return 2 * ((static_cast<long long>(k + maxk) * (2 * maxh + 1) + (h + maxh)) * (maxl + 1) + l);
}
// Float offset of the pair of (h, k, l) in the packed P212121 array: h, k,
// l from 0.
inline long long sfIndex019(int h, int k, int l, int maxh, int maxl) {
  return 2 * ((static_cast<long long>(k) * (maxh + 1) + h) * (maxl + 1) + l);
}

// P1: the map from the packed factors (the map's block holds them) and
// the packed factors from the map; index limits beyond the grid are
// clamped ([366]). 1, or 0 after [1214]/[1212], [1215]/[1213] or an
// allocation failure (the map then unchanged).
int factor2map001(S_VAMP* m, int maxh, int maxk, int maxl, unsigned char scale);
int map2factor001(S_VAMP* m, int maxh, int maxk, int maxl);

// P212121: the same between the map of NZ/4 + 1 sections along z and one
// octant of factors (h, k, l >= 0). The block may move.
int factor2map019(S_VAMP* m, int maxh, int maxk, int maxl, unsigned char scale);
int map2factor019(S_VAMP* m, int maxh, int maxk, int maxl);

#endif
