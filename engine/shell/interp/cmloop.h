// The command loop: reads command lines from the command-input stack, lexes,
// evaluates, runs flow control and the command switch, records history and
// cleans up after each command; plus the input-buffer counters and the
// terminal-window character ring.
#ifndef VKB_ENGINE_SHELL_INTERP_CMLOOP_H
#define VKB_ENGINE_SHELL_INTERP_CMLOOP_H

// Flag bits of vkEnterLoop.
enum : unsigned long long {
  LOOP_QUIET = 1ULL << 18,        // l_info and l_warn off while the loop runs
  LOOP_OWN_HISTORY = 1ULL << 30,  // record into a fresh history list
  LOOP_MACRO = 1ULL << 45         // end when levelDepth drops below entry
};

// Runs the read-evaluate-execute loop until the input runs dry, a quit or
// interrupt is seen, or (LOOP_MACRO) the entry level is left. The outermost
// run is one call of page input under the page budgets: once its time is
// up no further line runs and its page inputs are closed. Returns 1, or
// 0 only when the loop's word pool could not be allocated.
int vkEnterLoop(unsigned long long flags);
// Whether the loop that ended last stopped for an interrupt; its input may
// then go on in a new loop.
bool loopInterrupted();

struct S_HISTORY;
// Frees a history list from first on, with the texts and token caches.
void freeHistoryList(S_HISTORY* first);

// Pushes a copy of the start-up macro text (VekEnv::cool) as a command input
// and runs the command loop; returns the loop's result.
int embeddedStartup();

// Number of lines in the shell's input buffer.
long blines();

// Bytes of the input buffer from position to its end when position lies
// inside the buffer, else 0.
long fileLength(const char* position);

// Stores c in the terminal-window ring; 0 without storing when it is full.
int writeTty(int c);

// True while the terminal-window ring holds characters not yet read.
bool hasTtyData();

#endif
