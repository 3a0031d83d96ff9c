// Services of the shell's environment: the processors of the machine.
#ifndef VKB_ENGINE_SHELL_ENVIRON_H
#define VKB_ENGINE_SHELL_ENVIRON_H

// Processors online; 1 when the system cannot tell.
long nofCPU();

#endif
