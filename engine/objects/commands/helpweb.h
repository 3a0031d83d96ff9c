// The help and web commands: the quick help, sections of the HTML manual
// rendered as terminal text, syntax lines of commands and functions taken
// from the manual, and the document and query addresses of web.
#ifndef VKB_ENGINE_OBJECTS_COMMANDS_HELPWEB_H
#define VKB_ENGINE_OBJECTS_COMMANDS_HELPWEB_H

// help [topic] [function|command [s_pattern]] [input=s_file [topic]].
int vkHelp();
// web {T_table|s_address|u_query} [delete].
int vkWeb();
// Renders the manual sections whose anchors hold topic; the quick help
// for an empty topic or "*". 1, or 0 when the manual cannot be read or a
// tag is broken.
int vekHelp(const char* topic, const char* path);
// The syntax entries of a function and of a command in the loaded manual.
bool helpFunctionSynt(const char* name);
int helpCommandSynt(const char* name);
// One output line: the indent, the line with &amp; &gt; &lt; &nbsp; read.
void wr1ln(const char* indent, const char* line);

#endif
