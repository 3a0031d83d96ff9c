// Progress lines of long operations: rdots (on the message stream, only
// while l_info is on, telling the caller about an interrupt request) and
// cdots (through wrou, counting down a step total), both 65 columns wide.
#ifndef VKB_ENGINE_UTIL_RDOTS_H
#define VKB_ENGINE_UTIL_RDOTS_H

// Set by every rdots step; the GUI wait flags of the shell start cleared.
extern int vxWaitForGUI;

// A text of two or more characters is a title scaled so that n steps fill
// the line (n = -2: no marks, 50 steps); a shorter text draws marks up to
// step n (its first character, then full stops); n = -1 ends the line
// with text. Returns 1 when the user asked to interrupt or quit, or a page
// call ran out of time (engine/shell/interp/pagebudget.h), else 0.
int rdots(const char* text, int n);
// Writes text through wrou, flushes and clears the interrupt flag.
void done(const char* text);
// A title starts a line of n steps ("[" first: a bracket of marks); a
// shorter text is one step, its first character (other than ".") the next
// mark. Callers end the line with done.
void cdots(const char* text, int n);

#endif
