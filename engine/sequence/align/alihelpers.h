// Small services kept beside the aligners: the ordering of sequence
// records used by the nucleotide assembly and the grouping command, the
// executor of the graphics window's key bindings, the file-name pattern of
// a file kind for the completion of file names, and the text-document
// display, which this system does not have.
#ifndef VKB_ENGINE_SEQUENCE_ALIGN_ALIHELPERS_H
#define VKB_ENGINE_SEQUENCE_ALIGN_ALIHELPERS_H

struct S_VASE;

// The order of two sequence records: shorter first, then the residue
// bytes as signed chars; 0 for equal texts. A strict weak order, so it is
// the one to give std::stable_sort (ceseleOrder(x, y) < 0), which keeps
// equal texts in their order.
int ceseleOrder(const S_VASE* a, const S_VASE* b);
// qsort order of S_VASE* elements: ceseleOrder, equal texts by their place
// in the array (the earlier first). Element addresses only mean a place
// in the array while the elements stay where they are, so a sort that
// moves elements through buffers must use ceseleOrder.
int cesele(const void* a, const void* b);

// The command bound to a key of the graphics window becomes the shell's
// pending input (sh->pendingKey). kind 1 function key (key 0 for F1 to 11
// for F12), 2 digit (0 to 9), 3 letter (0 for a to 25 for z); other kinds
// count as 1. The entry is key + 12 (digits) or 22 (letters) + 48 with alt
// + 96 with ctrl. The table has no block for Ctrl and Alt together: such a
// key, an unbound one and a key outside its block do nothing.
void vkBindKeyExec(int ctrl, int alt, int kind, int key);

// The file-name pattern of a file kind given as a keyword code (cm_pdb:
// "(.pdb)|(.ent)"), for the completion of file names; alternative chooses
// the other form of drestraint and vrestraint. Kinds without a pattern
// give the shell's empty text.
const char* fiexty(int kind, int alternative);

// Opens a text document for display (the web command, the HTML reader and
// the image writer hand it an address or a file name). There is no
// document display: it does nothing and reports success, 1.
int dsTxdocOpen(const char* document);

#endif
