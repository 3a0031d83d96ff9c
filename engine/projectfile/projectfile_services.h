// What the interpreter needs of the binary project file and session
// persistence until that subsystem is built: the start-up copy of the
// default preferences and the text signatures of database indexes.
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
// Text signatures of database index files: for every run of three
// upper-cased characters c1 c2 c3 the bit (c3 + 841 c1 + 29 c2) mod 32
// (mod 64 for the two-word form, word 0 holding bits 0 to 31) is set; 0
// for texts shorter than three characters.
unsigned int slepok(const char* text);
void islepok(const char* text, unsigned int* words);

#endif
