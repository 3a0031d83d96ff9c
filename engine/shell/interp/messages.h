// The engine's message writers: normal output with the pager (wrou), errors
// (wrer and its variants), warnings (wrwarn), the closing message of the
// input buffer (bclose) and the text and yes/no prompts.
#ifndef VKB_ENGINE_SHELL_INTERP_MESSAGES_H
#define VKB_ENGINE_SHELL_INTERP_MESSAGES_H

#include <cstdarg>  // for va_list

// Capacity of each of the last error, warning and information texts.
enum { VK_MESSAGE_TEXT = 4048 };
// Messages 0 to VK_ISSUED_MESSAGES - 1 are remembered in the issued set.
enum { VK_ISSUED_MESSAGES = 8192 };
// wrer_v modes: 0 composes with s_errorFormat, counts and rings the bell;
// plain writes the format as it stands.
enum { WRER_FORMATTED = 0, WRER_PLAIN = 1 };

// Normal output, paged on a terminal when the command asked for it. The
// format "INIT_WROU" (exactly) flushes and ends paging. Returns 1 when the
// user quit the pager with "q" during this call or the write failed, else 0.
int wrou(const char* format, ...) __attribute__((format(printf, 1, 2)));
int wrouv(const char* format, va_list args);

// An error: the format starts with its "[N] " number; the text gets a
// newline unless it ends in "$" (which is dropped). Always returns 0.
int wrer(const char* format, ...) __attribute__((format(printf, 1, 2)));
// The same as wrer (the form a GUI would also see).
int wrerg(const char* format, ...) __attribute__((format(printf, 1, 2)));
// An error written with the format unchanged: no s_errorFormat, no counter,
// no bell. Returns 0.
int wroug(const char* format, ...) __attribute__((format(printf, 1, 2)));
int wrer_v(int mode, const char* format, va_list args);

// A warning, written by the caller as " Warning> [N] text\n". Returns the
// stream write's result.
int wrwarn(const char* format, ...) __attribute__((format(printf, 1, 2)));
int wrwarnv(const char* format, va_list args);

// One-text message callbacks handed to library classes (indexed-file rows,
// mmCIF entries, the evaluator of the find commands); the text is never a
// format.
// " Info> text\n" through wrou; wrou's result.
int wrou_info_strz(const char* text);
// " Warning> text\n" through wrwarn while l_warn is on; 1.
int wrwarn_cond_strz(const char* text);
// The text as an error through wrer; 0.
int wrer_strz(const char* text);

// Text in reverse video on the output stream, flushed.
void prhigh(const char* text);

// 1 when the text holds no "%" or exactly one, followed by "s"; else 0.
int parseErrorFormat(const char* text);

// Ends reading the input buffer with an optional message. flags is the
// option-flag word: bit 61 error, bit 18 mute, bit 30 simple (keep the
// buffer). Returns 0 with the error bit, else 1.
int bclose(unsigned long long flags, const char* format, ...);

// Prompts for one line (a format starting "/p" reads it hidden); initial,
// when not null, is offered as an editable default. The answer is left in
// the shell's line buffer wkinst. Returns 0 when something was typed, 1
// for an empty answer.
int askString(const char* initial, const char* format, ...);
int askStringv(const char* initial, const char* format, va_list args);
int askString_g(const char* initial, const char* format, ...);

// Asks a yes/no question; defaultYes non-zero makes yes the default.
// Returns 1 for yes, 0 for no.
int vkConfirm(int defaultYes, const char* format, ...);

#endif
