// What the base library calls in the engine above it: the normal output
// channel, the progress line and the switch for informational messages.
// The engine defines them; base carries weak stand-ins (kivengine.cpp) so
// that programs of the base library alone still link.
#ifndef VKB_BASE_IO_KIVENGINE_H
#define VKB_BASE_IO_KIVENGINE_H

// Prints a formatted message on the engine's normal output; 1 when the
// user stopped the output (pager) or the write failed, else 0.
int wrou(const char* format, ...) __attribute__((format(printf, 1, 2)));

// The progress line: a text of two or more characters starts a line, "."
// draws up to step n, n = -1 ends it. Non-zero when the user asked to
// interrupt the running command.
int rdots(const char* text, int n);

// True while the shell's " Info> " messages are switched on.
bool kivInfoMessagesOn();

// The engine's home directory, without a trailing separator.
const char* kivHomeDirectory();

#endif
