// The PROSITE file reader: patterns and descriptions into the string
// arrays prositePatterns and prositeNames.
#ifndef VKB_ENGINE_IO_READ_RDPROSITE_H
#define VKB_ENGINE_IO_READ_RDPROSITE_H

#include <string>

// read prosite: the file of the command (default s_prositeDat); 1, or 0
// after a reported error (both arrays are then deleted).
int rdProsite();

namespace rdprosite {

// What converting one PA line's text did.
enum { PA_OPEN = 0, PA_END = 1, PA_BAD = -1, PA_LONG = -2 };

// Whether the line begins with the two-letter code.
bool hasCode(const char* line, const char* code);
// The text from column 6, or "" for a shorter line.
const char* column6(const char* line);

// Appends the engine form of the PROSITE text (from column 6 of a PA line)
// to out, never beyond limit characters: PA_END at the closing '.',
// PA_OPEN at the line's end, PA_BAD for a '(' without ')', PA_LONG when
// the pattern would grow beyond limit (out then holds it cut at limit).
int convertPattern(const char* text, std::string* out, size_t limit);

}  // namespace rdprosite

#endif
