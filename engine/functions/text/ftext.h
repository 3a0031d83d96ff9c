// Text editing helpers of the built-in functions used across the engine.
#ifndef VKB_ENGINE_FUNCTIONS_TEXT_FTEXT_H
#define VKB_ENGINE_FUNCTIONS_TEXT_FTEXT_H

// Repeated passes of multiRegexpDelete.
enum { MRD_REPEAT = 4 };

// Deletes the first match of each pattern, in order, from text (*length
// characters, NUL-terminated; *length is updated). With MRD_REPEAT passes
// follow while a removal moved text after it. Returns 1.
int multiRegexpDelete(char* text, int* length, const char* const* patterns, int n, int options);

#endif
