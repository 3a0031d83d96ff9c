// Text files of shell values: integer arrays (".iar") and string arrays
// (".sar") one element a line, one string as raw text, string variables
// and a preference in the "#>s" and "#>pre" forms that the shell's "all"
// reader reads back.
#ifndef VKB_ENGINE_PROJECTFILE_VALUETEXT_H
#define VKB_ENGINE_PROJECTFILE_VALUETEXT_H

struct S_VAIIAY;
struct S_VASTAY;
struct S_VAPREF;

// Flag of wrString: the path is used as it stands (no extension added)
// and may be missing.
constexpr unsigned long long WRSTRING_RAW_PATH = 1ULL << 30;

// The writers take their options and file name from the current command
// (append or add, number for the arrays); a word left over fails with the
// usage message and nothing is written. A null array writes every user
// array of its store; a virtual array goes through wr and its show
// writer. True on success.
int wrIarray(S_VAIIAY* array);
int wrSarray(S_VASTAY* array);
// The command's first string is the text, the next file-name string the
// path (".html" added unless flags has WRSTRING_RAW_PATH).
int wrString(unsigned long long flags);
// The command's last string is the file name; every string variable left
// is written as "#>s name" and its value.
int wrStringAll();
// "#>pre name" and the current value, to the command's file-name string.
int wrPref(S_VAPREF* preference);

#endif
