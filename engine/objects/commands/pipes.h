// Pipes: the whole standard output of an outside command as one text.
#ifndef VKB_ENGINE_OBJECTS_COMMANDS_PIPES_H
#define VKB_ENGINE_OBJECTS_COMMANDS_PIPES_H

// Runs command (leading blanks skipped) through /bin/sh as an entry of the
// shell's open-pipe table and reads its whole standard output into a new
// heap text at *buffer (the previous one is freed), ended by a zero byte;
// *length (when not null) receives the bytes read plus one. 1, or 0 after
// the message with *buffer untouched: "[940]" when the command cannot be
// started, "[941]" with 9 pipes open, "[942]"/"[943]" after a read error.
// Refused for page input (pageMayRun).
int rdPipe(const char* command, char** buffer, long long* length, int flags);

#endif
