// Word and value types of the command language (E_VKWDTY), the parsed
// command word S_CMWD and the history entry S_HISTORY. Even type codes from
// 6 on are constants, the following odd code the variable of that kind.
#ifndef VKB_ENGINE_SHELL_INTERP_VKWORDS_H
#define VKB_ENGINE_SHELL_INTERP_VKWORDS_H

enum E_VKWDTY {
  WD_COMMAND = 0,    // command keyword
  WD_ARITH = 1,      // operator
  WD_FUNCTION = 2,   // built-in function
  WD_ALIAS = 3,
  WD_MACRO = 4,
  WD_CONTROL = 5,    // flow-control word
  WD_INTCONST = 6,
  WD_INTEGER = 7,
  WD_REALCONST = 8,
  WD_REAL = 9,
  WD_STRCONST = 10,
  WD_STRING = 11,
  WD_IARRAYCONST = 12,
  WD_IARRAY = 13,
  WD_RARRAYCONST = 14,
  WD_RARRAY = 15,
  WD_SARRAYCONST = 16,
  WD_SARRAY = 17,
  WD_LOGCONST = 18,
  WD_LOGICAL = 19,
  WD_MATRIXCONST = 20,
  WD_MATRIX = 21,
  WD_SEQCONST = 22,
  WD_SEQUENCE = 23,
  WD_ALIGNCONST = 24,
  WD_ALIGNMENT = 25,
  WD_PROFCONST = 26,
  WD_PROFILE = 27,
  WD_MAPCONST = 28,
  WD_MAP = 29,
  WD_GROBCONST = 30,
  WD_GROB = 31,
  WD_TABLECONST = 32,
  WD_TABLE = 33,
  WD_PREFCONST = 34,
  WD_PREFERENCE = 35,
  WD_ASELCONST = 36,
  WD_ASELECTION = 37,
  WD_VSELCONST = 38,
  WD_VSELECTION = 39,
  WD_PARRAYCONST = 40,
  WD_PARRAY = 41,
  WD_UNKNOWN = 42,   // unknown word
  WD_OPTION = 43     // keyword before "="
};

// One word of the current command line; the words of a line are
// consecutive elements of the word pool, linked in order.
struct S_CMWD {
  S_CMWD* next;        // next word of the command, null at the end
  S_CMWD* prev;        // previous word, null for the first
  int type;            // E_VKWDTY
  long code;           // keyword/function/control/operator code, record
                       // index, integer value, selection slot or length
  double real;         // value of a real constant (integers too)
  void* value;         // the word's record or text
  unsigned char notDetermined;  // qualifier of a real value (DB_*): 1 for ND
};

// Codes of the flow-control words (WD_CONTROL), in vocabulary order.
enum {
  CT_IF = 0, CT_THEN = 1, CT_ELSE = 2, CT_ELSEIF = 3, CT_ENDIF = 4, CT_FOR = 5,
  CT_ENDFOR = 6, CT_BREAK = 7, CT_CONTINUE = 8, CT_GOTO = 9, CT_WHILE = 10,
  CT_ENDWHILE = 11, CT_ENDMACRO = 12, CT_RETURN = 13, CT_CALL = 14, CT_ENDFUNCTION = 15
};
// Operator codes (WD_ARITH): the assignments 0-5 ("=", "+=", "-=", "*=",
// "/=", "//="), then the brackets and punctuation of the vocabulary.
enum {
  OP_SET = 0, OP_ADD = 1, OP_SUB = 2, OP_MUL = 3, OP_DIV = 4, OP_APPEND = 5,
  AR_PAREN_OPEN = 6, AR_PAREN_CLOSE = 7, AR_BRACKET_OPEN = 8, AR_BRACKET_CLOSE = 9,
  AR_COLON = 12, AR_AMPERSAND = 15
};

// Whether w is the keyword, operator or control word of that code.
inline bool isKeyword(const S_CMWD* w, long code) {
  return w && w->type == WD_COMMAND && w->code == code;
}
inline bool isArith(const S_CMWD* w, long code) { return w && w->type == WD_ARITH && w->code == code; }
inline bool isControl(const S_CMWD* w, long code) {
  return w && w->type == WD_CONTROL && w->code == code;
}

struct S_HITK;

// One entry of the command history, a doubly linked list per shell; macro
// and loop bodies are replayed from it.
struct S_HISTORY {
  S_HISTORY* prev;
  S_HISTORY* next;
  S_HISTORY* gotoTarget;   // the label's entry once a goto found it
  char* text;              // owned: the line as read
  S_HITK* tokens;          // cached words of the line, may be null
  int number;              // previous entry's number + 1
  int depth;               // levelDepth when the line was read
  unsigned char failed;
  unsigned char keyboard;  // the line came from the keyboard
};

#endif
