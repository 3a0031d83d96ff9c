// Page scripts: the small command files that stand in for a page's
// JavaScript when vkb-host runs a page (embed, wait, viewer, get, set,
// set-file, call, move, click, snapshot, destroy, list, quit).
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

#endif
