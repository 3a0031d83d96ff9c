// The file-name wildcards of the file kinds.
#include "engine/shell/sequence_services.h"

#include "engine/shell/vocabulary.h"  // cm_ codes of fiexty

// Maps a keyword code to a constant list of file patterns separated by '|'. The second argument is
// ignored, sequence, alignment and fasta share one list, and other kinds yield null, which callers
// must test for.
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
