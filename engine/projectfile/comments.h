// Project comments: per user a list of dated notes (chem/commands/projectnotes.h),
// kept in one record of kind 49 named "comment" in the base library's packed
// binary forms, carried through the shell as the object array "filecomment"
// (item kind 17), added to a project file in place and listed from one.
#ifndef VKB_ENGINE_PROJECTFILE_COMMENTS_H
#define VKB_ENGINE_PROJECTFILE_COMMENTS_H

#include "base/values/kivstring.h"
#include "chem/commands/projectnotes.h"

struct S_VKBNFILE;
struct S_VAPTAY;

// The current date and time in the C library's ctime form.
KivString currentDate();

// Adds a note: a new user at the end; with append off the user's last note
// is replaced; otherwise a note is appended.
void addComment(VekBinComment* block, const KivString& user, const KivString& text, bool append);

// Reads the first kind 49 record into block: 1 also when there is none
// (block unchanged), 0 for a damaged record.
int readBinaryComment(S_VKBNFILE* f, VekBinComment* block);
// Writes block as the comment record (a new entry "comment" when there is
// none, at the directory offset; a record that is not the last is written
// anew after the last record). 1 on success.
int writeBinaryComment(S_VKBNFILE* f, const VekBinComment& block);
// The block of the "filecomment" array, when it holds one; 1 without.
int writeBinaryCommentFromShell(S_VKBNFILE* f, const S_VAPTAY* filecomment);
// Reads the comment record and makes "filecomment" hold it.
int readBinaryCommentIntoShell(S_VKBNFILE* f);

// write comment=<text> [append] <file> and list binary comment <file>.
int vkWriteBinaryComment(const char* text);
int vkListBinaryComment();

// The item operations of parray kind 17 (installed at load).
bool installCommentItems();

#endif
