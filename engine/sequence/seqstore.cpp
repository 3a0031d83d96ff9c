// The shell's store of sequence variables: counting the slots that hold a
// sequence.
#include "engine/sequence/seqstore.h"

#include "engine/shell/vkshell.h"
#include "engine/shell/vkvars.h"

int n_vase() {
  int n = 0;
  for (int i = 0; sh->vase && i < sh->nSequences; i++)
    if (sh->vase[i].name[0]) n++;
  return n;
}
