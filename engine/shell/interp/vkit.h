// Start-up of a shell: vkit fills the current shell created by createShell,
// the graphics-window extension record, the string-array filler, the
// start-up of an embedded shell and the start-up every host runs.
#ifndef VKB_ENGINE_SHELL_INTERP_VKIT_H
#define VKB_ENGINE_SHELL_INTERP_VKIT_H

struct S_VKSHELL_;
struct S_VASTAY;
struct GF_WINDOW_DATA;

// Initialises the current shell sh once, before any command. Returns 1;
// 0 after a settings table could not be assembled ("[1851]") or after a
// failed start-up allocation (reported; the exit hook was called).
int vkit();

// Replaces the shell's graphics-window extension record by a new one
// (ext and extView). Returns the shell.
S_VKSHELL_* vkitExt();

// Deletes the extension record and clears both pointers. Returns the shell.
S_VKSHELL_* freeExt();

// Fills a new window data block: zeros, view ranges -1.0, picked item -1.
void initGFData(GF_WINDOW_DATA* data);

// Gives a string array private copies of the texts before the null pointer
// of texts (its previous elements are freed). Returns 1, or 0 after the
// allocation message with the array unchanged.
int fillSarrayFromDesc(S_VASTAY* sarray, const char* const* texts);

// Pushes a copy of the start-up macro text (VekEnv::cool) as a command input
// and runs the command loop; returns the loop's result.
int embeddedStartup();

// Starts the current shell as every host does, the viewer and the console
// alike: vkit; with quiet l_info and l_warn off; the residue and energy
// libraries loaded; paging, the pending requests and the error count
// reset; the start-up text run, which defines the macro cool. What needs a
// window or a page is the host's own. 1, or 0 when vkit failed.
int startShell(bool quiet);

#endif
