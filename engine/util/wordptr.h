// Word pointers over command text: in-place scanning of NUL-terminated
// 8-bit texts by white-space words, delimiter-set fields, quoted stretches,
// comments and parenthesised groups. Nothing here allocates or copies.
#ifndef VKB_ENGINE_UTIL_WORDPTR_H
#define VKB_ENGINE_UTIL_WORDPTR_H

// ---- white-space words (C-locale isspace; bytes 128-255 are never blank) ----

// First character that is not white space, or the terminating NUL.
char* ptfsch(char* text);
// First white-space character at or after text (end of the current word),
// or the terminating NUL.
char* ptfsbk(char* text);
// Start of the next word: skips white space, the word and the white space
// after it; the terminating NUL when no further word follows.
char* ptnxwd(char* text);
// ptnxwd applied n times; n <= 0 gives text itself.
char* ptwd(char* text, int n);
// The last non-blank character if it is c, else null (a blank equal to c
// counts as well).
char* ptlsch(char* text, char c);
// After a double-quoted word: just past its closing quote ("[3215]
// unbalanced quotes" and null when there is none). Otherwise the first
// space character (a tab does not end the word), or null.
char* skipwd(char* text);

// ---- delimiter-set fields: a character doubled in the set collapses runs ----

// First character of text that is in the set (end of the field), or the NUL.
char* ptfsbkzd(char* text, const char* set);
// Skips separators: null at the end of text; a non-delimiter stays; after a
// strict delimiter the next position; collapsing delimiters are passed over.
char* ptfschzd(char* text, const char* set);
// Start of the next field, or null when the text ends first.
char* ptnxwdzd(char* text, const char* set);
// Start of the first field: a leading run of collapsing delimiters is
// skipped (null when nothing else follows).
char* ptfswdzd(char* text, const char* set);

// ---- quotes, comments, brackets (a backslash escapes the next character) ----

// First unescaped single / double quote at or after text, or null.
char* s_squote(char* text);
char* s_dquote(char* text);
// First '#' outside quoted stretches; null at the end of text or as soon
// as a quoted stretch is not closed.
char* s_comment(char* text);
// text itself when it does not start with '('; else its matching ')',
// counting nested parentheses; null when the text ends first.
char* s_dbracket(char* text);

#endif
