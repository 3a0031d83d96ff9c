// The energy-term list that stack and trajectory files carry: checked
// against the term table and made the set of active terms.
#ifndef VKB_ENGINE_MAPS_TRAJTERMS_H
#define VKB_ENGINE_MAPS_TRAJTERMS_H

// Makes the terms the list names the active ones: a word names the first
// term whose code begins with it. When the set changes, the former active
// terms are listed (l_info), the list goes to s_out and [273] is warned
// (l_warn). The number of words plus 1, or 0 after "[2423]" for a word
// that names no term (nothing changed then); file serves the message.
int checkTrajectoryTerms(const char* file, const char* list);

#endif
