// Small commands of the noun dispatchers: make directory (with parents),
// delete directory, the stacks kept in the objects of a parray, and set
// sstructure on sequences.
#ifndef VKB_ENGINE_SHELL_INTERP_DIRCMDS_H
#define VKB_ENGINE_SHELL_INTERP_DIRCMDS_H

struct S_VAPTAY;

// make directory <s_path>: the directory and its missing parents. Page
// input may create only below the viewer's private directory.
int vkMkDir();
// delete directory <s_path>: an empty directory; page input only below
// the private directory.
int vkDtDir();
// Frees the conformation stacks stored in the objects of a parray of
// molecular objects. 0 for null (quietly) or another item kind.
int vkDeleteObjectStack(S_VAPTAY* objects);
// set sstructure <seq> <s_ss> [<i_from> <i_to>] | <seqArray> <S_ss>.
int vkSetSStructure();

#endif
