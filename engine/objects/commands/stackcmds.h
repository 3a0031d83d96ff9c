// The load, store and make commands' stack forms: load conf, load stack,
// store conf, store stack, make stack and make function stack. Their other
// forms belong to subsystems not built yet and report that.
#ifndef VKB_ENGINE_OBJECTS_COMMANDS_STACKCMDS_H
#define VKB_ENGINE_OBJECTS_COMMANDS_STACKCMDS_H

int vkLoad();
int vkStore();
// The stack row of the make command (its keyword already taken): stack
// conformations from an object's alternative locations, their count in i_out.
int makeStack();
// The function row of the make command (its keyword already taken):
// make function stack vs1 vs2, a dependence type of the vs1 variables on
// the vs2 variable from the shell's conformation stack.
int makeFunctionStack();

#endif
