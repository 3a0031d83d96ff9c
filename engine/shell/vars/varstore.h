// Creation of shell variables: a new record in the store of its kind
// (nwshva) or reuse of an existing record of the same name and kind (mkshva).
#ifndef VKB_ENGINE_SHELL_VARS_VARSTORE_H
#define VKB_ENGINE_SHELL_VARS_VARSTORE_H

// Makes a new variable `name` of the variable kind code `type` (E_VKWDTY);
// sets *index to the new record's index and returns 1, or 0 after wrer.
int nwshva(const char* name, int type, int* index);

// Makes the variable or reuses the one of the same name and kind; returns 1
// (or the result of freeing the old content) with *index, 0 after wrer.
int mkshva(const char* name, int type, int* index);

// The tab order for a new string, alignment or table variable: one more
// than the largest among the user records of that kind (strings only with
// the HTML bit), 1 when there is none and for every other kind.
int getNextTaborder(int type);

#endif
