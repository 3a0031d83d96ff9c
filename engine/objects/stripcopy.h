// The strip and copy commands.
#ifndef VKB_ENGINE_OBJECTS_STRIPCOPY_H
#define VKB_ENGINE_OBJECTS_STRIPCOPY_H

// strip [os_]: internal-coordinate records dropped
int vkStrip();
// copy os_|... [s_name] [delete]
int vkCopy();

#endif
