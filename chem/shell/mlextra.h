// A molecule's extra record: what chemistry in the shell keeps with a
// molecule and frees with it. Created by the first operation that needs
// it; a copied molecule starts without one.
#ifndef VKB_CHEM_SHELL_MLEXTRA_H
#define VKB_CHEM_SHELL_MLEXTRA_H

#include "base/values/gvector.h"
#include "base/values/kivstring.h"

struct S_ML_;

struct S_MLEXTRA {
  // Selection names ("a_obj.mol") of the molecules linked to this one in
  // the tether view.
  GVector<KivString> tzview;
};

// The molecule's record, created empty when missing; null when it cannot
// be allocated.
S_MLEXTRA* mlextra(S_ML_* molecule);
// Releases the molecule's record and leaves the pointer null.
void free_mlextra(S_ML_* molecule);

#endif
