// The desktop event loop of the graphics windows: polling the X events of
// a window without a toolkit loop (keys, buttons, motion, exposure,
// mapping, configuration, window-manager messages), the turn that lets a
// hosting toolkit handle its window events instead, the window geometry,
// the launcher of an X
// terminal that takes over the shell's input and output, and the pipe to
// a controlling GUI process. rdgfll itself is declared for the engine in
// engine/shell/interp/interp_pending.h.
#ifndef VKB_GRAPHICS_RENDER_EVENTLOOP_H
#define VKB_GRAPHICS_RENDER_EVENTLOOP_H

// X type of the last event handled: 2 key press, 4 button press, 5 button
// release, 6 motion, 18 unmap, 19 map, 22 configure, 33 client message,
// 34 mapping.
extern int lastEventType;
// The window manager's delete-window atom of the last polled display.
extern unsigned long deleteWindowAtom;
// Whether the main window is mapped (unmap and map events).
extern int gfWindowMapped;
// Process id the terminal reported.
extern int auxVekPid;
// The pipe to a desktop GUI process; its write end (1) is used, -1: none.
extern int controlPipe[2];
// The terminal program and its font; empty texts mean "xterm" and
// "*-fixed-medium-r-*-*-14-*".
extern char vkTermProgram[256];
extern char vkTermFont[256];

int rdgfll();
// Handles every pending X event of the current window's display; true
// when a redraw is needed.
bool vkGetEvent();

// XTranslateCoordinates from the current window to its parent; 1, or 0
// without a window.
int gfTranslateCoordinates(int x, int y, int* outX, int* outY);
// Refreshes the current record's size from the window's attributes and
// its x and y from their position translated to the root. 1, or 0 when
// the window has no attributes (off screen).
int wwXYWHupdate();
// A resize that scales the projection: its x row by xScale, its y row by
// yScale; the rotation scale becomes the smaller side (at most
// LeftWindowHeight when that is set). Always 1.
int vkResizeXY(int width, int height, int, int, int, double xScale, double yScale);

// Starts the terminal program, which runs this program with "-x" and the
// name of a fifo made in a private directory; the program writes the
// tty name, the window id and its process id, ended by a zero byte, into
// the fifo. The shell's input, output and standard error are then
// reopened on that tty. The window id, or 0 after one of [3262] to [3270]
// (page input may start no program).
int vkConnectTerm();
// Sends a name and a value to the GUI process: each as its length (a
// 4-byte int in host order) and its bytes. 1, or 0 without a pipe or when
// the write fails (a closed reader included: no broken-pipe signal
// reaches the program).
int vkControlGuiSN(const char* name, const char* value);
// Hands the text to the desktop terminal hook sendToTtyQt and returns its
// answer.
int sendToTty(int value, const char* text);
// The desktop terminal's hook; none exists here, so it does nothing (0).
int sendToTtyQt(int value, const char* text);
// Output goes to a terminal window: never here.
int vxWinTty();

#endif
