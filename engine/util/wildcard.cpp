// Wildcard matchers, searches and replacers over the scratch area.
#include "engine/util/wildcard.h"

#include "engine/shell/vkshell.h"

int pn_match(const char*, const char*) { return 0; }
int pn_ci_match(const char*, const char*) { return 0; }
int pn_new_match(const char*, const char*) { return 0; }
int pn_ci_new_match(const char*, const char*) { return 0; }
int pn_len(const char*) { return -1; }

int pn_ends(char*, const char*, pn_matcher, int* result, int* position) {
  if (result) *result = 0;
  if (position) *position = -1;
  sh->pnopen = 0;
  return 1;
}

int pn_ends2(const char*, const char*, pn_matcher, int, int* result,
             int* position) {
  if (result) *result = 0;
  if (position) *position = -1;
  return 1;
}

char* vkReplace(const char*, char*, const char*) { return nullptr; }

char* vkMuReplace(const char*, int, char**, int, const char**) {
  return nullptr;
}
