// The built-in parameter texts: the files of data/parameters, put into the
// program image by partexts_data.cpp, and the table the readers take them from.
#include "engine/forcefield/energy/partexts.h"

// One NUL-terminated symbol per file, in the order of E_PARTEXT.
extern "C" {
extern const char vkb_partext_vekbst[], vkb_partext_vekbbt[], vkb_partext_vektot[],
    vkb_partext_vektor[], vkb_partext_mmffbst[], vkb_partext_mmffbbt[],
    vkb_partext_mmfftot[], vkb_partext_vekvwt[], vkb_partext_mmffvwt[],
    vkb_partext_vekhbt[], vkb_partext_vekhdt[], vkb_partext_vekbci[],
    vkb_partext_vekcod[], vkb_partext_vekres[], vkb_partext_vekcmp[],
    vkb_partext_vekcnt[], vkb_partext_vekrst[];
}

namespace {

const char* const kLabels[PT_NTEXTS] = {
    "built-in vekbst", "built-in vekbbt",  "built-in vektot", "built-in vektor",
    "built-in mmffbst", "built-in mmffbbt", "built-in mmfftot", "built-in vekvwt",
    "built-in mmffvwt", "built-in vekhbt", "built-in vekhdt", "built-in vekbci",
    "built-in vekcod", "built-in vekres", "built-in vekcmp", "built-in vekcnt",
    "built-in vekrst"};

const char* const kTexts[PT_NTEXTS] = {
    vkb_partext_vekbst,  vkb_partext_vekbbt,  vkb_partext_vektot,  vkb_partext_vektor,
    vkb_partext_mmffbst, vkb_partext_mmffbbt, vkb_partext_mmfftot, vkb_partext_vekvwt,
    vkb_partext_mmffvwt, vkb_partext_vekhbt,  vkb_partext_vekhdt,  vkb_partext_vekbci,
    vkb_partext_vekcod,  vkb_partext_vekres,  vkb_partext_vekcmp,  vkb_partext_vekcnt,
    vkb_partext_vekrst};

const char* overrides[PT_NTEXTS];

}  // namespace

const char* parText(int k) {
  if (k < 0 || k >= PT_NTEXTS) return "";
  return overrides[k] ? overrides[k] : kTexts[k];
}

const char* parTextLabel(int k) { return k >= 0 && k < PT_NTEXTS ? kLabels[k] : ""; }

void parTextOverride(int k, const char* text) {
  if (k >= 0 && k < PT_NTEXTS) overrides[k] = text;
}
