// What the table record uses of subsystems that are not built yet, each in
// its least form, grouped by the owner that replaces it; the date helpers of
// environ.h come with it.
#ifndef VKB_ENGINE_SHELL_VARS_TABLES_SERVICES_H
#define VKB_ENGINE_SHELL_VARS_TABLES_SERVICES_H

// ---- chemistry in the shell
// Whether chemical a contains chemical b (flag 1: as a substructure): 1 or
// 0, or -1 after a message. The substructure search is not built: it
// reports "[2796] not supported in this configuration" and answers -1.
int chemical_match(const void* a, const void* b, int flags);

#include "engine/shell/interp/environ.h"  // date_compare, date_to_int, date_add, date_diff

#endif
