// Least form of the tether window of the alignment search: the alignment
// text that the key editor shows while links are edited.
#ifndef VKB_GRAPHICS_SEQUENCE_SERVICES_H
#define VKB_GRAPHICS_SEQUENCE_SERVICES_H

#include <string>

// Two lines of one-letter codes, the cursor's molecule over its partner,
// one column per linked pair or unlinked residue ("-" facing an unlinked
// residue); empty without a cursor or links. score is accepted and unused.
std::string stTzAlignment(int score);

#endif
