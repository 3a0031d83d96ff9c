// Page scripts: the small command files that stand in for a page's
// JavaScript when vkb-host runs a page (embed, wait, viewer, get, set,
// set-file, call, move, click, drag, scroll, menu, answer-dialog,
// cancel-dialog, snapshot, destroy, list, quit), and the pointer drag that
// runs beside the host's main loop. "menu LABEL" takes the rest of its line
// (" > " between submenu levels).
#ifndef VKB_HOST_PAGE_H
#define VKB_HOST_PAGE_H

#include <string>
#include <vector>

struct PageCommand {
  std::string verb;
  std::vector<std::string> args;
  std::vector<bool> quoted;  // per argument: written in double quotes (a text)
  int line = 0;
};

// Parses the script text: one command a line, words separated by blanks
// (a word in double quotes may hold blanks and the escapes \" \\ \n),
// empty lines and lines starting with '#' skipped. Checks each verb and its
// arguments (numbers where numbers belong); answers false with "line N: ..."
// in *error at the first bad line.
bool parsePage(const std::string& text, std::vector<PageCommand>* out, std::string* error);

// A pointer drag: "drag X1 Y1 X2 Y2 [MS] [BUTTON] [shift|ctrl|alt...]" in
// page coordinates, MS milliseconds of motion (default 300), button 1 to 3
// (default 1), with the named keys held throughout.
struct PageDrag {
  int x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  int ms = 300;
  int button = 1;
  bool shift = false, ctrl = false, alt = false;
};
// The drag of a checked "drag" command.
PageDrag pageDrag(const PageCommand& c);

// Plays a drag through XTEST on a connection of its own to the display
// (name null: $DISPLAY), offset by the page origin (ox, oy): modifier keys
// down, pointer to the start, press, moves in steps of about 10 ms,
// release, keys up. Meant for a thread of its own while the main thread
// keeps delivering events: the plug-in's drag loop holds the main loop as
// in a browser. False when the display cannot be opened or has no XTEST.
bool playDrag(const PageDrag& d, const char* displayName, int ox, int oy);

#endif
