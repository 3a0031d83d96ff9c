// The identity count of an alignment, the file-name wildcards of the file
// kinds and the release of the least form of alignment colour blocks.
#include "engine/shell/sequence_services.h"

#include <climits>
#include <cstdlib>

#include "engine/objects/objtree.h"
#include "engine/shell/nametable.h"
#include "engine/shell/scratch.h"
#include "engine/shell/vkvars.h"
#include "engine/shell/vkwords.h"
#include "engine/shell/vocabulary.h"  // cm_ codes of fiexty
#include "engine/util/vkalloc.h"

namespace sequence_services {

// Residue letter at position p of the member, or 0 for a gap or a position
// outside its residues.
char residueAt(const S_VASE* s, int p) {
  return s && s->se && p >= 0 && p < s->length ? s->se[p] : 0;
}

// Whether column c holds one residue letter in every member (any residue
// with a single member).
bool identicalColumn(const S_VAAL* a, int c) {
  char first = 0;
  for (int k = 0; k < a->nseq; k++) {
    char u = a->al[k] ? residueAt(a->se[k], a->al[k][c]) : 0;
    if (!u || (first && u != first)) return false;
    first = u;
  }
  return first != 0;
}

}  // namespace sequence_services


double ID_al(S_VAAL* a) {
  if (!a) return 0;
  int shortest = INT_MAX;
  for (int k = 0; a->se && k < a->nseq; k++)
    if (a->se[k] && a->se[k]->length < shortest) shortest = a->se[k]->length;
  int n = 0;
  if (a->se && a->al)
    for (int c = 0; c < a->length; c++) n += sequence_services::identicalColumn(a, c) ? 1 : 0;
  a->nID = n;
  double percent = shortest > 0 ? n * 100.0 / shortest : 0;
  int type = WD_UNKNOWN;
  if (S_VAII* out = static_cast<S_VAII*>(fnimnaValue("i_out", &type)); out && type == WD_INTEGER) out->value = n;
  type = WD_UNKNOWN;
  if (S_VADB* out = static_cast<S_VADB*>(fnimnaValue("r_2out", &type)); out && type == WD_REAL) {
    out->value = percent;
    out->qualifier = DB_PLAIN;
  }
  return percent;
}

const char* fiexty(int kind, int) {
  switch (kind) {
    case cm_pdb: return "*.pdb|*.ent|*.brk";
    case cm_mmcif: return "*.cif|*.mmcif";
    case cm_mol: return "*.mol|*.sdf|*.sd";
    case cm_mol2: return "*.mol2|*.ml2";
    case cm_project: return "*.vkb";
    case cm_table: return "*.csv|*.tsv|*.tab";
    case cm_macro: return "*.vek";
    case cm_sequence: case cm_alignment: case cm_fasta: return "*.fa|*.fasta|*.seq|*.ali|*.msf";
    case cm_grob: return "*.gro|*.off|*.obj";
    case cm_map: return "*.map|*.ccp4|*.mrc";
    case cm_image: return "*.png|*.jpg|*.jpeg";
    default: return nullptr;
  }
}

void freeAlkrList(S_ALKR* b) {
  while (b) {
    S_ALKR* next = b->next;
    free(b->text1);
    free(b->text2);
    free(b);
    b = next;
  }
}
