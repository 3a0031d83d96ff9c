// The load, store and make commands' stack forms: load conf, load stack,
// store conf, store stack and make stack. Their other forms belong to
// subsystems not built yet and report that.
#ifndef VKB_ENGINE_SHELL_STACKCMDS_H
#define VKB_ENGINE_SHELL_STACKCMDS_H

int vkLoad();
int vkStore();
int vkMake();

#endif
