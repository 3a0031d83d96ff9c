// read: a numeric vector from its text form, the inverse of the writers
// that join elements with blanks or commas.
#ifndef VKB_BASE_VALUES_NUMVECTORTEXT_H
#define VKB_BASE_VALUES_NUMVECTORTEXT_H

#include <iosfwd>

#include "base/values/numvector.h"

// Reads the rest of the stream as one vector: an optional opening brace or
// parenthesis whose partner ends the list, an optional element count in
// square brackets (the vector then has that size and values beyond it are
// dropped), then numbers separated by blanks and an optional comma. Only
// blanks may follow the list. True with v replaced; false with v unchanged
// when the text is not such a list: a word that is not a number of type T,
// a missing or stray closing partner, a negative count or one above the
// values given (so the size stays bounded by the text). Defined for int.
template <class T>
bool read(std::istream& in, NumVector<T>& v);

#endif
