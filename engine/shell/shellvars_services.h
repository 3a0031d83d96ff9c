// What the interpreter needs of the shell variables and expressions until
// that subsystem is built: the table of admitted binary operators that
// start-up fills.
#ifndef VKB_ENGINE_SHELL_SHELLVARS_SERVICES_H
#define VKB_ENGINE_SHELL_SHELLVARS_SERVICES_H

// Word types of the operator table's rows and columns.
enum { BIOP_TYPES = 46 };

// Clears the current shell's operator table and admits the operator codes
// for each pair of constant word types; with l_bug on reports the number of
// admitted combinations. Returns 1.
int itbiop();

#endif
