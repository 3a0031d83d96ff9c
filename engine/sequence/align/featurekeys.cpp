// The feature-key table: keys in alphabetical order with their kind letter
// and class; a key matches the start of a text not followed by a letter.
#include "engine/sequence/align/featurekeys.h"

#include <cstring>

namespace featurekeys {

struct Key {
  const char* key;
  char kind;
  unsigned char cls;
};

// USER and its six lettered forms cannot both match one text, since a
// letter may not follow a key.
const Key kKeys[] = {
    {"ACT_SITE", 'A', 4}, {"BINDING", 'B', 2}, {"CARBOHYD", 'G', 2}, {"CA_BIND", 'C', 5},
    {"CHAIN", 'c', 6},    {"CONFLICT", 'X', 1}, {"DISULFID", 's', 3}, {"DNA_BIND", 'D', 5},
    {"DOMAIN", 'd', 5},   {"HELIX", 'H', 0},    {"INIT_MET", 'I', 7}, {"LIPID", 'L', 2},
    {"METAL", 'M', 2},    {"MIM_AAMU", 'o', 6}, {"MIM_NTMU", 'n', 6}, {"MOD_RES", 'p', 2},
    {"MUTAGEN", 'm', 1},  {"NON_CONS", '-', 4}, {"NON_TER", '+', 7},  {"NP_BIND", 'N', 5},
    {"PEPTIDE", 'P', 6},  {"PROPEP", 'O', 6},   {"REPEAT", 'R', 5},   {"SIGNAL", 'S', 6},
    {"SIMILAR", '~', 5},  {"STRAND", 'E', 0},   {"THIOETH", 't', 3},  {"THIOLEST", 'e', 3},
    {"TRANSIT", 'z', 6},  {"TRANSMEM", 'T', 5}, {"TURN", '.', 0},     {"UNSURE", '?', 4},
    {"USER", 'U', 7},     {"USERi", 'i', 7},    {"USERj", 'j', 7},    {"USERk", 'k', 7},
    {"USERu", 'u', 7},    {"USERx", 'x', 7},    {"USERy", 'y', 7},    {"VARIANT", 'V', 1},
    {"VARSPLIC", 'v', 1}, {"ZN_FING", 'Z', 5},
};

bool isLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// The table entry whose key begins text without a letter after it.
const Key* find(const char* text) {
  for (const Key& k : kKeys) {
    size_t n = std::strlen(k.key);
    if (std::strncmp(text, k.key, n) == 0 && !isLetter(text[n])) return &k;
  }
  return nullptr;
}

}  // namespace featurekeys

char trSwissTo1(const char* key, int* classNumber, int span) {
  if (classNumber) *classNumber = 8;
  // Every key begins with an upper-case letter.
  if (!key || key[0] < 'A' || key[0] > 'Z') return 'F';
  const featurekeys::Key* k = featurekeys::find(key);
  if (!k) return 'F';
  if (classNumber) *classNumber = k->cls;
  if (k->kind == 'H' && span == 2) return 'G';
  if (k->kind == 'E' && span == 0) return 'B';
  return k->kind;
}
