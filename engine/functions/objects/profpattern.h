// The profile of a sequence pattern in the engine's wildcard syntax.
#ifndef VKB_ENGINE_FUNCTIONS_OBJECTS_PROFPATTERN_H
#define VKB_ENGINE_FUNCTIONS_OBJECTS_PROFPATTERN_H

struct S_VAPF;

// A scratch profile of one position per pattern position: an upper-case
// letter frequency 1, "[..]" 1 spread over the letters listed, "[!..]"
// over those not listed, "?" an empty position, "\{k\}" (or "\{k,m\}")
// the position before k times in all, "*" nothing; a leading "^" and a
// final "$" are allowed. *out gets the profile once made. 1, or 0 after
// "[1372] Profile(s_ pattern): wrong pattern" (also for patterns without
// a fixed length or longer than 1,000,000 positions).
int mkProfilePattern(const char* pattern, S_VAPF** out);

#endif
