// The name of a new object: what happens to an existing object of that name.
#ifndef VKB_ENGINE_OBJECTS_BUILD_OBNAME_H
#define VKB_ENGINE_OBJECTS_BUILD_OBNAME_H

// The name to use for a new object. An existing object of that name is
// deleted (deleteOld) or loses its name; with l_confirm on a console user
// may type another name first. Never asks for a page's input or in the
// plug-in. Null when the user aborted; the text lives until the next call.
const char* obNaConfirm(int deleteOld, const char* name);

#endif
