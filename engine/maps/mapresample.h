// Resampling a map onto the grid of another: the interpolating resampler
// (mkGridGrid) and the smoothing one that overlaps a carbon probe with the
// source (mkGridGridOld). make map potential with a map argument calls
// them for the target map it has made.
#ifndef VKB_ENGINE_MAPS_MAPRESAMPLE_H
#define VKB_ENGINE_MAPS_MAPRESAMPLE_H

struct S_VAMP;

// The option flag of static: the map's own space group is not used
// (mkGridGrid takes defSymGroup; mkGridGridOld the identity's first image).
enum { RESAMPLE_STATIC = 1 };

// Fills the target's current layer from the source by trilinear
// interpolation, averaged over the operators whose image lands inside the
// source submap; [3099] counts the points none reached. 1, or 0 after
// [3037], "Symmetry not found", [3039] or [3040].
int mkGridGrid(S_VAMP* target, S_VAMP* source, int options);
// Fills the target's current layer with the overlap of a carbon density
// (B 20) at each target point with the source. An interruption keeps the
// sections done and is a success. 1, or 0 after the messages of
// mkGridGrid.
int mkGridGridOld(S_VAMP* target, S_VAMP* source, int options);

#endif
