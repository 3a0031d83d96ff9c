// The swap of angle brackets for square brackets that keeps HTML text from
// being taken as markup while it is stored or passed on.
#ifndef VKB_ENGINE_IO_READ_HTMLSWAP_H
#define VKB_ENGINE_IO_READ_HTMLSWAP_H

// Swaps, in place and in one pass, "<" with "[", ">" with "]", "[" with
// "<" and "]" with ">"; the swap is its own inverse. 0 for null, else 1.
int html_scramble(char* text);
int html_unscramble(char* text);

#endif
