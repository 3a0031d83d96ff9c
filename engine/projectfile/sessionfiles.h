// The files that keep a working session outside the project: the command
// history as a script (with the commands that restore the view), the
// user's configuration file and the empty user start-up script.
#ifndef VKB_ENGINE_PROJECTFILE_SESSIONFILES_H
#define VKB_ENGINE_PROJECTFILE_SESSIONFILES_H

// "#\nset view {...}\ncolor background NAME\n" in the scratch: the view of
// the graphics window; the shell's empty text without a window or view.
const char* restoreDisplay();

// The history as a script into path (".vek" added when it has no
// extension; all: the whole history, mode "wb", else the lines after the
// start-up script with the mode of the command), or with toString into
// s_out. The file is made readable by its owner only: lines may hold
// passwords. 1 when written, 0 after the message.
int wrSession(const char* path, int all, int toString);

// The user's configuration file (capacities and window geometry) in the
// per-user folder; 1 when written, 0 after [3423].
int wrConfig(const char* hint);

// The empty user start-up script in the per-user folder, made only when
// the folder exists and the script does not: 0, or the result of fclose.
int mkUserStartup();

// The per-user folder: the home directory, "/." and this name.
extern const char kConfigFolderName[];

#endif
