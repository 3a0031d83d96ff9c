// Parsing and checking of page scripts; running them is the host's main
// loop's business (host.cpp).
#include "tools/host/page.h"

#include "tools/host/options.h"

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
        char e = i + 1 < n ? line[i + 1] : '\0';
        if (e == '"' || e == '\\') word += e;
        else if (e == 'n') word += '\n';
        else {
          *error = "unknown escape in a quoted word";
          return false;
        }
        ++i;
        continue;
      }
      word += c;
    }
    ++i;
    if (i < n && line[i] != ' ' && line[i] != '\t') {
      *error = "a quoted word must end at a blank";
      return false;
    }
    words->push_back(word);
    quoted->push_back(true);
  }
  return true;
}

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
    ++number;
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
    c.quoted.assign(quoted.begin() + 1, quoted.end());
    problem = check(c);
    if (!problem.empty()) {
      *error = "line " + std::to_string(number) + ": " + problem;
      return false;
    }
    cmds.push_back(c);
  }
  out->swap(cmds);
  return true;
}
