// The read command: the kinds of data it reads and the reader each goes to.
#ifndef VKB_ENGINE_IO_READ_VKREAD_H
#define VKB_ENGINE_IO_READ_VKREAD_H

// Handler of the verb read, over the current command's words: 1 when the
// chosen reader succeeded, 0 after an error. l_info is as it was afterwards.
int vkRead();

#endif
