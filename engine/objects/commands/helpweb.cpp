// The help and web commands: the quick help, sections of the HTML manual
// rendered as terminal text, syntax lines of commands and functions taken
// from the manual, and web: a table written as an HTML page, documents and
// database-query addresses handed to the document viewer.
#include "engine/objects/commands/helpweb.h"

#include <sys/ioctl.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "engine/io/write/showhtml.h"  // shHtml
#include "engine/projectfile/outfile.h"  // wr
#include "engine/sequence/align/alihelpers.h"  // dsTxdocOpen
#include "engine/shell/interp/cmwords.h"
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/nametable.h"  // settingOn, settingText
#include "engine/shell/interp/pagegate.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/interp/vocabulary.h"
#include "engine/shell/vars/vkvars.h"
#include "engine/util/inbuffer.h"
#include "engine/util/wildcard.h"

namespace helpweb {

const char* const kQuickHelp[] = {
    "--- QUICK HELP ------------------\n",
    "--- Menus -----------------------\n",
    "\tgui   # or in unix: vek -g\n",
    "--- more & searching help -------\n",
    "\tCR    # Enter, or Return: down one line\n",
    "\tspace # down one screen\n",
    "\t/text # search for the text string\n",
    "\tn     # to repeat last the last text search\n",
    "\tq     # to get out of 'more'\n",
    "--- HTML manual of VEK ----------\n",
    nullptr,  // the manual line names the installation variable
    "--- Command Line ----------------\n",
    "\tUse: TAB for prompting, Up and Down arrows for previous commands\n",
    "--- Graphics Controls -----------\n",
    "\thelp graphics # full list of mouse & control keys. Some examples:\n",
    "\tLeft,Middle and Right Mouse buttons are: Rotate, Drag and Pick, respectively\n",
    "\tControl RightMouseAtomDragging # manual model building\n",
    "\tControl Double RightMousePick  # connect to a molecule (Esc to disconnect)\n",
    "\tControl LeftMousePick          # spits atom or residue into the command line\n",
    "--- Useful HELP commands --------\n",
    "\thelp help     # more hints\n",
    "\thelp commands # syntax of all the commands\n",
    "\thelp function # syntax of all the functions\n",
    "\t.... help     # add 'help' at the end of an VEK command, e.g. find database help\n",
    "--- VEK-Interrupt and quit ---------------\n",
    "\tCtrl\\         # (control-backslash) interrupts long loops, minimization, montecarlo\n",
    "\tquit           # quit VEK\n",
    "--- Scripts ---------------------\n",
    "\tcall _script  # invoke _script file containing VEK-commands.\n",
    "--- Unix> Run in the Background -\n",
    "\tnice nohup vek _script > script.ou &  # _script file contains VEK-commands, save results to script.ou\n",
    "--- Unix> Commands from pipe  ---\n",
    "\tcat _script | vek -n > script.ou & # execute _script\n",
    "\techo \"aaa=1\\n bbb=2.\" | cat - _script | vek -n # enter parameters aaa and bbb used in _script\n",
    "--- Unix> pass arguments to vek  ---\n",
    "\t vek -a \"arg1 arg2 arg3 ..\" # stored in s_vekargs vek variable\n"};

const char kEsc[] = "\033";

int terminalWidth() {
  struct winsize w;
  if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &w) == 0 && w.ws_col >= 20) return w.ws_col;
  return 80;
}

std::string separator() { return std::string(static_cast<size_t>(terminalWidth() - 1), '_') + "\n\n"; }

// The manual's path from the installation directory: a trailing slash of
// the directory gives way to the leading one of the rest.
std::string manualPath(bool builtIn) {
  std::string home = settingText("s_vekhome");
  if (!home.empty() && (home.back() == '/' || home.back() == '\\')) home.pop_back();
  char rest[300];
  std::snprintf(rest, sizeof rest, "/man/vek/%s%s", builtIn ? settingText("s_lib") : "vek", ".htm");
  return home + rest;
}

bool sameText(const char* a, const char* b) {
  for (; *a && *b; a++, b++)
    if (std::tolower(static_cast<unsigned char>(*a)) != std::tolower(static_cast<unsigned char>(*b))) return false;
  return *b == 0;
}

// Whether text at p is the tag named (letters in any case) followed by
// the end of its name.
bool isTag(const char* p, const char* name) {
  const size_t n = std::strlen(name);
  for (size_t i = 0; i < n; i++)
    if (!p[i] || std::tolower(static_cast<unsigned char>(p[i])) != name[i]) return false;
  const char c = p[n];
  return c == '>' || c == ' ' || c == '\t' || c == 0;
}

bool isCommandWord(const char* word) {
  for (int i = 0; i < VK_N_COMMANDS; i++)
    if (commands_[i] && std::strcmp(commands_[i], word) == 0) return true;
  return false;
}

// ---- one line

std::string entities(const char* line) {
  std::string out;
  for (const char* p = line; *p; p++) {
    if (*p == '&') {
      struct Entity {
        const char* name;
        char c;
      };
      static const Entity kEntities[] = {{"amp;", '&'}, {"gt;", '>'}, {"lt;", '<'}, {"nbsp;", ' '}};
      bool done = false;
      for (const Entity& e : kEntities)
        if (sameText(p + 1, e.name)) {
          out += e.c;
          p += std::strlen(e.name);
          done = true;
          break;
        }
      if (done) continue;
    }
    out += *p;
  }
  return out;
}

// ---- the renderer

struct Renderer {
  std::string line;   // the output line being built
  int visible = 0;    // its characters that are not escape sequences
  int indent = 1;
  int listLevel = 1;  // the indent of the list items
  int ordered[8] = {0};
  int depth = 0;      // list nesting
  bool pre = false;
  bool underline = false;  // inside a link
  int width = 80;

  void flush() {
    if (!pre)
      while (!line.empty() && line.back() == ' ') line.pop_back();
    // The line holds its entities read already; wr1ln reads them again.
    std::string guarded;
    for (char c : line) guarded += c == '&' ? std::string("&amp;") : std::string(1, c);
    wr1ln(std::string(static_cast<size_t>(indent), ' ').c_str(), guarded.c_str());
    line.clear();
    visible = 0;
  }
  void breakLine() {
    if (!line.empty()) flush();
  }
  void empty() { wr1ln("", ""); }
  void escape(const char* code) {
    line += kEsc;
    line += code;
  }
  // Breaks the line at the last blank not preceded by an opening bracket
  // once it is wider than the terminal less the indent.
  void wrap() {
    const int room = width - indent;
    if (room < 8 || visible <= room) return;
    size_t cut = std::string::npos;
    int seen = 0;
    for (size_t i = 0; i < line.size(); i++) {
      if (line[i] == '\033') {
        while (i < line.size() && line[i] != 'm') i++;
        continue;
      }
      if (++seen > room) break;
      if (line[i] == ' ' && i > 0 && !std::strchr("([{", line[i - 1])) cut = i;
    }
    std::string rest;
    if (cut == std::string::npos || cut == 0) {
      // No blank to break at: cut short and mark the cut.
      size_t at = 0;
      for (int n = 0; at < line.size() && n < room - 1; at++) {
        if (line[at] == '\033') {
          while (at + 1 < line.size() && line[at] != 'm') at++;
          continue;
        }
        n++;
      }
      if (at > line.size()) at = line.size();
      rest = line.substr(at);
      line = line.substr(0, at) + "\\";
    } else {
      rest = line.substr(cut + 1);
      line.resize(cut);
    }
    flush();
    for (char c : rest) add(c);
  }
  void add(char c) {
    // Control bytes of the manual never reach the terminal: every escape
    // sequence in a line is the renderer's own.
    if (static_cast<unsigned char>(c) < 0x20 && c != '\t') c = ' ';
    line += c;
    visible++;
    wrap();
  }
  void text(const char* p, size_t n) {
    for (size_t i = 0; i < n; i++) add(p[i]);
  }
};

// Applies the tag whose text (between the brackets) is tag. Returns false
// at a rule that ends the section.
bool applyTag(Renderer& r, const std::string& tag) {
  const char* t = tag.c_str();
  if (isTag(t, "br") || isTag(t, "/tr")) {
    r.breakLine();
  } else if (isTag(t, "p")) {
    r.breakLine();
    r.empty();
  } else if (isTag(t, "pre") || isTag(t, "/pre")) {
    r.breakLine();
    r.pre = t[0] != '/';
    if (!r.pre) r.empty();
  } else if (isTag(t, "h1") || isTag(t, "h2") || isTag(t, "h3")) {
    r.breakLine();
    r.indent = 12 - 3 * (t[1] - '1');
  } else if (isTag(t, "/h1") || isTag(t, "/h2") || isTag(t, "/h3")) {
    r.breakLine();
    r.indent = r.listLevel;
  } else if (isTag(t, "hr")) {
    r.breakLine();
    wrou("%s", separator().c_str());
    return false;
  } else if (isTag(t, "ul") || isTag(t, "ol")) {
    r.breakLine();
    if (r.listLevel + 2 <= 12) r.listLevel += 2;
    if (r.depth < 7) r.depth++;
    r.ordered[r.depth] = t[0] == 'o' || t[0] == 'O' ? 1 : 0;
    r.indent = r.listLevel;
  } else if (isTag(t, "/ul") || isTag(t, "/ol")) {
    r.breakLine();
    r.listLevel = r.listLevel > 3 ? r.listLevel - 2 : 1;
    if (r.depth > 0) r.depth--;
    r.indent = r.listLevel;
  } else if (isTag(t, "li")) {
    r.breakLine();
    if (r.ordered[r.depth]) {
      char mark[16];
      std::snprintf(mark, sizeof mark, "%d. ", r.ordered[r.depth]++);
      r.text(mark, std::strlen(mark));
    } else {
      r.text("* ", 2);
    }
  } else if (isTag(t, "b")) {
    r.escape("[1m");
  } else if (isTag(t, "i")) {
    r.escape("[2m");
  } else if (isTag(t, "/b") || isTag(t, "/i")) {
    r.escape("[m");
  } else if (isTag(t, "/a")) {
    if (r.underline) r.escape("[m");
    r.underline = false;
  } else if (isTag(t, "a") && std::strstr(t, "href")) {
    r.escape("[4m");
    r.underline = true;
  } else if (isTag(t, "sup")) {
    r.add('^');
  } else if (isTag(t, "td")) {
    if (std::strstr(t, "rowspan")) r.breakLine();
    r.add('\t');
  }
  return true;
}

// The anchor name of an "<a name" tag at p, or an empty text.
bool anchorAt(const char* p, std::string* name, const char** end) {
  if (!(p[0] == '<' && (p[1] == 'a' || p[1] == 'A') && (p[2] == ' ' || p[2] == '\t'))) return false;
  const char* q = p + 2;
  while (*q == ' ' || *q == '\t') q++;
  if (!sameText(q, "name")) return false;
  const char* close = std::strchr(q, '>');
  *end = close;
  if (close) name->assign(q, static_cast<size_t>(close - q));
  return true;
}

// The manual loaded whole; false when it cannot be read (the file layer
// says why). It lies in the installation directory, for pages too.
bool loadManual(const std::string& path) {
  PageOwnDataRead own;
  return bopen(0, path.c_str()) != nullptr;
}

// Renders the sections whose anchors hold topic (whitespace removed).
int render(const std::string& topic) {
  const bool commandTopic = isCommandWord(topic.c_str());
  Renderer r;
  r.width = terminalWidth();
  bool printing = false, comment = false;
  int number = 0;
  std::string tag;
  brewind();
  for (char* line = bgets(); line; line = bgets()) {
    number++;
    if (sh->userInterrupt) break;
    const char* p = line;
    while (*p) {
      if (comment) {
        const char* e = std::strstr(p, "-->");
        if (!e) break;
        p = e + 3;
        comment = false;
        continue;
      }
      std::string anchor;
      const char* anchorEnd = nullptr;
      if (anchorAt(p, &anchor, &anchorEnd)) {
        if (!anchorEnd) return wrer("[1036] missing >-bracket in line %d", number);
        const bool match = anchor.find(topic) != std::string::npos && anchor.find("abc_") == std::string::npos;
        if (match && !printing) {
          printing = true;
          r.indent = r.listLevel = 1;
        } else if (printing && !match && !commandTopic) {
          // An empty anchor (a blank and the closing tag) goes on.
          const char* after = anchorEnd + 1;
          if (!(after[0] == ' ' && sameText(after + 1, "</a>")) && !(after[0] == '<' && sameText(after, "</a>"))) {
            r.breakLine();
            wrou("%s", separator().c_str());
            printing = false;
          }
        }
        p = anchorEnd + 1;
        continue;
      }
      if (p[0] == '<' && p[1] == '!' && p[2] == '-' && p[3] == '-') {
        comment = true;
        p += 4;
        continue;
      }
      if (*p == '<') {
        const char* close = std::strchr(p, '>');
        if (!close) {
          // A tag may not run over its line; in preformatted text neither.
          return wrer("[1037] missing >-bracket in line %d", number);
        }
        tag.assign(p + 1, static_cast<size_t>(close - p - 1));
        p = close + 1;
        if (printing && !applyTag(r, tag)) printing = false;
        continue;
      }
      if (printing) {
        // Entities are read whole so that a line break never splits one.
        if (*p == '&') {
          const char* semi = std::strchr(p, ';');
          if (semi && semi - p <= 6) {
            std::string e = entities(std::string(p, static_cast<size_t>(semi - p + 1)).c_str());
            r.text(e.data(), e.size());
            p = semi + 1;
            continue;
          }
        }
        r.add(*p);
      }
      p++;
    }
    if (printing) {
      if (r.pre)
        r.breakLine();
      else if (!r.line.empty() && r.line.back() != ' ')
        r.add(' ');
    }
  }
  if (printing) r.breakLine();
  return 1;
}

// ---- syntax lines

// A line break, paragraph, heading or anchor ends a syntax entry.
bool endsEntry(const std::string& tag) {
  const char* t = tag.c_str();
  if (isTag(t, "br") || isTag(t, "p")) return true;
  if (t[0] == '/') t++;
  if ((t[0] == 'h' || t[0] == 'H') && (isTag(t, "h") || std::isdigit(static_cast<unsigned char>(t[1])))) return true;
  return isTag(tag.c_str(), "a") && std::strstr(tag.c_str(), "name");
}

// The value of an anchor's name="..." text.
std::string anchorName(const std::string& anchor) {
  size_t eq = anchor.find('=');
  if (eq == std::string::npos) return std::string();
  std::string v = anchor.substr(eq + 1);
  size_t a = v.find_first_not_of(" \t\"'");
  if (a == std::string::npos) return std::string();
  v.erase(0, a);
  size_t b = v.find_first_of("\"' \t");
  if (b != std::string::npos) v.resize(b);
  return v;
}

// Prints the entry text from p (tags removed) up to the tag that ends it;
// the link target follows. Returns false after a broken tag.
bool printEntry(const char* p, const char* link, int message) {
  std::string out;
  while (*p) {
    if (*p == '<') {
      const char* close = std::strchr(p, '>');
      if (!close) {
        wrer(message == 1043 ? "[1043] missing >-bracket in context \"%s\"" : "[1042] missing >-bracket in context \"%s\"",
             p);
        return false;
      }
      std::string t(p + 1, static_cast<size_t>(close - p - 1));
      if (endsEntry(t)) {
        wrou("%s", entities(out.c_str()).c_str());
        if (link) wrou(" ==> %s\n", link);
        else wrou("\n");
        return true;
      }
      p = close + 1;
      continue;
    }
    out += *p++;
  }
  wrou("%s", entities(out.c_str()).c_str());
  if (link) wrou(" ==> %s\n", link);
  else wrou("\n");
  return true;
}

void debugMarker(const char* name) {
  if (settingOn("l_bug")) wrou("~~~~~~~~~~~~~~~~~~~~|%s|~~~\n", name);
}

}  // namespace helpweb

void wr1ln(const char* indent, const char* line) {
  wrou("%s%s\n", indent ? indent : "", helpweb::entities(line ? line : "").c_str());
}

bool helpFunctionSynt(const char* name) {
  namespace hw = helpweb;
  hw::debugMarker(name);
  const size_t n = std::strlen(name);
  bool found = false;
  brewind();
  for (char* line = bgets(); line; line = bgets()) {
    const char* p = line;
    while ((p = std::strstr(p, "<b>")) != nullptr) {
      const char* start = p + 3;
      p = start;
      if (std::strncmp(start, name, n) != 0 || start[n] != '(') continue;
      const char* close = std::strstr(start, ")</b>");
      if (!close) continue;
      std::string link;
      const char* href = std::strstr(close, "href=\"#");
      if (href) {
        const char* q = std::strchr(href + 6, '"');
        if (q) link.assign(href + 6, static_cast<size_t>(q - href - 6));
      }
      found = true;
      if (std::strncmp(start, name, 2) == 0)
        wrou(" ");
      else
        wrou(" %s : ", name);
      std::string entry(start, static_cast<size_t>(close + 1 - start));
      if (!hw::printEntry(entry.c_str(), link.empty() ? nullptr : link.c_str(), 1043)) return found;
      break;
    }
  }
  return found;
}

int helpCommandSynt(const char* name) {
  namespace hw = helpweb;
  hw::debugMarker(name);
  const size_t n = std::strlen(name);
  int found = 0;
  brewind();
  for (char* line = bgets(); line; line = bgets()) {
    const char* p = line;
    while (*p) {
      std::string anchor;
      const char* end = nullptr;
      if (!hw::anchorAt(p, &anchor, &end)) {
        p++;
        continue;
      }
      if (!end) return wrer("[1042] missing >-bracket in context \"%s\"", p);
      p = end + 1;
      const std::string v = hw::anchorName(anchor);
      if (v.compare(0, n, name) != 0 || (v.size() > n && std::isalnum(static_cast<unsigned char>(v[n])))) continue;
      found = 1;
      if (std::strstr(p, "</h3>") || std::strstr(p, "</H3>")) continue;
      const char* br = std::strstr(p, "<br>");
      std::string entry = br ? std::string(p, static_cast<size_t>(br - p)) : std::string(p);
      if (std::strncmp(v.c_str(), name, 2) == 0)
        wrou(" ");
      else
        wrou(" %s : ", name);
      if (!hw::printEntry(entry.c_str(), nullptr, 1042)) return 0;
    }
  }
  return found;
}

int vekHelp(const char* topic, const char* path) {
  namespace hw = helpweb;
  std::string what;
  for (const char* p = topic ? topic : ""; *p; p++)
    if (!std::isspace(static_cast<unsigned char>(*p))) what += *p;
  if (settingOn("l_bug")) wrou("file=%s what=%s\n", path, what.c_str());
  if (!hw::loadManual(path)) return 0;
  if (what.empty() || what == "*") {
    wrou("%s", hw::separator().c_str());
    for (const char* l : hw::kQuickHelp) {
      if (l)
        wrou("%s", l);
      else
        wrou("\thelp web html # opens $%s/man/vekman.htm document\n", "VEKHOME");
    }
    wrou("%s", hw::separator().c_str());
    bclose(0, nullptr);
    return 1;
  }
  const int result = hw::render(what);
  bclose(0, nullptr);
  return result;
}

namespace helpweb {

// The words after the verb, with (...) parts removed.
std::string topicText() {
  const char* line = sh->workLine ? sh->workLine : "";
  while (*line == ' ' || *line == '\t') line++;
  while (*line && *line != ' ' && *line != '\t') line++;  // the verb
  std::string out;
  int depth = 0;
  for (const char* p = line; *p; p++) {
    if (*p == '(') depth++;
    else if (*p == ')' && depth > 0) depth--;
    else if (!depth) out += *p;
  }
  return out;
}

// The value after "input=" (or "input =") in text, and the word after it.
bool inputOption(const std::string& text, std::string* file, std::string* topic) {
  size_t at = text.find("input");
  if (at == std::string::npos) return false;
  size_t p = at + 5;
  while (p < text.size() && text[p] == ' ') p++;
  if (p >= text.size() || text[p] != '=') return false;
  p++;
  while (p < text.size() && text[p] == ' ') p++;
  auto word = [&](std::string* out) {
    if (p < text.size() && text[p] == '"') {
      size_t q = text.find('"', p + 1);
      *out = text.substr(p + 1, q == std::string::npos ? std::string::npos : q - p - 1);
      p = q == std::string::npos ? text.size() : q + 1;
    } else {
      size_t q = text.find_first_of(" \t", p);
      *out = text.substr(p, q == std::string::npos ? std::string::npos : q - p);
      p = q == std::string::npos ? text.size() : q;
    }
    while (p < text.size() && text[p] == ' ') p++;
  };
  word(file);
  word(topic);
  return true;
}

void takeAll() {
  while (gecmar(-1)) {
  }
}

// The syntax lines of the commands or functions matching pattern in the
// loaded manual.
int listLoaded(bool functions, const std::string& pattern) {
  const char* pat = pattern.empty() ? "*" : pattern.c_str();
  if (!functions && pattern.find(' ') != std::string::npos) return helpCommandSynt(pattern.c_str());
  const char* const* names = functions ? functions_ : commands_;
  const int count = functions ? VK_N_FUNCTIONS : VK_N_COMMANDS;
  for (int i = 0; i < count; i++) {
    const char* name = names[i];
    if (!name || !name[0] || !pn_match(pat, name)) continue;
    if (functions) {
      if (!helpFunctionSynt(name)) wrou(" %s   <no parameters>\n", name);
    } else if (!helpCommandSynt(name)) {
      wrou(" %s   <undocumented>\n", name);
    }
  }
  return 1;
}

int listNames(bool functions, const std::string& pattern, const std::string& path) {
  if (!loadManual(path)) return 0;
  const int result = listLoaded(functions, pattern);
  bclose(0, nullptr);
  return result;
}

// The pattern of help function|command: a string, else the topic without
// the keyword, else everything.
std::string listPattern(const std::string& topic, const char* keyword) {
  if (const char* s = gecmst(nullptr)) return s;
  std::string t = topic;
  size_t at = t.find(keyword);
  if (at != std::string::npos) t.erase(at, std::strlen(keyword));
  std::string out;
  for (char c : t)
    if (c != ' ' && c != '\t') out += c;
  return out;
}

}  // namespace helpweb

int vkHelp() {
  namespace hw = helpweb;
  const char* engine = settingText("s_helpEngine");
  std::string topic = hw::topicText();
  const bool builtIn = std::strcmp(engine, "vek") == 0 && topic.find("web html") == std::string::npos;
  std::string path = hw::manualPath(builtIn);
  std::string file, after;
  if (hw::inputOption(topic, &file, &after)) {
    // Any local file would be rendered into output a page reads: a page
    // gets the installed manual only.
    if (pageInput() && file != path) {
      hw::takeAll();
      return wrer(PAGE_READ_REFUSED, file.c_str());
    }
    path = file;
    topic = after;
    geopst(cm_input);
  }
  const bool function = fncmop(cm_function) != 0, command = !function && fncmop(cm_command) != 0;
  if (function || command) {
    gecmop(function ? cm_function : cm_command);
    std::string pattern = hw::listPattern(topic, function ? "function" : "command");
    int result = hw::listNames(function, pattern, path);
    hw::takeAll();
    return result;
  }
  if (!builtIn) {
    hw::takeAll();
    return 0;
  }
  int result = vekHelp(topic.c_str(), path.c_str());
  hw::takeAll();
  return result;
}

namespace helpweb {

// Exactly one %s and then one %c; "%%" is text; nothing else, no widths.
bool queryFormatOk(const char* link) {
  int s = 0, c = 0;
  for (const char* p = link; *p; p++) {
    if (*p != '%') continue;
    const char d = p[1];
    if (d == '%') {
      p++;
      continue;
    }
    if (d == 's' && s == 0 && c == 0) s++;
    else if (d == 'c' && s == 1 && c == 0) c++;
    else return false;
    p++;
  }
  return s == 1 && c == 1;
}

// The rest of the command line after the verb, blanks at its ends removed.
std::string restOfLine() {
  std::string t = topicText();
  size_t a = t.find_first_not_of(" \t"), b = t.find_last_not_of(" \t");
  return a == std::string::npos ? std::string() : t.substr(a, b - a + 1);
}

// The one-letter code of the current sequence database kind.
char databaseLetter() {
  const char* kind = settingText("s_DBtype");
  return kind && kind[0] ? static_cast<char>(std::tolower(static_cast<unsigned char>(kind[0]))) : 'p';
}

// The words from the keyword link on, taken out of the command while the
// file name is looked for (its pairs hold strings) and put back at its end
// for the page writer.
class HeldBack {
public:
  explicit HeldBack(S_CMWD* from) : first_(from) {
    if (!first_ || !first_->prev) return;
    first_->prev->next = nullptr;
    first_->prev = nullptr;
  }
  ~HeldBack() {
    if (!first_) return;
    S_CMWD* last = sh->command;
    while (last->next) last = last->next;
    last->next = first_;
    first_->prev = last;
  }
  HeldBack(const HeldBack&) = delete;
  HeldBack& operator=(const HeldBack&) = delete;

private:
  S_CMWD* first_;
};

// web T: the table as an HTML page with database links (the file named in
// the command, else the table's name with ".html", in the current
// directory), then opened as a file: address.
int tablePage(const S_VATB* table) {
  const char* opened = nullptr;
  {
    HeldBack link(fncmar(WD_COMMAND, cm_link));
    opened = wr(WR_OPEN, table->name, ".html");
  }
  if (!opened) return 0;
  const std::string file = opened;
  const int written = shHtml();
  if (!wr(written ? WR_CLOSE : WR_CLOSE_FAILED, "html table", "1") || !written) return 0;
  std::string address = "file:";
  if (file[0] != '/') {
    char dir[4096];
    if (!getcwd(dir, sizeof dir))
      return wrer("[1039] cannot get pathname of current directory: %s", std::strerror(errno));
    address += std::string(dir) + "/";
  }
  return dsTxdocOpen((address + file).c_str());
}

int web() {
  S_CMWD* table = fncmar(WD_TABLECONST, 0);
  if (!table) table = fncmar(WD_TABLE, 0);
  if (table) return tablePage(static_cast<const S_VATB*>(table->value));
  if (const char* s = gecmst(nullptr)) return dsTxdocOpen(s);
  std::string query = restOfLine();
  const bool looksLikeQuery = !query.empty() && query.find(' ') == std::string::npos &&
                              (std::isdigit(static_cast<unsigned char>(query[0])) || query.find('|') != std::string::npos);
  if (!looksLikeQuery) {
    wrer("[1040] Syntax: web {T_table|u_EntrezRequest} . See also  `help web'");
    return 1;
  }
  takeAll();
  const char* link = settingText("s_webEntrezLink");
  if (!queryFormatOk(link)) return wrer("[1041] s_webEntrezLink  must contain exactly 1 %%s and 1 %%c pattern");
  char address[2048];
  std::snprintf(address, sizeof address, link, query.c_str(), databaseLetter());
  return dsTxdocOpen(address);
}

}  // namespace helpweb

int vkWeb() {
  // Every form hands a document to a viewer program, and the table form
  // writes a file in the current directory: never for a page's script.
  if (!pageMayRun(PAGE_RUN_PROGRAM, "web")) {
    helpweb::takeAll();
    return 0;
  }
  int type = WD_UNKNOWN;
  S_VALO* confirm = static_cast<S_VALO*>(fnimnaValue("l_confirm", &type));
  const bool known = confirm && type == WD_LOGICAL;
  const unsigned char kept = known ? confirm->value : 0;
  if (gecmop(cm_delete) && known) confirm->value = 0;
  const int result = helpweb::web();
  if (known) confirm->value = kept;
  return result;
}
