// The shell commands that print values: print (values, progress bars, the
// picture) and the printf family (printf, printf error, sprintf, fprintf).
#ifndef VKB_ENGINE_UTIL_PRINT_H
#define VKB_ENGINE_UTIL_PRINT_H

// print: writes the current command's arguments; 1, or 0 after wrer.
int vkPrint();

// printf family; `kind` is the command code: cm_printf, cm_error (printf
// error, the keyword already taken by the command switch), cm_sprintf or
// cm_fprintf. 1, or 0 after a reported error.
int vkPrintf(int kind);

// print image: the picture as EPS with the size of the option window=.
int vkPrintImage();

#endif
