// Pipes: the whole standard output of an outside command as one text.
#ifndef VKB_ENGINE_OBJECTS_PIPES_H
#define VKB_ENGINE_OBJECTS_PIPES_H

// Runs command through the system shell and reads its whole standard output
// into a new heap buffer at *buffer (the previous one is freed), ended by a
// zero byte; *length receives the bytes read plus one. 1, or 0 after an
// error was reported. Refused for page input (pageMayRun).
int rdPipe(const char* command, char** buffer, long long* length, int flags);

#endif
