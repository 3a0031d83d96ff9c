// The table row of copyVar: a table copied with the rows of the current
// row subset only.
#ifndef VKB_ENGINE_SHELL_VARS_COPYTABLE_H
#define VKB_ENGINE_SHELL_VARS_COPYTABLE_H

struct S_VATB;

// Copies source into the table target, whose tb, tbty and ms the caller
// has released: member variables named after the target (made, or reused
// by name with their old content released), the rows whose mask word has
// bit (sh->tableRowBit mod 32), every mask word 1. A square header matrix with a row per table row
// keeps the selected rows and columns, any other the selected rows. mode:
// copyVar's (COPY_MACRO_ARGUMENT makes the member names unique). 1, or 0
// after the message; a half-made target table is deleted.
int copyTableVar(S_VATB* target, const S_VATB* source, int mode);

#endif
