// Chemicals from SMILES and SMARTS text: the preference that lets undefined
// tautomers through, and the checks after a text's chemical is perceived.
// The entry points themselves are members of Chemical (chem/model/chemical.h).
#ifndef VKB_CHEM_MODEL_TEXTENTRY_H
#define VKB_CHEM_MODEL_TEXTENTRY_H

#include "base/values/kivstring.h"
#include "chem/model/chemical.h"

// The value of the shell preference "TOOLS.smilesIgnoreUndefinedTautomers",
// pointed at when the shell starts; null (no shell) reads as off.
extern unsigned char* pTOOLS_SMILESIGNOREUNDEFINEDTAUTOMERS;

extern const char* const kUndefinedTautomerMessage;

// After perception of a chemical read from text with the caller's flags:
// refuses an undefined tautomer unless the preference allows it (the handle
// becomes null and error, when given, gets the message); a kept chemical
// is converted to 2D when flags ask for it (CH_MAKE_2D) and the text had no
// coordinates. True when kept.
bool acceptPerceivedText(Chemical& c, KivString* error, unsigned flags);

#endif
