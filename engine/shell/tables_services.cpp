// Least forms of what the table record needs of later subsystems: the
// substructure test. Each goes when its owner lands. The index header
// release is the real one.
#include "engine/shell/tables_services.h"

#include <cstdlib>

#include "engine/shell/indexheader.h"
#include "engine/shell/interp_pending.h"  // notSupported

// ---- indexed files and indexed databases

void freeIndexHeader(S_IXHD* header) {
  if (!header) return;
  if (header->fileNames) {
    for (int i = 0; i < header->nFiles; i++) std::free(header->fileNames[i]);
    std::free(header->fileNames);
  }
  std::free(header);
}

// ---- chemistry in the shell

int chemical_match(const void*, const void*, int) { return notSupported() - 1; }
