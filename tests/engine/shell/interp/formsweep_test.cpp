// Every form the console documents, run: each command form that
// "help command" prints and each function signature that "help function"
// prints becomes calls with typed sample arguments (an object read from a
// part of 1hpv, sequences with a site, an alignment, a table with a
// chemical column, chemicals, a map, a grob, a matrix, numbers and texts):
// with its optional parts left out, with the first of each, and with each
// other keyword of a choice among keywords. The calls run in a few console
// processes; none may answer with one of the refusals below unless it is
// listed with the reason it is refused, and none may end or crash the
// process. The same calls run again from a page (vkb --page), where none
// may crash the process.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "tests/engine/testshell.h"
#include "tests/sourcedir.h"

namespace formsweep_test {

// The answers that say a form is not there at all.
const char* const kRefusals[] = {"[2796] not supported in this configuration", "not implemented"};

// The forms that are meant to answer so, each by the start of its call, the
// refusal and the reason.
struct Refused {
  const char* call;
  const char* answer;
  const char* why;
};
const Refused kRefused[] = {
    {"write", "[2796] not supported in this configuration",
     "the write verb is closed in the viewer's engine: a page never writes files through it"},
    {"print Distance({\"sweep\" \"sweep2\"} {\"sweep\" \"sweep2\"})", " not implemented",
     "string arrays are only compared byte for byte, with the keyword simple"},
};

// The commands that end the session by design.
const char* const kEnding[] = {"quit", "exit"};

// The commands that run the rest of the script in more than one process;
// each of their calls runs alone, in a process of its own.
const char* const kAlone[] = {"fork"};

// ---- the sample arguments

// What a placeholder of the documented syntax stands for, by the start of
// its name (the longest start wins), and the sample given for it. The
// numbered kinds (atoms, residues, molecules, sequences) take their sample
// by the first digit of the name; the arrays take their length from it.
struct Kind {
  const char* start;
  const char* sample;   // %d: the number in the name
  const char* second;   // the sample for the number 2 and above
};
const Kind kKinds[] = {
    {"as", "a_1hpv.a/%d/ca", nullptr},
    {"a", "a_1hpv.a/%d/ca", nullptr},
    {"rs", "a_1hpv.a/1:5", "a_1hpv.b/1:5"},
    {"ms", "a_1hpv.a", "a_1hpv.b"},
    {"os", "a_1hpv.", nullptr},
    {"obj", "a_1hpv.", nullptr},
    {"vs", "v_1hpv.a/1/*", nullptr},
    {"seq", "sq", "sq2"},
    {"ali", "al", nullptr},
    {"alignment", "al", nullptr},
    {"map", "m_map", nullptr},
    {"m", "m_map", nullptr},
    {"grob", "g_grob", nullptr},
    {"g", "g_grob", nullptr},
    {"chem", "X_chem", nullptr},
    {"X", "X_chem", nullptr},
    {"T", "tb", nullptr},
    {"t", "tb", nullptr},
    {"table", "tb", nullptr},
    {"M", "M_mat", nullptr},
    {"i", "2", nullptr},
    {"n", "2", nullptr},
    {"k", "2", nullptr},
    {"r", "1.5", nullptr},
    {"s", "\"sweep\"", nullptr},
    {"f", "\"sweep.txt\"", nullptr},
    {"l", "yes", nullptr},
    {"S", "{\"sweep\" \"sweep2\"}", nullptr},
};
const char* const kColumn = "tb.mol";  // a table's column, T.col

// Placeholders that stand for nothing a call needs.
const char* const kNothing[] = {"options", "args", "connection_options", "", "...", ".."};

// The script that makes the samples before each call: a fresh object from
// the entry's text (a page may read no file of the repository), and the
// samples that a call removed made again.
const char* const kSamples =
    "delete object\n"
    "l_info = no\n"
    "l_warn = no\n"
    "read pdb input=s_sweepPdb\n"
    "if Type(sq) != \"sequence\" then\n make sequence a_1hpv.a name=\"sq\"\n"
    " set site sq \"FT SITE 10 20 sweep site\"\nendif\n"
    "if Type(sq2) != \"sequence\" then\n make sequence a_1hpv.b name=\"sq2\"\nendif\n"
    "if Type(al) != \"alignment\" then\n align sq sq2 name=\"al\"\nendif\n"
    "if Type(tb) != \"table\" then\n group table tb Chemical({\"CCO\" \"c1ccccc1O\"}) \"mol\" {1.5 2.5} \"val\"\nendif\n"
    "if Type(X_chem) != \"parray\" then\n X_chem = Chemical({\"CCO\" \"c1ccccc1O\"})\nendif\n"
    "if Type(m_map) != \"map\" then\n make map a_1hpv.m478 1.0 name=\"m_map\"\nendif\n"
    "if Type(g_grob) != \"grob\" then\n make grob skin a_1hpv.m478 a_1hpv.m478 name=\"g_grob\"\nendif\n"
    "if Type(M_mat) != \"matrix\" then\n M_mat = Matrix(3 3 1.)\nendif\n";

// The console's settings that name programs, so that no call starts an
// editor or a viewer (a page may not change them, and starts none).
const char* const kQuietPrograms =
    "s_editor = \"true\"\ns_imageViewer = \"true\"\ns_psViewer = \"true\"\ns_printCommand = \"true\"\n";

// ---- reading the documented syntax

bool startsWith(const std::string& s, const std::string& p) { return s.compare(0, p.size(), p) == 0; }

std::string trim(const std::string& s) {
  size_t a = s.find_first_not_of(" \t");
  if (a == std::string::npos) return std::string();
  size_t b = s.find_last_not_of(" \t");
  return s.substr(a, b - a + 1);
}

// One piece of a syntax line: a word, a <placeholder>, or a choice among
// sequences of pieces ([optional], {group} or a|b).
struct Piece {
  enum Type { WORD, HOLE, OPTIONAL, CHOICE } type;
  std::string text;
  std::vector<std::vector<Piece>> choices;
};
using Pieces = std::vector<Piece>;

class SyntaxReader {
public:
  explicit SyntaxReader(const std::string& text) : s(text) {}
  // The line's alternatives (split at a blank-separated "|").
  std::vector<Pieces> read() { return sequence(0); }

private:
  bool blank(size_t i) const { return i >= s.size() || s[i] == ' ' || s[i] == '\t' || s[i] == ','; }

  std::vector<Pieces> sequence(char closer) {
    std::vector<Pieces> alternatives(1);
    while (at < s.size()) {
      char c = s[at];
      if (blank(at)) {
        at++;
      } else if (c == closer) {
        at++;
        break;
      } else if (c == ']' || c == '}' || c == '>' || c == ')') {
        at++;  // a stray closer
      } else if (c == '|') {
        at++;
        alternatives.emplace_back();
      } else {
        Piece p;
        if (!piece(&p)) continue;
        // a|b written without blanks binds the two pieces alone
        while (at + 1 < s.size() && s[at] == '|' && !blank(at + 1) && s[at + 1] != closer) {
          at++;
          Piece q;
          if (!piece(&q)) break;
          if (p.type != Piece::CHOICE || !p.text.empty()) {
            Piece choice{Piece::CHOICE, "", {{p}}};
            p = choice;
          }
          p.choices.push_back({q});
        }
        alternatives.back().push_back(p);
      }
    }
    return alternatives;
  }

  // One piece from the reading point; false for one that stands for
  // nothing (a default value in parentheses).
  bool piece(Piece* p) {
    char c = s[at];
    if (c == '[' || c == '{') {
      at++;
      *p = Piece{c == '[' ? Piece::OPTIONAL : Piece::CHOICE, c == '[' ? "[" : "", sequence(c == '[' ? ']' : '}')};
      return true;
    }
    if (c == '(') {
      int depth = 0;
      do {
        if (s[at] == '(') depth++;
        if (s[at] == ')') depth--;
        at++;
      } while (at < s.size() && depth > 0);
      return false;
    }
    if (c == '<') {
      size_t end = s.find_first_of(">[]{}<", at + 1);
      if (end == std::string::npos) end = s.size();
      *p = Piece{Piece::HOLE, trim(s.substr(at + 1, end - at - 1)), {}};
      at = end < s.size() && s[end] == '>' ? end + 1 : end;
      return true;
    }
    if (c == '"' || c == '\'') {
      size_t end = s.find(c, at + 1);
      end = end == std::string::npos ? s.size() : end + 1;
      *p = Piece{Piece::WORD, s.substr(at, end - at), {}};
      at = end;
      return true;
    }
    size_t end = at;
    while (end < s.size() && !blank(end) && !std::strchr("[]{}<>|\"'(", s[end])) end++;
    *p = Piece{Piece::WORD, s.substr(at, end - at), {}};
    at = end;
    return true;
  }

  const std::string& s;
  size_t at = 0;
};

// The kind of a placeholder name and its sample, or empty when the name
// says no kind. Bare names (strict) are only taken when they cannot be a
// keyword: one letter, or a kind's start followed by a digit, "_" or ".".
std::string sampleFor(std::string name, bool strict) {
  name = trim(name.substr(0, name.find('|')));
  name = name.substr(0, name.find('('));
  while (!name.empty() && (name[0] == '-' || name[0] == '%')) name.erase(0, 1);
  if (std::find(std::begin(kNothing), std::end(kNothing), name) != std::end(kNothing)) return std::string();
  if (startsWith(name, "f.")) return "\"sweep.txt\"";
  if ((name[0] == 'T' || name[0] == 't') && name.size() > 1 && name[1] == '.') return kColumn;
  // the start: letters up to a digit, "_", "." or the upper-case letter of
  // a camel-cased name ("seqGroup", "iConf")
  size_t n = 0;
  while (n < name.size() && std::isalpha(static_cast<unsigned char>(name[n])) &&
         !(n > 0 && std::isupper(static_cast<unsigned char>(name[n])) &&
           std::islower(static_cast<unsigned char>(name[n - 1]))))
    n++;
  std::string start = name.substr(0, n);
  // matrices: M with its shape ("Mnk", "M3x3", "Mnx3")
  if (!start.empty() && start[0] == 'M' && start.find_first_not_of("Mnmkx") == std::string::npos) start = "M";
  const bool marked = n == name.size() || name[n] == '_' || name[n] == '.' || std::isdigit(static_cast<unsigned char>(name[n]));
  if (strict && !(name.size() == 1 || (marked && n < name.size()))) return std::string();
  // the numbers in the name: an array's length comes first ("R_3ptA"), an
  // item's number last ("seq3D1")
  std::vector<int> numbers;
  for (size_t i = n; i < name.size(); i++)
    if (std::isdigit(static_cast<unsigned char>(name[i]))) {
      if (i == n || !std::isdigit(static_cast<unsigned char>(name[i - 1]))) numbers.push_back(0);
      numbers.back() = numbers.back() * 10 + (name[i] - '0');
    }
  const bool array = start == "R" || start == "I";
  int number = numbers.empty() ? 0 : array ? numbers.front() : numbers.back();
  if (array) {
    // a cell has its edges (20 A) and right angles, a box its low corner at
    // 0 and its high one at 10; other arrays count from 1
    const bool cell = name.find("cell") != std::string::npos, box = name.find("box") != std::string::npos;
    int length = number ? std::min(number, 12) : (start == "R" ? 3 : 2);
    std::string a = "{";
    for (int i = 1; i <= length; i++) {
      int value = cell ? (i <= 3 ? 20 : 90) : box ? (i <= length / 2 ? 0 : 10) : i;
      a += (i > 1 ? " " : "") + std::to_string(value) + (start == "R" ? "." : "");
    }
    return a + "}";
  }
  for (const Kind& k : kKinds)
    if (start == k.start) {
      if (number >= 2 && k.second) return k.second;
      char text[64];
      std::snprintf(text, sizeof text, k.sample, number ? std::min(number, 9) : 1);
      return text;
    }
  return std::string();
}

// A word of a syntax line as a call has it: nothing for an ellipsis or a
// placeholder the name of which says nothing, a sample for a bare
// placeholder, otherwise the word itself.
std::string wordFor(const std::string& word) {
  if (word.find_first_not_of(".") == std::string::npos || word == "e.g." || word[0] == '%') return std::string();
  if (word[0] == '"' || word[0] == '\'') return word;
  size_t eq = word.find('=');
  if (eq != std::string::npos && eq + 1 < word.size()) {
    std::string value = sampleFor(word.substr(eq + 1), true);
    return value.empty() ? word : word.substr(0, eq + 1) + value;
  }
  std::string value = sampleFor(word, true);
  return value.empty() ? word : value;
}

// The call text of a sequence of pieces: optional parts left out, or with
// full the first choice of each; the first choice of every other choice.
void emit(const Pieces& pieces, bool full, std::vector<std::string>* out) {
  for (const Piece& p : pieces) {
    switch (p.type) {
      case Piece::WORD: {
        std::string w = wordFor(p.text);
        if (!w.empty()) out->push_back(w);
        break;
      }
      case Piece::HOLE: {
        std::string v = sampleFor(p.text, false);
        if (v.empty() && std::find(std::begin(kNothing), std::end(kNothing), p.text) == std::end(kNothing))
          v = "\"sweep\"";
        if (!v.empty()) out->push_back(v);
        break;
      }
      case Piece::OPTIONAL:
        if (full && !p.choices.empty()) emit(p.choices[0], full, out);
        break;
      case Piece::CHOICE:
        if (!p.choices.empty()) emit(p.choices[0], full, out);
        break;
    }
  }
}

// Joins the words, gluing a value to a word that ends in "=" and an
// "=value" to the word before it (window[=<s_windows>]).
std::string joined(const std::vector<std::string>& words) {
  std::string text;
  for (const std::string& w : words) {
    if (!text.empty() && text.back() != '=' && w[0] != '=') text += ' ';
    text += w;
  }
  return text;
}

bool keywordLike(const std::string& w) {
  if (w.empty() || !std::islower(static_cast<unsigned char>(w[0]))) return false;
  for (char c : w)
    if (!std::islower(static_cast<unsigned char>(c))) return false;
  return sampleFor(w, true).empty();
}

// The pieces with one keyword choice made: for every choice (optional or
// not) among plain keywords, each keyword but the first (the full call has
// that one) in its place, the rest as they were.
std::vector<Pieces> keywordChoices(const Pieces& pieces) {
  std::vector<Pieces> variants;
  for (size_t i = 0; i < pieces.size(); i++) {
    const Piece& p = pieces[i];
    if (p.type != Piece::OPTIONAL && p.type != Piece::CHOICE) continue;
    for (size_t k = 1; k < p.choices.size(); k++) {
      const Pieces& c = p.choices[k];
      if (c.size() != 1 || c[0].type != Piece::WORD || !keywordLike(c[0].text)) continue;
      Pieces v = pieces;
      v[i] = c[0];
      variants.push_back(v);
    }
  }
  return variants;
}

// The calls of one command form: for every choice among the keywords that
// begin it (make angle|distance|torsion), the form without its optional
// parts, with them, and with each other keyword of a choice.
std::vector<std::string> commandCalls(const std::string& line) {
  std::string form = line;
  size_t hash = form.find(" #");
  if (hash != std::string::npos) form = form.substr(0, hash);
  if (form.find("<undocumented>") != std::string::npos) form = trim(form.substr(0, form.find('<')));
  std::vector<Pieces> alternatives = SyntaxReader(form).read();
  if (alternatives.empty() || alternatives[0].empty()) return {};
  const Pieces& first = alternatives[0];
  // the leading keywords, each with its choices
  std::vector<std::vector<std::string>> heads;
  size_t rest = 0;
  for (; rest < first.size(); rest++) {
    const Piece& p = first[rest];
    if (p.type == Piece::WORD && (rest == 0 || keywordLike(p.text))) {
      heads.push_back({p.text});
    } else if (p.type == Piece::CHOICE && !p.text.size() && rest > 0) {
      std::vector<std::string> words;
      for (const Pieces& c : p.choices)
        if (c.size() == 1 && c[0].type == Piece::WORD && keywordLike(c[0].text)) words.push_back(c[0].text);
      if (words.size() != p.choices.size()) break;
      heads.push_back(words);
    } else {
      break;
    }
  }
  std::vector<std::string> starts{""};
  for (const auto& choice : heads) {
    std::vector<std::string> longer;
    for (const std::string& s : starts)
      for (const std::string& w : choice) longer.push_back(s.empty() ? w : s + " " + w);
    starts = longer;
  }
  Pieces tail(first.begin() + static_cast<long>(rest), first.end());
  std::vector<std::string> calls;
  for (const std::string& start : starts) {
    for (bool full : {false, true}) {
      std::vector<std::string> words{start};
      emit(tail, full, &words);
      calls.push_back(joined(words));
    }
    for (const Pieces& v : keywordChoices(tail)) {
      std::vector<std::string> words{start};
      emit(v, false, &words);
      calls.push_back(joined(words));
    }
  }
  return calls;
}

// The calls of one function signature "Name( arguments ) ==> #Name": the
// value printed, without its optional arguments, with them, and with each
// other keyword of a choice.
std::vector<std::string> functionCalls(const std::string& line) {
  size_t arrow = line.find(" ==> ");
  std::string form = trim(line.substr(0, arrow));
  size_t colon = form.find(" : ");  // an entry listed under another name
  if (colon != std::string::npos) form = trim(form.substr(colon + 3));
  size_t open = form.find('(');
  size_t close = form.rfind(')');
  if (open == std::string::npos || close == std::string::npos || close < open) return {};
  const std::string name = trim(form.substr(0, open));
  if (name.empty() || !std::isupper(static_cast<unsigned char>(name[0]))) return {};
  std::vector<Pieces> alternatives = SyntaxReader(form.substr(open + 1, close - open - 1)).read();
  std::vector<std::string> calls;
  for (bool full : {false, true}) {
    std::vector<std::string> words;
    if (!alternatives.empty()) emit(alternatives[0], full, &words);
    calls.push_back("print " + name + "(" + joined(words) + ")");
  }
  if (!alternatives.empty())
    for (const Pieces& v : keywordChoices(alternatives[0])) {
      std::vector<std::string> words;
      emit(v, false, &words);
      calls.push_back("print " + name + "(" + joined(words) + ")");
    }
  return calls;
}

// Whether the call's first word is one of the verbs.
template <size_t N>
bool isVerb(const std::string& call, const char* const (&verbs)[N]) {
  const std::string verb = call.substr(0, call.find(' '));
  return std::find_if(std::begin(verbs), std::end(verbs), [&](const char* v) { return verb == v; }) != std::end(verbs);
}

// ---- running the console

std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void writeText(const std::string& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary);
  out << text;
}

double now() {
  timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

// A console process on a script, its output and error in one file, its
// input empty, in its own process group so that whatever it starts goes
// with it when it hangs.
struct Run {
  pid_t pid = -1;
  std::string output;
  size_t seen = 0;      // output size at the last look
  double quietSince = 0;
  int status = 0;
  bool hung = false;
};

#ifdef VKB_CONSOLE
void start(Run* r, const std::string& dir, const std::string& script, bool page) {
  r->pid = fork();
  if (r->pid == 0) {
    setpgid(0, 0);
    if (chdir(dir.c_str()) != 0) _exit(126);
    int in = open("/dev/null", O_RDONLY);
    int out = open(r->output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    dup2(in, 0);
    dup2(out, 1);
    dup2(out, 2);
    if (page) execl(VKB_CONSOLE, VKB_CONSOLE, "--page", script.c_str(), static_cast<char*>(nullptr));
    else execl(VKB_CONSOLE, VKB_CONSOLE, script.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  r->quietSince = now();
}

// Waits for all the runs; one that prints nothing for a minute is taken
// as hung and stopped with its group.
void finish(std::vector<Run>* runs) {
  size_t open = runs->size();
  while (open) {
    open = 0;
    for (Run& r : *runs) {
      if (r.pid < 0) continue;
      // Ended: while it is not yet reaped its group is still its own, so
      // what it left running can be stopped with it.
      siginfo_t info;
      info.si_pid = 0;
      if (waitid(P_PID, static_cast<id_t>(r.pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid == r.pid) {
        kill(-r.pid, SIGKILL);
        waitpid(r.pid, &r.status, 0);
        r.pid = -1;
        continue;
      }
      open++;
      struct stat st;
      size_t size = stat(r.output.c_str(), &st) == 0 ? static_cast<size_t>(st.st_size) : 0;
      if (size != r.seen) {
        r.seen = size;
        r.quietSince = now();
      } else if (now() - r.quietSince > 60) {
        r.hung = true;
        kill(-r.pid, SIGKILL);
      }
    }
    if (open) usleep(20000);
  }
}
#endif

// One call and what came of it.
struct Call {
  std::string text;
  std::vector<std::string> forms;  // the documented lines it comes from
  std::string said;                // its output
  std::string end;                 // why the process ended in it, if it did
  bool ran = false;
};

// A part of the entry 1hpv, as assignments of its text line by line (a
// command line holds less than the whole text): its records but for the
// atoms, then residues 1 to 30 of both chains, the inhibitor and ten
// waters, so that the calls that work on a whole object take no long.
// Empty when the entry cannot be read.
std::string entryText() {
  std::ifstream in(testsource::sourceDir() + "/examples/1hpv.pdb");
  if (!in) return std::string();
  std::string text = "s_sweepPdb = \"\"\n", line;
  int waters = 0, lastWater = -1;
  while (std::getline(in, line)) {
    if ((startsWith(line, "ATOM") || startsWith(line, "HETATM")) && line.size() > 26) {
      const std::string residue = line.substr(17, 3);
      const int number = std::atoi(line.substr(22, 4).c_str());
      if (residue == "HOH") {
        if (number != lastWater) waters++;
        lastWater = number;
        if (waters > 10) continue;
      } else if (residue != "478" && number > 30) {
        continue;
      }
    }
    std::string quoted;
    for (char c : line) {
      if (c == '"' || c == '\\') quoted += '\\';
      quoted += c;
    }
    text += "s_sweepPdb = s_sweepPdb + \"" + quoted + "\\n\"\n";
  }
  return text;
}

// The script of calls[from, to): before each call a marker with its
// number, a check that the entry's text survived the calls before (when it
// did not, the process ends there and the call runs again in a fresh one),
// the samples and a second marker. The markers are words the console does
// not know: their error goes out at once, after all the output before it,
// so that a process that dies leaves the number of the call it died in.
std::string script(const std::vector<Call>& calls, size_t from, size_t to, const std::string& entry, bool page) {
  std::string text = page ? std::string() : kQuietPrograms;
  text += entry;
  for (size_t i = from; i < to; i++) {
    text += "@@call" + std::to_string(i) + "\n";
    text += "if Type(s_sweepPdb) != \"string\" then\n print \"@@lost\"\n quit\nendif\n";
    text += kSamples;
    text += "@@ready\n";
    text += calls[i].text + "\n";
  }
  text += "print \"@@done\"\n";
  return text;
}

// How far a run came: the first call it did not finish (the end of its
// part when it finished them all), whether that call had its samples, and
// what ended the run early.
struct Reach {
  size_t stop = 0;
  bool ready = false;   // the call at stop was started
  bool lost = false;    // the samples were gone at stop
  bool done = false;    // every call ran
  bool timeUp = false;  // a page's time ran out
};

// Reads a run's output into the calls it reached.
Reach collect(const std::string& output, std::vector<Call>* calls, size_t from, size_t to) {
  std::istringstream in(output);
  std::string line;
  long current = -1;
  Reach r;
  while (std::getline(in, line)) {
    if (line.find("@@call") != std::string::npos) {
      current = std::atol(line.c_str() + line.find("@@call") + 6);
      r.ready = false;
    } else if (line.find("@@ready") != std::string::npos) {
      r.ready = true;
    } else if (startsWith(line, "@@lost")) {
      r.lost = true;
    } else if (startsWith(line, "@@done")) {
      r.done = true;
    } else {
      if (line.find("[3266] a script from a web page ran for more than") != std::string::npos) r.timeUp = true;
      if (current >= 0 && r.ready) (*calls)[static_cast<size_t>(current)].said += line + "\n";
    }
  }
  r.stop = r.done ? to : current < 0 ? from : static_cast<size_t>(current);
  return r;
}

#ifdef VKB_CONSOLE
// Runs all the calls, in four processes at first; a process that ends
// before its last call is started again after the call it ended in
// (or at that call, when the samples were lost before it).
void runAll(std::vector<Call>* calls, const std::string& dir, bool page) {
  const std::string entry = entryText();
  ASSERT_FALSE(entry.empty()) << testsource::sourceDir() << "/examples/1hpv.pdb cannot be read";
  struct Part {
    size_t from, to;
  };
  std::vector<Part> parts;
  const size_t kProcesses = 4;
  size_t shared = 0;  // the calls that may share a process come first
  while (shared < calls->size() && !isVerb((*calls)[shared].text, kAlone)) shared++;
  size_t step = (shared + kProcesses - 1) / kProcesses;
  for (size_t from = 0; from < shared; from += step) parts.push_back({from, std::min(from + step, shared)});
  for (size_t alone = shared; alone < calls->size(); alone++) parts.push_back({alone, alone + 1});
  int round = 0;
  while (!parts.empty()) {
    std::vector<Run> runs(parts.size());
    for (size_t i = 0; i < parts.size(); i++) {
      const std::string name = dir + "/sweep" + std::to_string(round) + "_" + std::to_string(i);
      writeText(name + ".vek", script(*calls, parts[i].from, parts[i].to, entry, page));
      runs[i].output = name + ".out";
      start(&runs[i], dir, name + ".vek", page);
    }
    finish(&runs);
    std::vector<Part> again;
    for (size_t i = 0; i < parts.size(); i++) {
      const Reach r = collect(readFile(runs[i].output), calls, parts[i].from, parts[i].to);
      for (size_t c = parts[i].from; c < std::min(r.stop + (r.ready ? 1 : 0), parts[i].to); c++) (*calls)[c].ran = true;
      std::remove((runs[i].output).c_str());
      std::remove((dir + "/sweep" + std::to_string(round) + "_" + std::to_string(i) + ".vek").c_str());
      if (r.done) continue;
      // Lost samples, or a page out of time before its call began: that
      // call again, in a fresh process.
      if ((r.lost || (r.timeUp && !r.ready)) && r.stop > parts[i].from) {
        again.push_back({r.stop, parts[i].to});
        continue;
      }
      if (r.lost) {
        ADD_FAILURE() << "the samples are missing at the first call of a process: " << (*calls)[r.stop].text;
        continue;
      }
      Call& c = (*calls)[r.stop];
      const int st = runs[i].status;
      if (r.timeUp) c.end = std::string();  // the page ran out of time in this call
      else if (runs[i].hung) c.end = "printed nothing for a minute";
      else if (WIFSIGNALED(st)) c.end = std::string("died of signal ") + strsignal(WTERMSIG(st));
      else c.end = "ended the process with status " + std::to_string(WEXITSTATUS(st));
      if (r.stop + 1 < parts[i].to) again.push_back({r.stop + 1, parts[i].to});
    }
    parts = again;
    round++;
  }
}

// The documented lines of "help command" or "help function".
std::vector<std::string> helpLines(const std::string& dir, const std::string& topic) {
  std::vector<Run> runs(1);
  writeText(dir + "/help.vek", "help " + topic + "\n");
  runs[0].output = dir + "/help.out";
  start(&runs[0], dir, dir + "/help.vek", false);
  finish(&runs);
  std::istringstream in(readFile(runs[0].output));
  std::vector<std::string> lines;
  std::string line;
  while (std::getline(in, line))
    if (!trim(line).empty()) lines.push_back(trim(line));
  return lines;
}

// Every call of every documented form, each call once.
std::vector<Call> allCalls(const std::string& dir) {
  std::vector<Call> calls;
  std::map<std::string, size_t> index;
  auto add = [&](const std::string& form, const std::vector<std::string>& texts) {
    for (const std::string& t : texts) {
      auto at = index.find(t);
      if (at == index.end()) {
        index[t] = calls.size();
        calls.push_back(Call{t, {form}, "", "", false});
      } else {
        calls[at->second].forms.push_back(form);
      }
    }
  };
  for (const std::string& line : helpLines(dir, "command")) add(line, commandCalls(line));
  for (const std::string& line : helpLines(dir, "function")) add(line, functionCalls(line));
  std::stable_partition(calls.begin(), calls.end(), [](const Call& c) { return !isVerb(c.text, kAlone); });
  return calls;
}
#endif

const Refused* refusedFor(const std::string& call) {
  for (const Refused& r : kRefused)
    if (startsWith(call, r.call)) return &r;
  return nullptr;
}


// ---- the reading of the syntax, on lines of each shape

TEST(FormSweepSyntax, CommandFormsBecomeCalls) {
  struct Case {
    const char* line;
    std::vector<std::string> calls;
  };
  const Case cases[] = {
      {"make angle|distance|torsion <as1> <as2> .. [name=<s>]",
       {"make angle a_1hpv.a/1/ca a_1hpv.a/2/ca", "make angle a_1hpv.a/1/ca a_1hpv.a/2/ca name=\"sweep\"",
        "make distance a_1hpv.a/1/ca a_1hpv.a/2/ca", "make distance a_1hpv.a/1/ca a_1hpv.a/2/ca name=\"sweep\"",
        "make torsion a_1hpv.a/1/ca a_1hpv.a/2/ca", "make torsion a_1hpv.a/1/ca a_1hpv.a/2/ca name=\"sweep\""}},
      {"align [heavy] <ms1> <ms2> [<i_window>(15)] [<r_seqWeight>] .. # 3D alignment",
       {"align a_1hpv.a a_1hpv.b", "align heavy a_1hpv.a a_1hpv.b 2 1.5"}},
      {"delete chemical chemarray {[hydrogens]|[bond]}",
       {"delete chemical chemarray", "delete chemical chemarray hydrogens"}},
      {"align number <ms>|{<rs> [molecule]} <s>|<i_start>|<I>|<S>",
       {"align number a_1hpv.a \"sweep\"", "align number a_1hpv.a \"sweep\""}},
      {"make grob <M_matrixName> [ solid ] [ bar [ box ] ] [ color ]",
       {"make grob M_mat", "make grob M_mat solid bar box color"}},
      {"make map cell <R_6cellParameters> <I_3NofSteps> [ <R_6box> | <I_6box> ]",
       {"make map cell {20. 20. 20. 90. 90. 90.} {1 2 3}",
        "make map cell {20. 20. 20. 90. 90. 90.} {1 2 3} {0. 0. 0. 10. 10. 10.}"}},
      {"group t.A  [ {t.B|all} \"sum[,C]\"|\"C\" ]  ...", {"group tb.mol", "group tb.mol tb.mol \"sum[,C]\""}},
      {"exit   <undocumented>", {"exit", "exit"}},
      {"display window[=<s_windows>]", {"display window", "display window=\"sweep\""}},
      {"make flat chem_array [rotate] [window=r_WidthToHeightRatio]",
       {"make flat X_chem", "make flat X_chem rotate window=1.5"}},
  };
  for (const Case& c : cases) EXPECT_EQ(commandCalls(c.line), c.calls) << c.line;
}

TEST(FormSweepSyntax, FunctionSignaturesBecomeCalls) {
  struct Case {
    const char* line;
    std::vector<std::string> calls;
  };
  const Case cases[] = {
      {"Align( <seq3D1> <seq3D2> [ distance | superimpose ] ) ==> #Align",
       {"print Align(sq sq2)", "print Align(sq sq2 distance)", "print Align(sq sq2 superimpose)"}},
      {"Abs( <i_|r_|I_|R_|M_|map_> ) ==> #Abs", {"print Abs(2)", "print Abs(2)"}},
      {"Table(<seq> site) ==> #Table", {"print Table(sq site)", "print Table(sq site)"}},
      {"Box() ==> #Box", {"print Box()", "print Box()"}},
      {"Distance( <S> <S> [simple]) ==> #Distance",
       {"print Distance({\"sweep\" \"sweep2\"} {\"sweep\" \"sweep2\"})",
        "print Distance({\"sweep\" \"sweep2\"} {\"sweep\" \"sweep2\"} simple)"}},
      {"Axis(R_12) ==> #Axis",
       {"print Axis({1. 2. 3. 4. 5. 6. 7. 8. 9. 10. 11. 12.})", "print Axis({1. 2. 3. 4. 5. 6. 7. 8. 9. 10. 11. 12.})"}},
  };
  for (const Case& c : cases) EXPECT_EQ(functionCalls(c.line), c.calls) << c.line;
}

#ifdef VKB_CONSOLE
class FormSweepTest : public testshell::ShellTest {};

TEST_F(FormSweepTest, NoFormIsRefusedOrEndsTheConsole) {
  std::vector<Call> calls = allCalls(home);
  ASSERT_GT(calls.size(), 500u) << "help command and help function list the forms";
  runAll(&calls, home, false);
  if (HasFatalFailure()) return;
  std::set<const Refused*> met;
  std::ostringstream refused, ended;
  for (const Call& c : calls) {
    if (!c.end.empty() && !isVerb(c.text, kEnding)) ended << c.text << "   (" << c.end << "; from: " << c.forms[0] << ")\n";
    if (!c.ran) continue;
    const Refused* r = refusedFor(c.text);
    const bool meant = r && c.said.find(r->answer) != std::string::npos;
    if (!meant && std::any_of(std::begin(kRefusals), std::end(kRefusals),
                              [&](const char* refusal) { return c.said.find(refusal) != std::string::npos; }))
      refused << c.text << "   (from: " << c.forms[0] << ")\n" << c.said;
    if (meant) met.insert(r);
  }
  if (!refused.str().empty()) ADD_FAILURE() << "forms refused without a reason:\n" << refused.str();
  if (!ended.str().empty()) ADD_FAILURE() << "forms that ended the console:\n" << ended.str();
  for (const Refused& r : kRefused)
    EXPECT_EQ(met.count(&r), 1u) << r.call << " was not answered \"" << r.answer << "\" (" << r.why << ")";
}

TEST_F(FormSweepTest, NoFormCrashesAPage) {
  std::vector<Call> calls = allCalls(home);
  ASSERT_GT(calls.size(), 500u);
  runAll(&calls, home, true);
  if (HasFatalFailure()) return;
  std::ostringstream crashed;
  for (const Call& c : calls)
    if (!c.end.empty() && !isVerb(c.text, kEnding))
      crashed << c.text << "   (" << c.end << "; from: " << c.forms[0] << ")\n" << c.said;
  if (!crashed.str().empty()) ADD_FAILURE() << "forms that crashed a page:\n" << crashed.str();
}
#endif

}  // namespace formsweep_test
