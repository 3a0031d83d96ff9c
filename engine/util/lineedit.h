// The terminal line editor: keys applied to the edit line sh->wkinst with
// history recall, a kill buffer, block indentation and Tab completion; the
// raw-mode reader rdedll; the prompt; the delete confirmation; and the small
// terminal output helpers of the editor, the completion and the pager.
#ifndef VKB_ENGINE_UTIL_LINEEDIT_H
#define VKB_ENGINE_UTIL_LINEEDIT_H

// A key marked with this bit is typed quietly: nothing is echoed and a
// failed completion does not ring the bell.
enum { EDLL_QUIET = 0x100 };

// Modes of rdedll: 0 one key (0 when none), 1 one key or 'y' when the
// next question is answered yes automatically, 2 one line, 3 one line of
// quiet keys.
enum { RDEDLL_KEY = 0, RDEDLL_ANSWER = 1, RDEDLL_LINE = 2, RDEDLL_QUIET_LINE = 3 };

// Flags of vekPrompt: return the text instead of printing it; in a static
// buffer instead of a new heap copy.
enum : unsigned long long { PROMPT_TEXT = 0x40000, PROMPT_STATIC = 0x100000000ULL };

// Applies one key to the edit line and echoes the change.
void edll(int key);
// Reads from the terminal descriptor in raw mode (modes above). Lines:
// 1 when something was typed, 0 for an empty line, Ctrl-C or the end of
// input. The terminal's modes are restored on every return.
int rdedll(int mode);
// Whether the last line read from the terminal ended with Ctrl-C, whose
// notice offers q to quit.
bool quitOffered();
// Types the text into the editor key by key; 0.
int wredll(const char* text);
int wredll_once(const char* text, int quiet);

// The prompt template s_vekPrompt expanded ("%o" object, "%#" counter,
// "%T" time of day, "%t" time since start, "%e" energy terms, "%%");
// printed (null result) or returned by the flags. Cut at 1024 characters
// with "..".
char* vekPrompt(unsigned long long flags);

// Asks "  Delete %s ? [n/y/Quit/All] n": 'Y', 'A', 'Q' or 0. Off the
// keyboard or with l_confirm off the answer is 'Y'; an 'A' is remembered
// until *reset is passed set (it is then cleared).
int dtConfirm(const char* name, unsigned char* reset);

// True when the bottom command source is the standard input and that is
// a terminal (not in the plug-in): commands are then typed.
bool terminalInput();

// Terminal output on the shell's output stream.
void vkputc(int c);
void fw(int c);
void vkputs(const char* text);
void vkcr();
void newln();
void bc(int n);
void putdtse(const char* text, int n);
void putdtse_(const char* text, int n);
void putdts(const char* text, int n);
void putdts_(const char* text, int n);
void vkflush();
void termflush();
// Clears the terminal screen with its escape sequence.
int clearscreen();
// The terminal size into sh->termColumns/termLines (80 x 24 when unknown);
// the columns.
int fnwwsz();
// User CPU time of the process in seconds minus start.
double vk_time(double start);

#endif
