// Small services kept beside the aligners (see alihelpers.h).
#include "engine/sequence/align/alihelpers.h"

#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vocabulary.h"  // cm_ codes of fiexty
#include "engine/shell/vars/vkvars.h"

// Orders sequence records, turns graphics-window keys into pending shell input and maps file kinds
// to name patterns. The functions stand alone, except that cesele builds on ceseleOrder and adds a
// tie-break by array slot. vkBindKeyExec and fiexty share the shell through sh, and both test it
// for null before use.
int ceseleOrder(const S_VASE* x, const S_VASE* y) {
  if (x->length != y->length) return x->length < y->length ? -1 : 1;
  for (int i = 0; i < x->length; i++) {
    // The casts fix the order on platforms where plain char is unsigned: byte 0x80 counts as -128
    // and sorts before 'A'.
    signed char p = static_cast<signed char>(x->se[i]), q = static_cast<signed char>(y->se[i]);
    if (p != q) return p < q ? -1 : 1;
  }
  return 0;
}

int cesele(const void* a, const void* b) {
  if (int r = ceseleOrder(*static_cast<S_VASE* const*>(a), *static_cast<S_VASE* const*>(b))) return r;
  return a < b ? -1 : a > b ? 1 : 0;
}

void vkBindKeyExec(int ctrl, int alt, int kind, int key) {
  if (!sh || key < 0 || (ctrl && alt)) return;
  const int base = kind == 2 ? 12 : kind == 3 ? 22 : 0;
  const int limit = kind == 2 ? 10 : kind == 3 ? 26 : 12;
  // Without this bound a key would run into the next block: digit 10 would give 10 + 12 = 22, the
  // entry of letter a.
  if (key >= limit) return;
  // Each modifier block holds 12 + 10 + 26 = 48 entries. Ctrl with c (kind 3, key 2) gives 2 + 22
  // + 96 = 120; the highest entry is 143.
  const int entry = key + base + (alt ? 48 : 0) + (ctrl ? 96 : 0);
  const char* text = sh->keyText[entry];
  if (text && text[0]) sh->pendingKey = text;
}

const char* fiexty(int kind, int alternative) {
  switch (kind) {
    case cm_alignment: return ".ali";
    case cm_comp_matrix: return ".cmp";
    case cm_conf: case cm_stack: return ".cnf";
    case cm_csd: return ".dat";
    case cm_database: return ".db";
    case cm_drestraint: return alternative ? ".cnt" : ".cn";
    case cm_factor: return ".hkl";
    case cm_grob: return "(.gro)|(.obj)|(.kmz)|(.3dxml)";
    case cm_iarray: return ".iar";
    case cm_image: return "(.png)|(.jpg)|(.jpeg)";
    case cm_map: return ".map";
    case cm_matrix: return ".mat";
    case cm_mol: return "(.mol)|(.sdf)|(.rdf)";
    case cm_mol2: return ".m*l2";
    case cm_molecule: return ".m3d";
    case cm_movie: return ".mov";
    case cm_object: return ".ob";
    case cm_pdb: return "(.pdb)|(.ent)";
    case cm_profile: return ".prf";
    case cm_rarray: return ".rar";
    case cm_reaction: return "(.rxn)(.rdf)";
    case cm_sarray: return ".sar";
    case cm_segment: return ".seg";
    case cm_sequence: return ".seq";
    case cm_table: return "(.tab)|(.csv)|(.sdf)";
    case cm_trajectory: return ".trj";
    case cm_vrestraint: return alternative ? ".rst" : ".rs";
    case cm_binary: return ".vkb";
    // The literal stands in when there is no shell or it has no empty text, so the result is never
    // null.
    default: return sh && sh->emptyText ? sh->emptyText : "";
  }
}

int dsTxdocOpen(const char*) { return 1; }
