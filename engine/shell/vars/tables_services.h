// What the table record uses of subsystems that are not built yet, each in
// its least form, grouped by the owner that replaces it (none is left); the
// date helpers of environ.h come with it.
#ifndef VKB_ENGINE_SHELL_VARS_TABLES_SERVICES_H
#define VKB_ENGINE_SHELL_VARS_TABLES_SERVICES_H

#include "engine/shell/interp/environ.h"  // date_compare, date_to_int, date_add, date_diff

#endif
