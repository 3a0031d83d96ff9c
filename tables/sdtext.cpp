// Tables written as SD records.
#include "tables/sdtext.h"

#include "base/kivstring.h"

// Gives fixed answers: an empty entry, a result of 1, and formatForSDF's text unchanged.
KivString shTableMolEntry(const S_VATB*, int, unsigned long long) { return KivString(); }
int shTableMol(const S_VATB*, int, unsigned long long) { return 1; }
KivString formatForSDF(const KivString& text) { return text; }
