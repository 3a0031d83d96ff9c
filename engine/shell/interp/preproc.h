// The script preprocessor: #ifdef/#ifndef/#else/#endif/#include handling
// of command texts, and the integer expressions of its conditions.
#ifndef VKB_ENGINE_SHELL_INTERP_PREPROC_H
#define VKB_ENGINE_SHELL_INTERP_PREPROC_H

struct S_CMFI;

// State of one expression parse: the current lexeme, the read position in
// text, and the function that gives the value of a name.
struct S_PARSER_DATA {
  char lexeme[128];
  const char* cursor;
  const char* text;
  long reservedLong;
  int reservedInt;
  unsigned char reservedByte;
  void* reservedPointer;
  int (*tokenFunc)(const char*, S_PARSER_DATA*);
};

// Value of an expression that could not be evaluated.
enum { P_UNDEFINED = 2147483647 };

// Evaluates text; tokenFunc gives the values of names and numbers
// (token_func when null). 1 for an empty expression, else its value (0
// false), P_UNDEFINED when the callback gave only undefined values.
int p_expr(const char* text, int (*tokenFunc)(const char*, S_PARSER_DATA*), S_PARSER_DATA* state);
// Reads the next lexeme of state into state->lexeme ("" at the end).
void p_getLexem(S_PARSER_DATA* state);
// Grammar levels: "&"/"|" expressions, comparisons, factors.
int p_e(S_PARSER_DATA* state);
int p_e1(S_PARSER_DATA* state);
int p_f(S_PARSER_DATA* state);
// Values of condition tokens: decimal numbers, the system words (LINUX,
// SQL 1; WIN32, SGI, APPLE, DEBUG 0), integer, string (first character)
// and logical shell variables; 0 for anything else.
int token_func(const char* lexeme, S_PARSER_DATA* state);
// Reads the next line that survives the directives (#include, #ifdef,
// #ifndef, #else, #endif) into buffer and returns buffer; null when the
// source is exhausted or an include failed. An #include the page gate
// refused is returned as the line read (see p_refusedInclude).
char* p_bfgets(char* buffer, int size, S_CMFI* source);
// The #include line (without its line end) whose file the page gate
// refused while the last command was read, or null. The line is handed on
// as it stands, so that the command loop fails it and reads on.
const char* p_refusedInclude();
void p_clearRefusedInclude();

#endif
