// PDB entry files: an entry named by its four-character code (1abc) or its
// archive name (pdb1abc) looked up in the PDB directories of the settings,
// in the layout pdbDirStyle names.
#ifndef VKB_ENGINE_FUNCTIONS_TEXT_PDBENTRY_H
#define VKB_ENGINE_FUNCTIONS_TEXT_PDBENTRY_H

#include "engine/shell/interp/filenames.h"

// Loads the entry whose code or archive name is the base name of fina
// (filled by finadiv) into the input buffer (flags go to dual_open; callers
// pass UOPEN_BUFFER). The buffer, or null; nothing is reported here.
char* vkopen_pdb(unsigned long long flags, S_FINA* fina);

#endif
