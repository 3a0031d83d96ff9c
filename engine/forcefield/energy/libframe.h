// The reading frame of the parameter readers: a built-in text or a file
// installed as the shell's line buffer over the buffer in place, the
// closing message, and the buffer put back as it was found.
#ifndef VKB_ENGINE_FORCEFIELD_ENERGY_LIBFRAME_H
#define VKB_ENGINE_FORCEFIELD_ENERGY_LIBFRAME_H

// Flag bits of the readers' flags word.
enum : unsigned long long {
  FF_ONLY = 1ULL << 22,    // replace a table instead of extending it
  FF_SIMPLE = 1ULL << 30,  // a call from inside the engine: no command words
};

// Installs a copy of text as the line buffer, split into lines, over the
// buffer in place, which ffClose puts back; label stands for the source in
// the messages. 1, or 0 after a reported failure (nothing installed).
int ffOpenText(const char* text, const char* label);
// The same for the local file path, put to the page gate first; the
// opener reports a file it cannot read. 1 or 0.
int ffOpenFile(const char* path);
// Closes the reader's buffer: an error message (always printed, result 0)
// or an information message (printed while l_info is on, result 1; a null
// format prints nothing), then the buffer found at opening is back.
int ffClose(int error, const char* format, ...) __attribute__((format(printf, 2, 3)));
// The label of the text being read.
const char* ffLabel();
// The next line of the reader's text, counting *lineNo up; null at the end.
char* ffLine(int* lineNo);
// 1 when line begins with the keyword (its trailing blank included).
int ffRecord(const char* line, const char* keyword);

// The library setting's value resolved against s_vekhome: for the built-in
// texts this name is only computed, never opened.
const char* ffLibName(const char* setting);
// A string setting's text, or fallback when there is none of that name.
const char* ffString(const char* name, const char* fallback);
// A real setting's value, or null when there is none of that name.
double* ffReal(const char* name);

#endif
