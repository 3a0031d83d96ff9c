// The class keywords of the list, keep and delete commands: which classes
// of shell names a command names, with the default set when it names none.
#ifndef VKB_ENGINE_SHELL_CLASSMASK_H
#define VKB_ENGINE_SHELL_CLASSMASK_H

// Set by fuClassMask when the command carried `full`: listings also show
// the columns of tables.
extern int vxfull;

// Takes `all` and `full` from the current command, then every other
// keyword, recording each in sh->keywordGiven. Without such a keyword, or
// with `svariable`, the default classes are marked (with `all` also
// function, command and alias). *given: a keyword other than all and full
// was there; *all: `all` was there. Returns 1.
int fuClassMask(unsigned char* given, unsigned char* all);

#endif
