// The assertion trap: reports an internal inconsistency on standard error,
// through the engine's error callback and in the crash file "assertioncrash"
// of the product's home directory, with a back-trace; and its two setters.
#ifndef VKB_BASE_IO_DEBUG_ENV_H
#define VKB_BASE_IO_DEBUG_ENV_H

class KivString;

extern "C" {

// The engine's error-message function; null until set.
extern void (*KIV_errorStream)(const void*);
// The product's home directory; empty until set.
extern char KIV_homeDir[1024];

void debug_env_SetErrorStream(void (*stream)(const void*));
// 1 when dir was taken; 0 for null or longer than 900 characters (old value kept).
int debug_env_SetExecHome(const char* dir);

// Reports the formatted message, then abandons the failing operation by
// throwing KivError (code kAssertionErrorCode, message "Assertion failed",
// details the formatted message). It never returns normally, never waits
// and never ends the process.
void TraceAssertionFailed(const char* format, ...) __attribute__((format(printf, 1, 2)));
}

constexpr unsigned short kAssertionErrorCode = 9999;

// The calling functions as "#n: text\n" lines, outermost first down to #0,
// leaving out this function and its caller; null with two frames or fewer.
// The argument has no effect.
KivString backtraceStack(int);

#endif
