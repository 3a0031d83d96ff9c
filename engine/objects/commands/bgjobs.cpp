// Background jobs: make background starts outside commands through /bin/sh
// as a job of the child-process table, with the job's file names put into
// the commands and a shell command kept for its completion; the job
// bookkeeping table; and the alias command.
#include "engine/objects/commands/bgjobs.h"

#include <unistd.h>  // for close

#include <cstdlib>
#include <cstring>
#include <string>

#include "engine/shell/interp/cmwords.h"
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/pagegate.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/interp/vocabulary.h"
#include "engine/shell/vars/vardelete.h"  // dtAlias
#include "engine/shell/vars/varstore.h"
#include "engine/shell/vars/vkvars.h"
#include "engine/util/childproc.h"
#include "engine/util/filehelp.h"  // tmpFileName
#include "engine/util/vkalloc.h"

namespace bgjobs {

const char kSyntax[] =
    "Syntax:\n  make background <s_external_cmds> [command= <s_vekCmdsUponCompletion] [info= <s_Message>] "
    "[name=<s_jobName>]\n";
const char kDefaultInfo[] = "background job '%1' completed.\n Press OK to load the results";
enum { JOB_NAME_MAX = 126, ALIAS_NAME_MAX = ALIAS_NAME_SIZE - 1, ALIASES_MAX = 198 };

// The completion texts of the jobs, one pair per slot of the process
// table: the slot's record only points at them, and a slot taken again
// frees what its last job left.
char* ownedDone[VK_MAX_PROCESSES];
char* ownedInfo[VK_MAX_PROCESSES];

// text for /bin/sh as one word: single quotes, a quote inside closed,
// escaped and reopened. Nothing inside single quotes is expanded.
std::string shellQuoted(const std::string& text) {
  std::string q = "'";
  for (char c : text) {
    if (c == '\'') q += "'\\''";
    else q += c;
  }
  return q + "'";
}

// One pass over text: every occurrence of a word of `words` becomes its
// replacement. Replaced text is never searched again, so a name that
// holds one of the words stays whole.
std::string replaceWords(const char* text, const char* const* words, const std::string* by, int n) {
  std::string out;
  for (const char* p = text; *p;) {
    int hit = -1;
    for (int k = 0; k < n && hit < 0; k++)
      if (std::strncmp(p, words[k], std::strlen(words[k])) == 0) hit = k;
    if (hit < 0) {
      out += *p++;
      continue;
    }
    out += by[hit];
    p += std::strlen(words[hit]);
  }
  return out;
}

// The slot of a table record, or -1 for a record outside the table.
int slotOf(const S_CHILDPROC* d) {
  int used = 0;
  S_CHILDPROC* table = processTable(&used);
  return d >= table && d < table + VK_MAX_PROCESSES ? static_cast<int>(d - table) : -1;
}

// Gives the table record its completion command and message.
bool keepCompletion(S_CHILDPROC* d, const std::string& done, const char* info) {
  int slot = slotOf(d);
  if (slot < 0) return false;
  std::free(ownedDone[slot]);
  std::free(ownedInfo[slot]);
  ownedDone[slot] = msncpy(done.c_str(), -1);
  ownedInfo[slot] = msncpy(info, -1);
  d->onDone = ownedDone[slot];
  d->info = ownedInfo[slot];
  return d->onDone && d->info;
}

// A simple job keeps no record: its streams are not read, so they go to
// /dev/null and the engine's ends are closed.
int startSimple(const char* commands, const char* name) {
  S_CHILDPROC d;
  std::memset(&d, 0, sizeof d);
  std::strcpy(d.name, name);
  std::string text = std::string("exec </dev/null >/dev/null 2>&1\n") + commands;
  if (!startProcess(nullptr, text.c_str(), &d, 0, 0)) return wrer(" can not start '%s'", commands);
  for (int fd : {d.fdIn, d.fdOut, d.fdErr})
    if (fd >= 0) close(fd);
  return 1;
}

int startJob(const char* commands, const char* name) {
  S_CHILDPROC* d = getNewProcess();
  if (!d) return wrer("too many processes are running");
  std::strcpy(d->name, name);
  std::string quotedName = "\"" + std::string(name) + "\"";
  const char* output[] = {"OUTPUT"};
  std::string done = replaceWords(geopst1(cm_command, ""), output, &quotedName, 1);
  if (!keepCompletion(d, done, geopst1(cm_info, kDefaultInfo))) return 0;
  char* text = jobShellText(commands, name);
  if (!text) return 0;
  int started = startProcess(nullptr, text, d, 0, 0);
  std::free(text);
  if (!started) {
    d->pid = 0;  // the slot stays free
    return wrer(" can not start '%s'", commands);
  }
  return 1;
}

// ---- aliases

struct AliasLine {
  std::string name;
  std::string definition;
};

bool isBlank(char c) { return c == ' ' || c == '\t'; }

// The words of the line as typed: the verb, the name, then the rest from
// its first non-blank character (the line end cut).
AliasLine splitAliasLine(const char* line) {
  AliasLine a;
  const char* p = line ? line : "";
  while (isBlank(*p)) p++;
  while (*p && !isBlank(*p)) p++;
  while (isBlank(*p)) p++;
  const char* name = p;
  while (*p && !isBlank(*p) && *p != '\n' && *p != '\r') p++;
  a.name.assign(name, static_cast<size_t>(p - name));
  while (isBlank(*p)) p++;
  a.definition = p;
  while (!a.definition.empty() && (a.definition.back() == '\n' || a.definition.back() == '\r')) a.definition.pop_back();
  return a;
}

S_ALIAS* findAlias(const std::string& name) {
  for (int i = 0; sh->aliases && i < sh->nAliases; i++) {
    S_ALIAS& a = sh->aliases[i];
    if (a.nameLength == static_cast<int>(name.size()) && std::strncmp(a.name, name.c_str(), name.size()) == 0)
      return &a;
  }
  return nullptr;
}

// 1 when the shell knows the word (vocabulary word, variable, number),
// with its type and code.
int knownWord(const std::string& word, int* type, long* code) {
  S_CMWD probe;
  std::memset(&probe, 0, sizeof probe);
  S_CMWD* saved = sh->classifiedWord;
  sh->classifiedWord = &probe;
  int known = vkfnwd(word.c_str(), static_cast<int>(word.size()));
  sh->classifiedWord = saved;
  *type = probe.type;
  *code = probe.code;
  return known;
}

int addAlias(const AliasLine& line) {
  if (sh->nAliases >= ALIASES_MAX) return wrer("[1917a] too many aliases n=%d", ALIASES_MAX);
  char* text = msncpy(line.definition.c_str(), -1);
  if (!text) return 0;
  S_ALIAS& a = sh->aliases[sh->nAliases++];
  std::memset(&a, 0, sizeof a);
  std::memcpy(a.name, line.name.data(), line.name.size());
  a.nameLength = static_cast<int>(line.name.size());
  a.text = text;
  return 1;
}

}  // namespace bgjobs

char* jobShellText(const char* commands, const char* name) {
  using namespace bgjobs;
  const char* words[] = {"INPUT", "OUTPUT"};
  const std::string by[] = {shellQuoted(std::string(name) + "in"), shellQuoted(name)};
  return msncpy(replaceWords(commands, words, by, 2).c_str(), -1);
}

int vkMkJobBg() {
  using namespace bgjobs;
  if (!pageMayRun(PAGE_RUN_PROGRAM, "make background")) return 0;
  const char* commands = gecmst(nullptr);
  if (!commands) return wrer("[3639] wrong arguments. %s", kSyntax);
  bool simple = gecmop(cm_simple) != 0;
  char temporary[] = "vekjobXXX";
  const char* name = geopst(cm_name);
  if (!name) name = tmpFileName(temporary);
  if (!name || !*name || std::strlen(name) > JOB_NAME_MAX)
    return wrer("length of the job name is too long (max=%d). %s", JOB_NAME_MAX, kSyntax);
  return simple ? startSimple(commands, name) : startJob(commands, name);
}

S_VATB* makeJobTable(const char* name) {
  static const char* const kColumns[] = {"id", "status", "stdout", "stderr"};
  static const int kTypes[] = {WD_IARRAY, WD_SARRAY, WD_SARRAY, WD_SARRAY};
  if (!name || !*name) return nullptr;
  int index = -1;
  if (fnimna(name, &index) == WD_TABLE && index >= 0) return &sh->vatb[index];
  // The longest column name must fit a variable name.
  if (std::strlen(name) + std::strlen(".status") > VA_NAME_MAX) return nullptr;
  for (int k = 0; k < 4; k++) {
    std::string column = std::string(name) + "." + kColumns[k];
    int c = -1;
    if (!mkshva(column.c_str(), kTypes[k], &c) || c < 0) return nullptr;
  }
  if (!mkshva(name, WD_TABLE, &index) || index < 0) return nullptr;
  S_VATB* t = &sh->vatb[index];
  if (!mkTable(t, 4, kColumns, 0)) return nullptr;
  std::free(t->ms);
  t->ms = NNEW0(int, 1);
  t->nRow = 0;
  return t->ms ? t : nullptr;
}

int mkAlias() {
  using namespace bgjobs;
  AliasLine line = splitAliasLine(sh->rawLine);
  if (line.name.empty()) return wrer("[1917] what alias are you talking about?");
  if (line.name.size() > ALIAS_NAME_MAX) return wrer("[1916] alias name is too long (>%d symbols)", ALIAS_NAME_MAX);
  if (S_ALIAS* a = findAlias(line.name)) {
    if (line.definition.empty()) {
      wrou("  %-16s %s\n", a->name, a->text ? a->text : "");
      return 1;
    }
    char* text = msncpy(line.definition.c_str(), -1);
    if (!text) return 0;
    std::free(a->text);
    a->text = text;
    return 1;
  }
  int type = WD_UNKNOWN;
  long code = -1;
  if (knownWord(line.name, &type, &code)) {
    if (type == WD_COMMAND && code == cm_delete) return dtAlias(line.definition.c_str());
    return wrer("[1919] use different alias name");
  }
  return addAlias(line);
}
