// What the interpreter needs of the binary project file and session
// persistence until that subsystem is built: the start-up copy of the
// default preferences.
#ifndef VKB_ENGINE_PROJECTFILE_PROJECTFILE_SERVICES_H
#define VKB_ENGINE_PROJECTFILE_PROJECTFILE_SERVICES_H

// Saves the current choice of every system preference of the current shell
// as its default (sh->defaultPreferences); called at start-up when the shell
// is not embedded. Returns 1, or 0 after the allocation message.
int rdSystemPreferences();

// An open binary project container, in its least form: the descriptor and
// the user name of its header.
struct S_BINFILE {
  int fd;
  char user[16];
};
// Opens the container with the open(2) flags given. The project file
// subsystem is not built: reports "[2796] not supported in this
// configuration" and returns 0.
int binopen(const char* name, int flags, S_BINFILE* container);
// The user name stored in an open container's header (at most 15
// characters) and the closing of the container.
const char* binUserName(const S_BINFILE* container);
void binclose(S_BINFILE* container);

// The fix index command (repair of a database index file) and the fix
// version command (upgrade of version 3.4 project contents). Not built:
// "[2796] not supported in this configuration", 0.
int fixDB();
int vkFixVersionVek_3_4();

#endif
