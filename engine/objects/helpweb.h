// The help and web commands.
#ifndef VKB_ENGINE_OBJECTS_HELPWEB_H
#define VKB_ENGINE_OBJECTS_HELPWEB_H

// help [topic] [input=s_file]
int vkHelp();
// web T_table|u_EntrezRequest
int vkWeb();

#endif
