// The script preprocessor of command sources held in memory: #include of
// nested files, #ifdef/#ifndef/#else/#endif blocks, and the small
// recursive-descent evaluator of their condition expressions.
#include "engine/shell/interp/preproc.h"

#include <cctype>   // for isalpha, isdigit, isspace, isalnum
#include <climits>  // for INT_MAX
#include <cstdio>   // for fopen, fclose
#include <cstdlib>  // for free
#include <cstring>  // for strcmp, strncmp, strlen
#include <string>

#include "base/values/kivstring.h"
#include "engine/shell/interp/cmfile.h"
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/pagegate.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/vars/vkvars.h"
#include "engine/util/cmdreader.h"

namespace {

// The preprocessor's messages are unnumbered; the writer ends each line.
enum { MAX_INCLUDE_LEVEL = 9, MAX_IF_DEPTH = 10 };

bool preprocDebugOn() {
  if (!sh) return false;
  int type = WD_UNKNOWN;
  const S_VALO* lo = static_cast<const S_VALO*>(fnimnaValue("l_bug", &type));
  return lo && type == WD_LOGICAL && lo->value;
}

const char* preprocSetting(const char* name) {
  int type = WD_UNKNOWN;
  const S_VAST* var = static_cast<const S_VAST*>(fnimnaValue(name, &type));
  if (!var || type != WD_STRING || !var->vu) return "";
  return var->vu;
}

bool isNameStart(int c) { return isalpha(c) || c == '_' || c == '.'; }
bool isNameChar(int c) { return isalnum(c) || c == '_' || c == '.'; }

// Consumes the lexeme just read.
void advance(S_PARSER_DATA* state) { p_getLexem(state); }

bool lexemeIs(const S_PARSER_DATA* state, const char* text) {
  return strcmp(state->lexeme, text) == 0;
}

int callback(S_PARSER_DATA* state) {
  return state->tokenFunc(state->lexeme, state);
}

// ---- the directives

bool startsWith(const char* line, const char* word) {
  return strncmp(line, word, strlen(word)) == 0;
}

// True when the piece that bfgets is about to read begins a line of the
// text: a directive counts only there, not after a ';' or inside a long
// line read in pieces.
bool atLineStart(const S_CMFI* source) {
  const char* text = source->texts[source->textLevel];
  int offset = source->offsets[source->textLevel];
  return !text || offset == 0 || text[offset - 1] == '\n' || text[offset - 1] == '\r';
}

enum SkipEnd { SKIP_TEXT_END, SKIP_ENDIF, SKIP_ELSE };

// Drops raw lines of the current text up to the #endif that closes the
// open block, or (stopAtElse) up to an #else at the same depth.
SkipEnd skipBlock(char* buffer, int size, S_CMFI* source, bool stopAtElse) {
  int nested = 0;
  for (;;) {
    bool lineStart = atLineStart(source);
    if (!bfgets(buffer, size, source)) return SKIP_TEXT_END;
    if (!lineStart) continue;
    if (startsWith(buffer, "#ifdef") || startsWith(buffer, "#ifndef")) {
      nested++;
    } else if (startsWith(buffer, "#endif")) {
      if (nested == 0) return SKIP_ENDIF;
      nested--;
    } else if (stopAtElse && nested == 0 && startsWith(buffer, "#else")) {
      return SKIP_ELSE;
    }
  }
}

// The file name of an #include line: up to the next white space, a
// double-quoted name unescaped when it reads as a C string.
std::string includeName(const char* line) {
  const char* p = line + 8;
  while (*p == ' ' || *p == '\t') p++;
  const char* end = p;
  while (*end && !isspace((unsigned char)*end)) end++;
  std::string name(p, (size_t)(end - p));
  if (!name.empty() && name[0] == '"') {
    KivString quoted(name.c_str());
    KivString unquoted;
    int pos = 0;
    if (quoted.readCString(pos, &unquoted)) name = unquoted.c_str();
  }
  return name;
}

// The #include line the gate refused, until the command loop takes it.
std::string refusedInclude;
bool includeRefused = false;

enum Handled { LINE, NEXT, END, REFUSED };

// Opens the included file and makes its text the current level: NEXT, END
// when the whole source must end, REFUSED when the gate refused the name
// (only that line fails).
Handled includeFile(const char* line, S_CMFI* source) {
  std::string name = includeName(line);
  // Page input includes only files the gate lets it read, and only by the
  // name given: the program's folder is no place a page reads from.
  if (!pageMayRead(name.c_str())) return REFUSED;
  FILE* fp = fopen(name.c_str(), "rb");
  if (!fp && !pageInput()) {
    std::string inHome = std::string(preprocSetting("s_vekhome")) + "/" + name;
    fp = fopen(inHome.c_str(), "rb");
  }
  if (!fp) {
    wroug("cannot open '%s' for reading", name.c_str());
    return END;
  }
  if (source->textLevel >= MAX_INCLUDE_LEVEL) {
    fclose(fp);
    wroug("maximum number %d of nested '#include' calles is reached", MAX_INCLUDE_LEVEL + 1);
    return END;
  }
  source->textLevel++;
  source->offsets[source->textLevel] = 0;
  source->texts[source->textLevel] = preprocessFile(fp, 0);
  fclose(fp);  // the text is in memory; nothing reads the stream again
  return NEXT;
}

// Leaves an included text whose end was reached.
bool popInclude(S_CMFI* source) {
  if (source->textLevel == 0) return false;
  free(source->texts[source->textLevel]);
  source->texts[source->textLevel] = nullptr;
  source->textLevel--;
  return true;
}

// #ifdef (negate false) and #ifndef (negate true).
Handled conditional(char* buffer, int size, S_CMFI* source, int wordLength, bool negate) {
  if (source->ifDepth > MAX_IF_DEPTH - 1) {
    wroug("maximum number %d of nested #if-#endif exeded", source->ifDepth);
    return LINE;
  }
  // The byte after the word is taken to be a blank.
  int length = (int)strlen(buffer);
  const char* expression = buffer + (length > wordLength ? wordLength + 1 : length);
  S_PARSER_DATA state;
  int value = p_expr(expression, token_func, &state);
  bool taken = negate ? value == 0 : value != 0;
  source->ifTaken[source->ifDepth++] = taken;
  if (taken) return NEXT;
  SkipEnd end = skipBlock(buffer, size, source, true);
  if (end == SKIP_TEXT_END) return END;
  if (end == SKIP_ENDIF) source->ifDepth--;
  return NEXT;
}

Handled elseDirective(char* buffer, int size, S_CMFI* source) {
  if (source->ifDepth == 0) {
    wroug("Preprocessor: unbalanced #else");
    return LINE;
  }
  if (!source->ifTaken[source->ifDepth - 1]) return NEXT;
  if (skipBlock(buffer, size, source, false) == SKIP_TEXT_END) return END;
  source->ifDepth--;
  return NEXT;
}

Handled endifDirective(S_CMFI* source) {
  if (source->ifDepth == 0) {
    wroug("Preprocessor: unbalanced #endif");
    return LINE;
  }
  source->ifDepth--;
  return NEXT;
}

Handled directive(char* buffer, int size, S_CMFI* source) {
  if (startsWith(buffer, "#include")) return includeFile(buffer, source);
  if (startsWith(buffer, "#ifdef")) return conditional(buffer, size, source, 6, false);
  if (startsWith(buffer, "#ifndef")) return conditional(buffer, size, source, 7, true);
  if (startsWith(buffer, "#else")) return elseDirective(buffer, size, source);
  if (startsWith(buffer, "#endif")) return endifDirective(source);
  return LINE;
}

}  // namespace

// ---- expressions

void p_getLexem(S_PARSER_DATA* state) {
  const char* p = state->cursor;
  while (*p && isspace((unsigned char)*p)) p++;
  char* out = state->lexeme;
  int n = 0;
  const int cap = (int)sizeof state->lexeme - 1;
  if (isNameStart((unsigned char)*p) || isdigit((unsigned char)*p)) {
    bool name = !isdigit((unsigned char)*p);
    // A longer name or number is cut to the lexeme's room but read whole.
    while (*p && (name ? isNameChar((unsigned char)*p) : isdigit((unsigned char)*p))) {
      if (n < cap) out[n++] = *p;
      p++;
    }
  } else if ((*p == '!' || *p == '<' || *p == '>' || *p == '=') && p[1] == '=') {
    out[n++] = *p++;
    out[n++] = *p++;
  } else if (*p == '!' || *p == '<' || *p == '>' || *p == '&' || *p == '(' || *p == ')' ||
             *p == '|' || *p == '$') {
    out[n++] = *p++;
  }
  out[n] = 0;
  state->cursor = p;
}

int p_f(S_PARSER_DATA* state) {
  if (lexemeIs(state, "!")) {
    advance(state);
    int value;
    if (lexemeIs(state, "(")) {
      value = p_f(state);
    } else {
      value = callback(state);
      advance(state);
    }
    if (value == P_UNDEFINED) return value;
    return value ? 0 : 1;
  }
  if (lexemeIs(state, "(")) {
    advance(state);
    int value = p_e(state);
    advance(state);  // the closing ")"
    return value;
  }
  int value = callback(state);
  advance(state);
  return value;
}

int p_e1(S_PARSER_DATA* state) {
  int left = p_f(state);
  static const char* const ops[] = {"!=", "==", ">", "<", ">=", "<="};
  int op = -1;
  for (int i = 0; i < 6; i++)
    if (lexemeIs(state, ops[i])) op = i;
  if (op < 0) return left;
  advance(state);
  int right = p_f(state);
  if (left == P_UNDEFINED || right == P_UNDEFINED) return 1;
  switch (op) {
    case 0: return left != right;
    case 1: return left == right;
    case 2: return left > right;
    case 3: return left < right;
    case 4: return left >= right;
    default: return left <= right;
  }
}

int p_e(S_PARSER_DATA* state) {
  int value = p_e1(state);
  while (state->lexeme[0] && !lexemeIs(state, ")")) {
    bool orOp = lexemeIs(state, "|");
    if (orOp || lexemeIs(state, "&")) advance(state);
    int next = p_e1(state);
    if (value == P_UNDEFINED) {
      value = next;
    } else if (next != P_UNDEFINED) {
      value = orOp ? (value != 0 || next != 0) : (value != 0 && next != 0);
    }
  }
  return value;
}

int p_expr(const char* text, int (*tokenFunc)(const char*, S_PARSER_DATA*), S_PARSER_DATA* state) {
  memset(state, 0, sizeof *state);
  state->text = text ? text : "";
  state->cursor = state->text;
  state->tokenFunc = tokenFunc ? tokenFunc : token_func;
  bool debug = preprocDebugOn();
  if (debug) wrou("%s\n", state->text);
  p_getLexem(state);
  int result = state->lexeme[0] ? p_e(state) : 1;
  if (debug) wrou("res=%d\n", result);
  return result;
}

int token_func(const char* lexeme, S_PARSER_DATA*) {
  if (isdigit((unsigned char)lexeme[0])) {
    long long value = 0;
    for (const char* p = lexeme; isdigit((unsigned char)*p); p++) {
      value = value * 10 + (*p - '0');
      if (value >= INT_MAX) return INT_MAX;  // too large: undefined
    }
    return (int)value;
  }
  static const struct { const char* name; int value; } words[] = {
      {"LINUX", 1}, {"WIN32", 0}, {"SGI", 0}, {"APPLE", 0}, {"SQL", 1}, {"DEBUG", 0}};
  for (const auto& w : words)
    if (strcmp(lexeme, w.name) == 0) return w.value;
  if (!sh || !lexeme[0]) return 0;
  int type = WD_UNKNOWN;
  const void* var = fnimnaValue(lexeme, &type);
  if (!var) return 0;
  if (type == WD_INTEGER) {
    long long v = static_cast<const S_VAII*>(var)->value;
    return v > INT_MAX ? INT_MAX : v < INT_MIN ? INT_MIN : (int)v;
  }
  if (type == WD_STRING) {
    const char* text = static_cast<const S_VAST*>(var)->vu;
    return text ? (unsigned char)text[0] : 0;
  }
  if (type == WD_LOGICAL) return static_cast<const S_VALO*>(var)->value ? 1 : 0;
  return 0;
}

// ---- reading a line

char* p_bfgets(char* buffer, int size, S_CMFI* source) {
  for (;;) {
    bool lineStart = atLineStart(source);
    while (!bfgets(buffer, size, source)) {
      if (!popInclude(source)) return nullptr;
      lineStart = atLineStart(source);
    }
    if (!lineStart || buffer[0] != '#') return buffer;
    Handled h = directive(buffer, size, source);
    if (h == LINE) return buffer;
    if (h == END) return nullptr;
    if (h == REFUSED) {
      // Handed on as it stands (a comment to the reader), marked refused.
      refusedInclude = buffer;
      while (!refusedInclude.empty() && isspace((unsigned char)refusedInclude.back()))
        refusedInclude.pop_back();
      includeRefused = true;
      return buffer;
    }
  }
}

const char* p_refusedInclude() { return includeRefused ? refusedInclude.c_str() : nullptr; }

void p_clearRefusedInclude() {
  includeRefused = false;
  refusedInclude.clear();
}
