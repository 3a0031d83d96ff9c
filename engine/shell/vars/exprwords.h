// Value words of expression evaluation: unlinking words, results that
// carry their value in the word, the class of a word's type, and the
// temporary selection slots and table row masks of one command line.
#ifndef VKB_ENGINE_SHELL_VARS_EXPRWORDS_H
#define VKB_ENGINE_SHELL_VARS_EXPRWORDS_H

struct S_CMWD;
struct S_VAMP;

// Takes w out of its list; returns the word that followed it.
S_CMWD* unlinkWord(S_CMWD* w);
// Links a directly to b (either may be null).
void joinWords(S_CMWD* a, S_CMWD* b);
// Moves the value fields of from into to (the links of to stay).
void takeValue(S_CMWD* to, const S_CMWD* from);

// Results held in the word itself: the word becomes an integer, real or
// logical constant that points at the start of the scratch space, so that
// it counts as a temporary and no reader follows a stale record pointer.
void setInteger(S_CMWD* w, long long value);
void setReal(S_CMWD* w, double value, int qualifier);
void setLogical(S_CMWD* w, int value);
// The integer field of a real: truncated toward zero, NaN 0, values out
// of range the nearest bound.
long truncatedReal(double value);

// Whether the word is an arithmetic word with an assignment code (0-5).
bool isAssignWord(const S_CMWD* w);
// Whether the word is a function-declared macro.
bool isMacroFunction(const S_CMWD* w);
// Whether the word is an arithmetic word of that code.
bool isOperator(const S_CMWD* w, long code);

// The text that names a value word in messages: its record's name, or
// the word's text.
const char* operandName(const S_CMWD* w);

// A map's grid from its header (sizes as its first three 32-bit words);
// zeros when it has no header. The value count is nx * ny * nz times its
// layers (at least one), never more than its block holds.
void mapSizes(const S_VAMP* m, int* nx, int* ny, int* nz);
long long mapValueCount(const S_VAMP* m);

// A new temporary atom- or variable-selection slot, counted down from 29
// while above the named selections plus 3; -1 after "too many
// a_selections" or "too many v_selections".
int takeAtomSlot();
int takeVarSlot();
// The next table row-mask value of the command line.
int takeRowMask();


#endif
