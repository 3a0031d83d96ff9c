// The write command: the verb, closed in this configuration.
#ifndef VKB_ENGINE_PROJECTFILE_WRITECMD_H
#define VKB_ENGINE_PROJECTFILE_WRITECMD_H

// write ...: reports "[2796] not supported in this configuration" and
// returns its result; writes nothing.
int vkWrite();

#endif
