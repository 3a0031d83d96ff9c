// The gate for page content: what command input from a web page (input
// carrying the start-up mark) may run, change, read, write, fetch and name,
// and the viewer's private directory, the one place page input may write.
// Every question answers 1 (yes) or 0 (no) after printing the engine error,
// so that the caller only fails its command. Unmarked input (the local
// user's console) is always answered yes.
#ifndef VKB_ENGINE_SHELL_INTERP_PAGEGATE_H
#define VKB_ENGINE_SHELL_INTERP_PAGEGATE_H

// The refusal texts, named once.
#define PAGE_UNIX_REFUSED "unix command is disabled in auto startup sctipts"
#define PAGE_FILTER_REFUSED "[1831] filter \"%s\" is not run for a script from a web page"
#define PAGE_PIPE_REFUSED "[940] cannot open pipe \"%s\": not run for a script from a web page"
#define PAGE_PROGRAM_REFUSED "[3250] %s: a script from a web page cannot start a program"
#define PAGE_SETTING_REFUSED "[3256] %s: a script from a web page cannot change this setting"
#define PAGE_READ_REFUSED "[3251] %s: a script from a web page cannot read this file"
#define PAGE_WRITE_REFUSED "[3252] %s: a script from a web page cannot write this file"
#define PAGE_FETCH_REFUSED "[3253] %s: a script from a web page cannot fetch this address"
#define PAGE_NAME_REFUSED "[3254] %s: a script from a web page cannot use this name for a file"
#define PAGE_CONNECT_REFUSED "[1825] can not fetch %s: not fetched for a script from a web page"
#define PAGE_PRIVATE_DIR_FAILED "[3255] cannot make a private directory in %s"
#define PAGE_QUOTA_REFUSED "[3257] %s: a script from a web page may keep no more than %d MB in its private directory"

// What the private directory may hold, in MB: the files page input writes
// there count against this, as its values count against the memory budget.
enum { PAGE_PRIVATE_DIR_QUOTA_MB = 256 };

// 1 while the current input is page content: the current command source
// carries CMFI_AUTO_STARTUP, or the host marked the shell (sh->autoStartup)
// while page content comes through no source. Sources pushed meanwhile
// inherit the mark (engine/shell/interp/cmfile.cpp).
int pageInput();

// Who asks to start a process; each keeps its own refusal message.
enum {
  PAGE_RUN_UNIX,    // the unix command and vkSystem
  PAGE_RUN_FILTER,  // a FILTER.* program on an input file (what: the command line)
  PAGE_RUN_PIPE,    // a command whose output is read (what: the command)
  PAGE_RUN_PROGRAM  // any other outside program (what: its name)
};
// May the current input start a process? Page input starts none.
int pageMayRun(int kind, const char* what);

struct S_VAANY;

// 1 for the settings that name programs, filters, directories, library
// files, data files or the script key, and for the budgets of page input
// (PAGE.*).
int isProgramSetting(const char* name);
// 1 for the settings page input never reads back (GetShellVar): those of
// isProgramSetting and those that name the user, hosts, accounts or the
// user's files. One table answers both.
int isPrivateSetting(const char* name);
// What page input reads of a system variable in place of its value: the
// private directory (pagePrivateDir) for the directories built from the
// user's home, "" for the user's identity, the name below the installation
// directory s_vekhome for it and the data paths made from it ("prosite.dat",
// "data/xpdb/"; "" for s_vekhome itself and for a path elsewhere, such as
// one from $BLASTDB); null when it reads the value itself (and always for
// unmarked input).
const char* pageSettingText(const S_VAANY* record);
// A path of the installation as messages to the current input show it:
// for page input what it reads of such a setting (the part below
// s_vekhome, "" for s_vekhome itself and for a path elsewhere); the path
// itself for unmarked input.
const char* pageShownInstallPath(const char* path);
// May the current input change the system setting of that name?
int pageMaySet(const char* name);

// May the current input open this local path for reading? Page input reads
// only inside the shell's private directory and the files the viewer
// received through the browser. The path is judged after resolving "." and
// ".." and symbolic links. A named pipe, device or socket is refused even
// there: the answer comes from stat, which never blocks, and so no open of
// page input waits for a writer.
int pageMayRead(const char* path);
// While one is alive, page input may also read below the installation
// directory s_vekhome: the engine opens a data file of its own under a
// name fixed in its code (a system table), never a path the page gave.
struct PageOwnDataRead {
  PageOwnDataRead();
  ~PageOwnDataRead();
  PageOwnDataRead(const PageOwnDataRead&) = delete;
  PageOwnDataRead& operator=(const PageOwnDataRead&) = delete;
};
// pageMayRead's question asked by the openers of files, just before the
// open: a directory, which no reader reads, is refused as well.
int pageMayOpen(const char* path);
// pageMayRead's answer without its message, for questions whose refusal
// must look like a missing file (built-in functions asking of file names).
int pageMayReadQuietly(const char* path);
// May the current input write or create this path? Page input writes only
// below the private directory, judged as pageMayRead judges, and only while
// the directory holds less than its quota. A yes to page input also limits
// the size of any file the process writes until the call ends
// (pageEndWriteLimit) to the room left, so that the open file cannot grow
// past the quota: a write beyond it fails as on a full disk.
int pageMayWrite(const char* path);
// Lifts the file-size limit pageMayWrite set; the end of every page call.
void pageEndWriteLimit();
// May the current input fetch this address? For page input file:
// addresses and plain paths are local reads; http:, https: and ftp:
// addresses are answered by pageMayConnect (never); any other scheme is
// refused. Messages print the address with its password masked.
int pageMayFetch(const char* address);
// May the engine's own HTTP and FTP client open a connection (or resolve a
// name) for this address? Page input never: a page's files come only
// through the browser's streams. `shown` is the address as messages print
// it (its password masked).
int pageMayConnect(const char* shown);
// May this page-given name become a file name? It must be made of
// [A-Za-z0-9_.-], hold no "..", and be neither empty nor ".".
int pageMayName(const char* name);

// Makes the current shell's private directory (mkdtemp, mode 0700) in its
// s_tempDir, which then names it, with a trailing "/". 1, or 0 after
// PAGE_PRIVATE_DIR_FAILED (page input may then write nowhere).
int pageMakePrivateDir();
// The current shell's private directory with a trailing "/", or "" when
// it has none.
const char* pagePrivateDir();
// Records a file the viewer received through the browser (its private copy,
// never written to): page input of the current shell may read it.
void pageAddReceivedFile(const char* path);
// Removes the current shell's private directory with its contents and
// forgets its received files; before the shell is deleted.
void pageRemovePrivateDir();

#endif
