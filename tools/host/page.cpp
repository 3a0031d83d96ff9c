// Parsing and checking of page scripts, and the XTEST drag player; running
// the scripts is the host's main loop's business (host.cpp).
#include "tools/host/page.h"

#include "tools/host/options.h"

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#include <unistd.h>

#include <cstdlib>
#include <sstream>

namespace {

// Splits a line into words at blanks and tabs. A word in double quotes may
// hold blanks and the escapes \" \\ and \n; an empty pair of quotes is an
// empty word. False with a message for an unterminated quote or an
// unknown escape.
bool splitWords(const std::string& line, std::vector<std::string>* words,
                std::vector<bool>* quoted, std::string* error) {
  std::string::size_type i = 0;
  const std::string::size_type n = line.size();
  while (i < n) {
    if (line[i] == ' ' || line[i] == '\t') {
      ++i;
      continue;
    }
    std::string word;
    // Only a quote at the start of a word opens a quoted word; inside a plain word, as in a"b, it
    // is an ordinary character.
    if (line[i] != '"') {
      while (i < n && line[i] != ' ' && line[i] != '\t') word += line[i++];
      words->push_back(word);
      quoted->push_back(false);
      continue;
    }
    for (++i;; ++i) {
      if (i >= n) {
        *error = "unterminated quote";
        return false;
      }
      char c = line[i];
      if (c == '"') break;
      if (c == '\\') {
        // A backslash at the very end of the line yields '\0' here and is refused as an unknown
        // escape.
        char e = i + 1 < n ? line[i + 1] : '\0';
        if (e == '"' || e == '\\') word += e;
        else if (e == 'n') word += '\n';
        else {
          *error = "unknown escape in a quoted word";
          return false;
        }
        // Moves onto the escaped character, and the loop's own ++i then passes it, so an escaped
        // quote cannot end the word.
        ++i;
        continue;
      }
      word += c;
    }
    ++i;
    // Without this test "a"b would split into two words with no blank between them.
    if (i < n && line[i] != ' ' && line[i] != '\t') {
      *error = "a quoted word must end at a blank";
      return false;
    }
    words->push_back(word);
    quoted->push_back(true);
  }
  return true;
}

// Takes at most six digits after the optional minus, so the atoi calls in pageDrag stay within
// int. An empty text, a lone "-" and a leading '+' are refused.
bool isNumber(const std::string& s, bool allowSign) {
  std::string::size_type i = 0;
  if (allowSign && !s.empty() && s[0] == '-') i = 1;
  if (i >= s.size() || s.size() - i > 6) return false;
  for (; i < s.size(); ++i)
    if (s[i] < '0' || s[i] > '9') return false;
  return true;
}

// Checks one command; answers an empty text when it is good.
std::string check(const PageCommand& c) {
  const auto& a = c.args;
  if (c.verb == "embed") {
    std::pair<std::string, std::string> attr;
    for (const auto& w : a)
      if (!splitAttribute(w, &attr)) return "not an attribute (name=value): " + w;
    return std::string();
  }
  if (c.verb == "wait") {
    int ms = 0;
    if (a.size() != 1 || !parseMilliseconds(a[0], &ms)) return "wait takes milliseconds";
    return std::string();
  }
  if (c.verb == "get") return a.size() == 1 ? std::string() : "get takes one property";
  if (c.verb == "set") return a.size() == 2 ? std::string() : "set takes a property and a value";
  if (c.verb == "call") return a.empty() ? "call takes a method" : std::string();
  if (c.verb == "set-file")
    return a.size() == 2 ? std::string() : "set-file takes a property and a file";
  if (c.verb == "viewer") {
    if (a.size() != 1 || !isNumber(a[0], false) || a[0] == "0")
      return "viewer takes a viewer number from 1";
    return std::string();
  }
  if (c.verb == "move" || c.verb == "click") {
    if (a.size() != 2 || !isNumber(a[0], true) || !isNumber(a[1], true))
      return c.verb + " takes two coordinates";
    return std::string();
  }
  if (c.verb == "drag") {
    const char* usage = "drag takes X1 Y1 X2 Y2 [MS] [BUTTON] [shift|ctrl|alt...]";
    if (a.size() < 4) return usage;
    for (int i = 0; i < 4; i++)
      if (!isNumber(a[i], true)) return usage;
    size_t i = 4;
    // The two optional numbers are told apart by position alone: "drag 0 0 50 50 3" means 3
    // milliseconds, not button 3, so naming a button requires the time as well. pageDrag reads the
    // arguments in the same order, and the two must change together.
    if (i < a.size() && isNumber(a[i], false)) i++;
    if (i < a.size() && isNumber(a[i], false)) {
      if (a[i] != "1" && a[i] != "2" && a[i] != "3") return "drag buttons are 1, 2 and 3";
      i++;
    }
    for (; i < a.size(); i++)
      if (a[i] != "shift" && a[i] != "ctrl" && a[i] != "alt") return usage;
    return std::string();
  }
  if (c.verb == "scroll") {
    if (a.size() != 3 || (a[0] != "up" && a[0] != "down") || !isNumber(a[1], true) ||
        !isNumber(a[2], true))
      return "scroll takes up or down and two coordinates";
    return std::string();
  }
  if (c.verb == "menu") return a.size() == 1 && !a[0].empty() ? std::string() : "menu takes a label";
  if (c.verb == "answer-dialog")
    return a.size() == 1 && !a[0].empty() ? std::string() : "answer-dialog takes a path";
  if (c.verb == "cancel-dialog") return a.empty() ? std::string() : "cancel-dialog takes nothing";
  if (c.verb == "snapshot") {
    if (a.empty() || a.size() > 2) return "snapshot takes a file and an optional viewer";
    if (a.size() == 2 && (!isNumber(a[1], false) || a[1] == "0"))
      return "snapshot viewer numbers start at 1";
    return std::string();
  }
  if (c.verb == "destroy") {
    if (a.size() != 1 || !isNumber(a[0], false) || a[0] == "0")
      return "destroy takes a viewer number from 1";
    return std::string();
  }
  if (c.verb == "list") return a.size() == 1 ? std::string() : "list takes one folder";
  if (c.verb == "quit") return a.empty() ? std::string() : "quit takes nothing";
  return "unknown command " + c.verb;
}

}  // namespace

bool parsePage(const std::string& text, std::vector<PageCommand>* out, std::string* error) {
  std::vector<PageCommand> cmds;
  std::istringstream in(text);
  std::string line;
  int number = 0;
  while (std::getline(in, line)) {
    // Skipped lines count too, so the number in a message matches the line in the script file.
    ++number;
    // getline removes only the '\n'; in a script with CRLF line ends the '\r' would otherwise
    // stick to the last word.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    PageCommand c;
    c.line = number;
    std::vector<std::string> words;
    std::vector<bool> quoted;
    std::string problem;
    if (!splitWords(line, &words, &quoted, &problem)) {
      *error = "line " + std::to_string(number) + ": " + problem;
      return false;
    }
    if (words.empty() || words[0].empty() || words[0][0] == '#') continue;
    c.verb = words[0];
    c.args.assign(words.begin() + 1, words.end());
    // Drops the verb's flag as the line above drops the verb, which keeps quoted[i] in step with
    // args[i].
    c.quoted.assign(quoted.begin() + 1, quoted.end());
    if (c.verb == "menu") {
      // The label is the rest of the line as written (blanks inside it
      // and the " > " between submenu levels kept).
      std::string::size_type at = line.find("menu") + 4;
      std::string rest = line.substr(at);
      // When only blanks follow the verb, this erase empties the text; the next one finds nothing,
      // npos + 1 wraps to 0, and erasing from 0 is harmless. The empty label is then refused by
      // check.
      rest.erase(0, rest.find_first_not_of(" \t"));
      rest.erase(rest.find_last_not_of(" \t") + 1);
      c.args.assign(1, rest);
      c.quoted.assign(1, false);
    }
    // Has to follow the menu rewrite: "menu File > Open" splits into three arguments, and check
    // accepts just one for a menu.
    problem = check(c);
    if (!problem.empty()) {
      *error = "line " + std::to_string(number) + ": " + problem;
      return false;
    }
    cmds.push_back(c);
  }
  // The caller's vector changes only here, so a script with a bad line leaves it as it was.
  out->swap(cmds);
  return true;
}

// Indexes a[0] to a[3] without a size test, relying on check having accepted the command. Optional
// parts that were left out keep the defaults of PageDrag.
PageDrag pageDrag(const PageCommand& c) {
  PageDrag d;
  const auto& a = c.args;
  d.x1 = std::atoi(a[0].c_str());
  d.y1 = std::atoi(a[1].c_str());
  d.x2 = std::atoi(a[2].c_str());
  d.y2 = std::atoi(a[3].c_str());
  size_t i = 4;
  if (i < a.size() && isNumber(a[i], false)) d.ms = std::atoi(a[i++].c_str());
  if (i < a.size() && isNumber(a[i], false)) d.button = std::atoi(a[i++].c_str());
  for (; i < a.size(); i++) {
    if (a[i] == "shift") d.shift = true;
    if (a[i] == "ctrl") d.ctrl = true;
    if (a[i] == "alt") d.alt = true;
  }
  return d;
}

bool playDrag(const PageDrag& d, const char* displayName, int ox, int oy) {
  Display* dpy = XOpenDisplay(displayName);
  if (!dpy) return false;
  int event, error, major, minor;
  // Tested before any event is faked, so this failure leaves no key or button held down.
  if (!XTestQueryExtension(dpy, &event, &error, &major, &minor)) {
    XCloseDisplay(dpy);
    return false;
  }
  const KeySym keys[3] = {XK_Shift_L, XK_Control_L, XK_Alt_L};
  const bool held[3] = {d.shift, d.ctrl, d.alt};
  // Screen -1 means the screen the pointer is on. The motion and the modifier keys come before the
  // press so that the button event already carries the start position and the modifier state.
  XTestFakeMotionEvent(dpy, -1, ox + d.x1, oy + d.y1, 0);
  for (int k = 0; k < 3; k++)
    if (held[k]) XTestFakeKeyEvent(dpy, XKeysymToKeycode(dpy, keys[k]), True, 0);
  // Waits until the server has processed the requests; otherwise they could sit in Xlib's output
  // buffer during the sleep and the pause would separate nothing.
  XSync(dpy, False);
  usleep(20000);
  XTestFakeButtonEvent(dpy, static_cast<unsigned>(d.button), True, 0);
  XSync(dpy, False);
  // One step per 10 ms, but at least one, since the step count is a divisor below. 300 ms gives 30
  // steps of 10000 microseconds, 25 ms gives 2 steps of 12500, and 0 ms gives a single jump
  // without a pause.
  const int steps = d.ms / 10 > 1 ? d.ms / 10 : 1;
  for (int s = 1; s <= steps; s++) {
    usleep(static_cast<useconds_t>(d.ms * 1000 / steps));
    // Each point is computed from the start, not from the previous point, so rounding does not add
    // up and the last step lands exactly on x2, y2. From 10 to 110 in 30 steps, step 15 gives 60.
    const int x = d.x1 + (d.x2 - d.x1) * s / steps, y = d.y1 + (d.y2 - d.y1) * s / steps;
    XTestFakeMotionEvent(dpy, -1, ox + x, oy + y, 0);
    XSync(dpy, False);
  }
  usleep(20000);
  XTestFakeButtonEvent(dpy, static_cast<unsigned>(d.button), False, 0);
  // Each key pressed above needs its release here, or the server would go on treating it as held
  // for other clients too. The keys come up in the reverse of the order they went down.
  for (int k = 2; k >= 0; k--)
    if (held[k]) XTestFakeKeyEvent(dpy, XKeysymToKeycode(dpy, keys[k]), False, 0);
  XSync(dpy, False);
  XCloseDisplay(dpy);
  return true;
}
