// Trial of one prototype line of a handler's list, for the lines whose
// handlers are not built yet: the line fits when the arguments match and
// its keyword condition holds.
#ifndef VKB_ENGINE_FUNCTIONS_OBJECTS_FNLINES_H
#define VKB_ENGINE_FUNCTIONS_OBJECTS_FNLINES_H

struct S_CMWD;

struct S_FNLINE {
  const char* prototype;
  int keywordSlot;       // out-argument that holds the keyword word, -1: none
  const char* keywords;  // blank-separated keywords the condition admits
};

// 1 when the call of sh->functionWord fits the line; a line that matches
// but fails its condition leaves the arguments linked for the next line.
int tryLine(const S_FNLINE& line);
// The same, with the out-arguments in slot (twelve eight-byte places, one
// per out-argument in prototype order).
int tryLineInto(const S_FNLINE& line, long long* slot);

// 1 when the word is one of the blank-separated keywords.
int isKeywordOf(const S_CMWD* word, const char* keywords);

#endif
