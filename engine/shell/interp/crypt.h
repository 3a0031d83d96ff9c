// The crypt command: a string variable scrambled in place, or a file
// enciphered to name.e and deciphered back, under the key of key=.
#ifndef VKB_ENGINE_SHELL_INTERP_CRYPT_H
#define VKB_ENGINE_SHELL_INTERP_CRYPT_H

// Handler of the verb crypt over the current command's words: 1, or 0
// after a reported error (a key the scrambler refuses fails silently).
int vkCrypt();

#endif
