// The file commands of the keyword "system": delete system and rename
// system remove and rename files named by their string arguments. Page
// input reaches only the files the page gate lets it write.
#ifndef VKB_ENGINE_SHELL_INTERP_SYSFILES_H
#define VKB_ENGINE_SHELL_INTERP_SYSFILES_H

// delete system: removes every file named by a string argument. 1, or 0
// when the page gate refused a name (then nothing is removed).
int vkDeleteSystem();
// rename system s_from s_to: an existing s_to is removed first. 1, or 0
// after the message.
int vkRenameSystem();

#endif
