// RESP charges: the input files of the outside fitting program written in
// a fresh private directory under s_tempDir (file names made only of safe
// characters from the object's name), the program started by an argument
// vector without a shell, and the punched charges read back with bounded
// lines. Page input starts no program.
#include "engine/objects/commands/resp.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "engine/forcefield/energy/elements.h"  // fnMendel
#include "chem/shell/objsymmetry.h"  // chemical_set_classes
#include "engine/objects/model/objtree.h"
#include "engine/objects/model/selslots.h"
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/pagegate.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/vars/vkvars.h"
#include "engine/util/childproc.h"  // waitSystemChild
#include "engine/util/filehelp.h"  // efopen

namespace resp {

const double kBohr = 1.88972666;  // bohr per angstrom
const int kLineMax = 512;         // the longest punch line read

bool isReal(const S_AT* a) { return !isVirtual(a); }

const S_ML* moleculeOf(const S_AT* a) { return a->re ? a->re->ml : nullptr; }

// The file-name stem of an object's name: [A-Za-z0-9._-] kept, every other
// byte made '_', "resp" for an empty name.
std::string stem(const char* name) {
  std::string s;
  for (const char* p = name; *p; p++) {
    const unsigned char c = static_cast<unsigned char>(*p);
    s += (isalnum(c) || c == '.' || c == '_' || c == '-') ? static_cast<char>(c) : '_';
  }
  return s.empty() ? std::string("resp") : s;
}

std::string tempRoot() {
  int type = 0;
  const S_VAST* s = static_cast<const S_VAST*>(fnimnaValue("s_tempDir", &type));
  if (s && type == WD_STRING && s->vu && *s->vu) return s->vu;
  const char* env = getenv("TMPDIR");
  return env && *env ? env : "/tmp";
}

// Runs the program by its argument vector and waits; 1 when it ran and
// exited with status 0.
int run(const std::vector<std::string>& words) {
  std::vector<char*> argv;
  for (const std::string& w : words) argv.push_back(const_cast<char*>(w.c_str()));
  argv.push_back(nullptr);
  fflush(nullptr);
  const pid_t pid = fork();
  if (pid < 0) return 0;
  if (pid == 0) {
    alarm(0);
    const int devnull = open("/dev/null", O_RDONLY);
    if (devnull >= 0) dup2(devnull, 0);
    execvp(argv[0], argv.data());
    _exit(127);
  }
  const int status = waitSystemChild(pid);
  return status != -1 && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// The four files of one fit in their private directory.
struct Files {
  std::string dir, in, esp, out, dat;
  ~Files() {
    if (dir.empty()) return;
    for (const std::string* f : {&in, &esp, &out, &dat}) unlink(f->c_str());
    rmdir(dir.c_str());
  }
};

int makeFiles(const S_OB* ob, Files* f) {
  std::string pattern = tempRoot() + "/vekresp.XXXXXX";
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back(0);
  if (!mkdtemp(name.data())) return wrer(PAGE_PRIVATE_DIR_FAILED, tempRoot().c_str());
  f->dir = name.data();
  const std::string b = f->dir + "/" + stem(ob->name);
  f->in = b + "_resp.in";
  f->esp = b + "_esp.in";
  f->out = b + "_resp.out";
  f->dat = b + "_resp.dat";
  return 1;
}

// Writes one input file by its writer; 0 after the open failure message.
template <class Write>
int writeFile(const std::string& path, Write write) {
  FILE* fp = efopen(path.c_str(), "w");
  if (!fp) return 0;
  write(fp);
  return fclose(fp) == 0;
}

// Reads one line into buf; -1 at the end, 0 for a line longer than the
// buffer (the rest of it consumed), 1 otherwise.
int readLine(FILE* f, char* buf, int size) {
  if (!fgets(buf, size, f)) return -1;
  const size_t n = strlen(buf);
  if (n > 0 && buf[n - 1] == '\n') return 1;
  if (feof(f)) return 1;
  int c;
  while ((c = fgetc(f)) != EOF && c != '\n') {
  }
  return 0;
}

// The equivalence entries of ml's real atoms in chain order: 0 for the
// first atom of a class and for an atom alone in its class, else the
// number (from 1) of the first atom of its class. Classes only for
// VEK-objects; without them every entry is 0.
std::vector<int> equivalences(S_OB* ob, S_ML* ml) {
  std::vector<S_AT*> atoms;
  for (S_AT* a = obFirstAtom(ob); a; a = a->next)
    if (moleculeOf(a) == ml && isReal(a)) atoms.push_back(a);
  std::vector<int> entry(atoms.size(), 0);
  if (ob->type != 0 || !chemical_set_classes(1u, ml)) return entry;
  const bool bug = settingOn("l_bug");
  std::vector<int> firstOf;  // by class: the number of its first atom
  for (size_t k = 0; k < atoms.size(); k++) {
    const int c = atoms[k]->vk ? static_cast<int>(atoms[k]->vk->scratchIndex) : 0;
    if (c > 0) {
      if (firstOf.size() <= static_cast<size_t>(c)) firstOf.resize(static_cast<size_t>(c) + 1, 0);
      int& first = firstOf[static_cast<size_t>(c)];
      if (first) entry[k] = first;
      else first = static_cast<int>(k) + 1;
    }
    if (bug) wrou(" %s %d\n %d %d\n", atoms[k]->name, c, c, entry[k]);
  }
  return entry;
}

// The fourth blank-separated word of a line, or null.
const char* fourthWord(char* line) {
  char* save = nullptr;
  char* w = strtok_r(line, " \t\r\n", &save);
  for (int k = 1; w && k < 4; k++) w = strtok_r(nullptr, " \t\r\n", &save);
  return w;
}

}  // namespace resp

void writeRespInput(FILE* f, S_OB* ob) {
  using namespace resp;
  fputs("TITLE\n", f);
  fputs(" &cntrl nmol=1, ihfree=1\n", f);
  fputs(" &end\n", f);
  for (S_ML* ml = ob->firstMol; ml; ml = ml->next) {
    int twelfths = 0, n = 0;
    for (const S_AT* a = obFirstAtom(ob); a; a = a->next)
      if (moleculeOf(a) == ml && isReal(a)) twelfths += a->fcharge12, n++;
    fputs("1.0\n", f);
    fprintf(f, "%s\n", ml->name);
    fprintf(f, "  %3d  %3d\n", twelfths / 12, n);
    const std::vector<int> entry = equivalences(ob, ml);
    size_t k = 0;
    for (const S_AT* a = obFirstAtom(ob); a; a = a->next)
      if (moleculeOf(a) == ml && isReal(a)) fprintf(f, "  %3d  %3d\n", fnMendel(a->name), entry[k++]);
    fputs("\n", f);
  }
  fputs("\n\n\n", f);
}

void writeEspInput(FILE* f, const S_OB* ob, int nPoints, float** points) {
  using namespace resp;
  int n = 0;
  for (const S_AT* a = obFirstAtom(ob); a; a = a->next) n += isReal(a);
  fprintf(f, "%5d%5d\n", n, nPoints);
  for (const S_AT* a = obFirstAtom(ob); a; a = a->next)
    if (isReal(a)) fprintf(f, "                %16.7e%16.7e%16.7e\n", a->x * kBohr, a->y * kBohr, a->z * kBohr);
  for (int i = 0; i < nPoints; i++) {
    const float* p = points[i];
    fprintf(f, "%16.7E%16.7E%16.7E%16.7E\n", p[3], p[0] * kBohr, p[1] * kBohr, p[2] * kBohr);
  }
}

int readRespPunch(FILE* f, S_OB* ob, int* count) {
  using namespace resp;
  *count = 0;
  char line[kLineMax];
  int r;
  // The heading, then the one line after it.
  while ((r = readLine(f, line, sizeof line)) >= 0) {
    if (r == 0) return wroug(" Error> while reading RESP output");
    const char* p = line;
    while (*p == ' ' || *p == '\t') p++;
    if (!strncmp(p, "Point charges", 13)) break;
  }
  if (r < 0) return 1;
  if ((r = readLine(f, line, sizeof line)) < 0) return 1;
  if (r == 0) return wroug(" Error> while reading RESP output");
  S_AT* a = obFirstAtom(ob);
  for (;;) {
    while (a && !isReal(a)) a = a->next;
    if (!a) return 1;
    if ((r = readLine(f, line, sizeof line)) < 0) return 1;
    if (r == 0) return wroug(" Error> while reading RESP output");
    const char* w = fourthWord(line);
    if (!w) return 1;
    char* end = nullptr;
    errno = 0;
    const double q = strtod(w, &end);
    // The charge field is a float: a value beyond its range is no charge.
    if (end == w || *end || errno == ERANGE || !(std::fabs(q) <= FLT_MAX))
      return wroug(" Error> while reading RESP output");
    a->charge = static_cast<float>(q);
    ++*count;
    a = a->next;
  }
}

int setChargeResp(int slot, int nPoints, float** points) {
  using namespace resp;
  if (!pageMayRun(PAGE_RUN_PROGRAM, "resp")) return 0;
  S_OB* ob = fsslob(slot);
  if (!ob) return 1;
  Files files;
  if (!makeFiles(ob, &files)) return 0;
  if (!writeFile(files.in, [&](FILE* fp) { writeRespInput(fp, ob); })) return 0;
  if (!writeFile(files.esp, [&](FILE* fp) { writeEspInput(fp, ob, nPoints, points); })) return 0;
  const std::vector<std::string> words = {"resp", "-O", "-i", files.in, "-o", files.out,
                                          "-p", files.dat, "-e", files.esp};
  if (!run(words)) {
    std::string shown;
    for (const std::string& w : words) shown += (shown.empty() ? "" : " ") + w;
    return wrer("[2267] couldn't execute RESP call \"%s\"", shown.c_str());
  }
  FILE* fp = efopen(files.dat.c_str(), "r");
  if (!fp) return 0;
  int count = 0;
  const int ok = readRespPunch(fp, ob, &count);
  fclose(fp);
  if (!ok) return 0;
  if (settingOn("l_info")) wrou(" Info> %d charges read from RESP output\n", count);
  return 1;
}
