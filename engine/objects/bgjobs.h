// Background jobs (make background) and aliases.
#ifndef VKB_ENGINE_OBJECTS_BGJOBS_H
#define VKB_ENGINE_OBJECTS_BGJOBS_H

// make background s_commands [command=] [info=] [name=]: 1 when the job
// was started, 0 after an error.
int vkMkJobBg();

#endif
