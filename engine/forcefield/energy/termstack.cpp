// Push and pop of the energy terms' active flags through their saved bits.
#include "engine/forcefield/energy/termstack.h"

#include "engine/shell/interp/vocabulary.h"

void pushTerms(S_TERM* t) {
  for (int k = 0; t && k < TERMS_SWITCHED; k++)
    t[k].saved = static_cast<unsigned char>((t[k].saved << 1) | (t[k].active & 1));
}

void popTerms(S_TERM* t) {
  for (int k = 0; t && k < TERMS_SWITCHED; k++) {
    t[k].active = t[k].saved & 1;
    t[k].saved = static_cast<unsigned char>(t[k].saved >> 1);
  }
}
