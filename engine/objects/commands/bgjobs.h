// Background jobs (make background), their bookkeeping table, and the alias
// command.
#ifndef VKB_ENGINE_OBJECTS_COMMANDS_BGJOBS_H
#define VKB_ENGINE_OBJECTS_COMMANDS_BGJOBS_H

struct S_VATB;

// make background s_commands [simple] [command=] [info=] [name=]: 1 when
// the job was started, 0 after an error. Page input starts none.
int vkMkJobBg();

// The outside commands of job name as /bin/sh runs them: every INPUT
// becomes the name followed by "in", every OUTPUT the name, each single-
// quoted for the shell (a quote inside as '\''). A heap text (free), or
// null after the allocation message.
char* jobShellText(const char* commands, const char* name);

// The table name with the columns name.id (integers), name.status,
// name.stdout and name.stderr (strings) and no rows; an existing table of
// that name is returned as it is. Null after an error.
S_VATB* makeJobTable(const char* name);

// The alias command: alias name [definition] defines, replaces or shows
// an alias; alias delete name removes one. 1 or 0.
int mkAlias();

#endif
