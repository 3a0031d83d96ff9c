// The least of the terminal line editor's services that other families
// call before the editor itself is built.
#ifndef VKB_ENGINE_UTIL_LINEEDIT_SERVICES_H
#define VKB_ENGINE_UTIL_LINEEDIT_SERVICES_H

// Writes seconds as "%02d:%02d:%02d" (hours, minutes, seconds) into
// buffer, which holds at least 48 bytes, and returns it.
char* vk_s_time(char* buffer, long long seconds);

// Asks " Overwrite existing `%s' (%s)?" when l_confirm is on, commands
// come from the keyboard and the file exists; 1 (go ahead) otherwise. The
// answer is stored in l_out and returned.
int confirmOver(const char* path);

#endif
