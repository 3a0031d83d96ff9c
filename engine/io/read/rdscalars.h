// The readers of one short text into one shell variable: integers, reals,
// logicals, strings, integer and real arrays, preference values and the
// view array; and read string and read html, which take a whole file (or
// standard input) as a string's text. Each reads the engine input buffer,
// so it serves a file, a section of an all-file and an indexed entry alike.
#ifndef VKB_ENGINE_IO_READ_RDSCALARS_H
#define VKB_ENGINE_IO_READ_RDSCALARS_H

// Each takes its file (default "def") and options from the current
// command. name, when not null, is the variable's name; else the name
// option, else the base name of the file (in section mode the section's).
// 1 on success; 0 after a reported error, with the variable deleted (also
// one of that name that existed before).
int rdInteger(const char* name);
int rdReal(const char* name);
int rdLogical(const char* name);
int rdIarray(const char* name);
int rdRarray(const char* name);
// The rest of the input as the string's text (sections of all-files).
int rdStr(const char* name);
// The preference named by the base name set from the first line.
int rdPref();
// The view array of 36 or 37 numbers applied to the display.
int rdView();
// read string: a file whole, or standard input (not for page content);
// the argument is not used.
int rdString(void* unused);
// read html: the document file into a string flagged as HTML; flags the
// keyword flags of display, auto and simple.
int rdHtml(const char* file, const char* name, unsigned long long flags);

#endif
