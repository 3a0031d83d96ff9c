// The secondary-structure segments of a molecule: runs of helix, strand
// and coil from the residues' codes, helices with fitted axes, kept as
// the molecule's segment array (S_VE).
#ifndef VKB_ENGINE_OBJECTS_COMMANDS_GEOMSEGMENTS_H
#define VKB_ENGINE_OBJECTS_COMMANDS_GEOMSEGMENTS_H

struct S_ML_;

// Rebuilds ml->segments. 1; 0 (no array) for a molecule of one residue,
// after "[2004]" when a helix axis has no direction, or after an
// allocation failure.
int dsspSegment(S_ML_* molecule);

#endif
