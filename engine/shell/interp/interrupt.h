// Process-level hooks of the engine: the user interrupt and its unwinding
// of flow levels, the crash exit, the exit hook, the empty GUI hooks, the
// version numbers and texts, and the owner of the energy interaction lists.
#ifndef VKB_ENGINE_SHELL_INTERP_INTERRUPT_H
#define VKB_ENGINE_SHELL_INTERP_INTERRUPT_H

// The command loop's handling of a pending interrupt request: prints the
// interrupt notice, unwinds the flow levels by the preference
// interruptAction and clears the request.
void vkInterrupt();

// Interrupt entry (graphics key handler or SIGQUIT). Safe in a signal
// handler: it only sets interruptRequest and userInterrupt and installs
// itself again for SIGQUIT.
void vk_pc_interrupt(int signal);

// The signal of the last interrupt entry (0 for the graphics key), so that
// the line editor can tell a Ctrl-C that reached the process as SIGINT
// while the terminal was not yet raw from the quit signal.
int lastInterruptSignal();

// The console's interrupt keys: the quit signal (Ctrl-backslash) always, and at an
// interactive terminal also Ctrl-C's SIGINT, interrupt the running command
// instead of ending the process. A script run from a file or a pipe still
// ends on SIGINT.
void installConsoleInterrupts(bool interactive);

// Reports a fatal error with the current line and the crash file name,
// marks the session log closed and calls the exit hook.
void vkCrashExit(const char* reason);

// The exit hook: the engine never ends its host process, so it returns.
void vkExitVEK(int code);

// GUI hooks; empty in this system.
void killGui();
void notifyGui();
void Pentium();

// Stores the major and minor version through the non-null pointers;
// returns major * 256 + minor.
int getVekVersionMajor(int* major, int* minor);

// Builds VEKversion and sfwna, and names the program file and its date.
void fillInVEKversion();

extern char VEKversion[1025];
extern char VEKfilename[1025];
extern char VEKfiledate[64];
extern char sfwna[21];
extern unsigned char vxNo_seslog;  // no further session log is written

// For an object: whether the interaction lists belong to it (the shell's
// mksfliob). For null: clears the owner and returns true.
bool isInteractionLists(const void* object);
// Clears the owner of the interaction lists; returns 1.
int dtInteractionLists();

#endif
