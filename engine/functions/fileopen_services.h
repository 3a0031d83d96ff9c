// What the readers need of the file-opening layer until it is built: the
// common opener vkuopen in its least form, for local files only. Every
// file it opens is put to the page gate first.
#ifndef VKB_ENGINE_FUNCTIONS_FILEOPEN_SERVICES_H
#define VKB_ENGINE_FUNCTIONS_FILEOPEN_SERVICES_H

// Flag bit of vkuopen: the file is loaded unsplit (not as lines).
enum : unsigned long long { UOPEN_BINARY = 0x10 };

// Loads the local file name (with the default extension ext when it has
// none of its own; with ext2 "" also without it) into the shell's input
// buffer and returns the buffer. Null after "[4094] file or index not
// specified", "[2779] %s \"%s\" not found" (kind and name; none for a null
// kind) or the page gate's refusal. dir and the options of the full opener
// (stdin, input, unix, limit, record streams) are not supported here.
char* vkuopen(unsigned long long flags, const char* name, const char* dir, const char* ext,
              const char* ext2, const char* kind);

#endif
