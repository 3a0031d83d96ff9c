// The built-in function dispatcher: vkfusw evaluates the call of the shell's
// current function word by its code and leaves the value in the word.
#ifndef VKB_ENGINE_FUNCTIONS_OBJECTS_FUSW_H
#define VKB_ENGINE_FUNCTIONS_OBJECTS_FUSW_H

struct S_CMWD;

// Evaluates sh->functionWord: 1 after the value has been stored in it, 0
// after a message.
int vkfusw();

// Reports "[1754] wrong arguments in function %s. %s" for the word's
// function with the help text (null: empty); returns 0.
int fnWrongArguments(const char* name, const char* help);

#endif
