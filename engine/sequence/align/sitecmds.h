// The site commands: show site lists the sites of sequence variables and
// molecules as feature-table lines, delete site removes sites by text,
// pattern, number or residue selection, color site colours numbered sites
// of a molecule.
#ifndef VKB_ENGINE_SEQUENCE_ALIGN_SITECMDS_H
#define VKB_ENGINE_SEQUENCE_ALIGN_SITECMDS_H

struct S_VASE;

// show site: the named sequences' sites, or those of every sequence, or
// the sites of the selected molecules (the current object's without a
// selection). 1, or 0 after the error.
int shSite();

// delete site with the current command's arguments; 1, or 0 after the
// error and the usage text.
int vkDtSite();
// One run of the deletion. numbers (null: none given; n of them) are site
// ordinals from 1, pattern a wildcard pattern for descriptions, text an FT
// line or a plain text, slot an atom-selection slot or -1, sequence the
// target without a selection. *shown is set when a removed record was
// displayed; *count gets the sites (the records with a pattern) removed.
// 1, or 0 after the error.
int dtSite(const int* numbers, int n, const char* pattern, const char* text, int slot, S_VASE* sequence,
           int* shown, int* count);

// color site ... index=: the n numbered sites of the first selected
// molecule get the command's first colour. 1, or 0 after the error.
int vkColorSites(int n, const int* numbers);

#endif
