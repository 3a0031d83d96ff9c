// The entry to secondary-structure prediction: M_out shaped to 4 rows of
// one value per residue, and the predictor's input lists made of the
// sequence alone or of every sequence of the first alignment holding it.
#include <cstring>

#include "engine/objects/commands/alignnum.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/scratch.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/vars/varfree.h"
#include "engine/shell/vars/vkvars.h"
#include "engine/util/vkalloc.h"

namespace predator {

// M_out as 4 x columns, kept when it has that shape already; null when
// memory ran out (the old matrix then stays).
S_VAMT* outMatrix(int columns) {
  if (!sh->vamt || sh->nMatrices < 1) return nullptr;
  S_VAMT* m = &sh->vamt[0];
  if (m->mt && m->rows == 4 && m->cols == columns) return m;
  float** mt = reinterpret_cast<float**>(new_mt(4, columns, sizeof(float)));
  if (!mt || sh->noMemory) return nullptr;
  free_mt(m->mt);
  m->mt = mt;
  m->rows = 4;
  m->cols = columns;
  return m;
}

// The predictor's parallel input lists in scratch space.
struct Lists {
  char** texts;
  S_VASE** sequences;
  char** outs;
  float** rows[4];
  int* lengths;
};

bool take(Lists* L, int n) {
  L->texts = static_cast<char**>(banew0(sizeof(char*) * n));
  L->sequences = static_cast<S_VASE**>(banew0(sizeof(S_VASE*) * n));
  L->outs = static_cast<char**>(banew0(sizeof(char*) * n));
  for (float**& row : L->rows) row = static_cast<float**>(banew0(sizeof(float*) * n));
  L->lengths = static_cast<int*>(banew0(sizeof(int) * n));
  bool ok = L->texts && L->sequences && L->outs && L->lengths;
  for (float** row : L->rows) ok = ok && row;
  return ok;
}

}  // namespace predator

S_VAAL* predatorAlignment(const S_VASE* sequence, int* index) {
  *index = 0;
  for (int a = 0; sequence && sh->vaal && a < sh->nAlignments; a++) {
    S_VAAL* al = &sh->vaal[a];
    for (int k = 0; al->se && k < al->nseq; k++)
      if (al->se[k] == sequence) return *index = k, al;
  }
  return nullptr;
}

int vkPredator(S_VASE* sequence, const char* text, char* out) {
  if (!text) text = "";
  int t = 0;
  S_VAAL* al = predatorAlignment(sequence, &t);
  int L = static_cast<int>(std::strlen(text));
  S_VAMT* m = predator::outMatrix(L);
  if (!m) return 0;
  int n = al ? al->nseq : 1;
  predator::Lists lists;
  if (!predator::take(&lists, n)) return 0;
  // A text without a sequence goes in under an empty name.
  static S_VASE unnamed;
  if (al) {
    for (int i = 0; i < n; i++) {
      S_VASE* se = al->se[i];
      lists.texts[i] = se ? se->se : nullptr;
      lists.sequences[i] = se;
      lists.lengths[i] = se && se->se ? static_cast<int>(std::strlen(se->se)) : 0;
    }
  } else {
    lists.texts[0] = const_cast<char*>(text);
    lists.sequences[0] = sequence ? sequence : &unnamed;
    lists.lengths[0] = L;
  }
  lists.outs[t] = out;
  for (int k = 0; k < 4; k++) lists.rows[k][t] = m->mt[k];
  return PredatorEXT(lists.texts, lists.sequences, lists.outs, lists.rows[0], lists.rows[1], lists.rows[2],
                     lists.rows[3], lists.lengths, n, t, settingOn("l_info") ? 1 : 0);
}
