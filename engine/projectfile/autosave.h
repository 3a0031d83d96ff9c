// Autosave and crash recovery: the interval check before each command
// line, the autosave write and its log, reading back this session's
// autosave or a crashed session's file, and the rename of the autosave
// file on a crash. Files live in s_tempDir: "vekauto..." for the autosave,
// "vekcrash..." for crash files, both made exclusively with mode 0600.
#ifndef VKB_ENGINE_PROJECTFILE_AUTOSAVE_H
#define VKB_ENGINE_PROJECTFILE_AUTOSAVE_H

#include <string>
#include <vector>

// Process-wide state, shared by every shell of the process.
extern std::string AutosaveFileName;         // empty until the first autosave
extern std::vector<std::string> AutosaveLog;  // local times, oldest first
// The interval timer: started at all, and when (microseconds).
extern bool autosaveTimerOn;
extern long long autosaveTimerStart;
// The clock of the interval check in microseconds; tests replace it.
extern long long (*autosaveClock)();

// Before each command line: writes an autosave when a desktop window is
// present, GUI.autoSave is "on" and GUI.autoSaveInterval minutes have
// passed since the timer started (the first call starts it). 1 when it
// wrote one.
int checkWriteAutosave();
// Writes the autosave now (naming the file first); logs the time even when
// the write failed. 1; 0 when refused for page input or without a name.
int writeAutosave();
// 0 when no autosave file was ever named, else the number of autosaves
// logged, at least 1.
int nofWriteAutosave();
int printAutosaveLog();
// read binary auto last: this session's autosave read as a whole project.
int restoreLastAutosave();
// read binary auto problem: the first crash file of s_tempDir that is a
// regular file of this user that neither group nor others can write is
// read and deleted; 0 when there is none.
int checkRestoreCrashedAutosave();
// On a crash: the autosave file becomes a crash file. 1 when there was
// nothing to rename or the rename worked.
int renameAutosaveOnCrash();
// Deletes the autosave file when one is named. 1.
int cleanAfterAutosave();

#endif
