// System commands: vkSystem runs one shell command through /bin/sh and waits
// for it; vkUnix is the handler of the unix command. Both ask the page gate
// first: page input starts no process.
#ifndef VKB_ENGINE_UTIL_CHILDPROC_H
#define VKB_ENGINE_UTIL_CHILDPROC_H

// Runs command through "/bin/sh -c" and waits. Returns the wait status as
// waitpid reports it, or -1 when no child could be made or waited for, or
// when the gate refused page input (reported).
int vkSystem(const char* command);

// The unix command: runs the command's text argument and stores the status
// in i_out (-1 when refused or not run). 1 whatever the status, 0 when the
// gate refused page input (reported).
int vkUnix();

#endif
