// pdbcheck: reads PDB entries with the reader's commands and prints what
// every read leaves behind, so that two builds of the reader can be
// compared byte for byte (tools/pdbcheck/run makes and compares the lists).
// Per file and command: the command's result, i_out and l_out, the output
// and error messages (those of the l_bug run as a count and a hash: they
// echo every atom), and per object a hash of its binary record and one of
// its tree (every field the reader sets, pointers as positions).
//
//   pdbcheck FILE...        one block per file and command on stdout
#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <unordered_map>

#include "base/io/ubinstream.h"
#include "engine/objects/model/objtree.h"
#include "engine/objects/model/restype.h"
#include "engine/objects/model/vekmolob.h"
#include "engine/shell/interp/cmfile.h"
#include "engine/shell/interp/cmwords.h"
#include "engine/shell/interp/cmloop.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/vkit.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/vars/vkvars.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/util/vkalloc.h"

namespace {

// FNV-1a, 64 bits.
struct Hash {
  // The value carries over from call to call, so one Hash covers a whole sequence of fields and
  // their order counts.
  uint64_t h = 1469598103934665603ULL;
  void bytes(const void* p, size_t n) {
    const unsigned char* b = static_cast<const unsigned char*>(p);
    for (size_t i = 0; i < n; i++) h = (h ^ b[i]) * 1099511628211ULL;
  }
  // Hashes the object's bytes as they lie in memory, so the type matters as well as the value: the
  // same number passed as an int and as a long gives different hashes. Pass plain scalars, since
  // padding in a struct would be hashed too.
  template <class T>
  void of(const T& v) {
    bytes(&v, sizeof v);
  }
  // The terminating zero is hashed as well, so "ab" then "c" differs from "a" then "bc". A null
  // pointer is hashed as a marker text, which keeps it distinct from an empty string.
  void text(const char* s) {
    if (!s) s = "\x01(null)";
    bytes(s, std::strlen(s) + 1);
  }
};

// Set once in main, before the first drain. The name differs from run to run, so it must not reach
// the printed list.
std::string home;

// An unknown name, or one that is not a logical, is passed over silently.
void setLogical(const char* name, int v) {
  int type = 0;
  void* rec = fnimnaValue(name, &type);
  if (rec && type == WD_LOGICAL) static_cast<S_VALO*>(rec)->value = static_cast<unsigned char>(v);
}

std::string shellValue(const char* name) {
  int type = 0;
  void* rec = fnimnaValue(name, &type);
  if (!rec) return "?";
  if (type == WD_LOGICAL) return std::to_string(static_cast<S_VALO*>(rec)->value);
  if (type == WD_INTEGER) return std::to_string(static_cast<S_VAII*>(rec)->value);
  return "?";
}

// Rereads the list head each time round, so it relies on dtObject taking the object out of the
// list.
void clearObjects() {
  while (sh->firstObject) dtObject(sh->firstObject, KF_simple);
}

// Everything written to f so far, the file emptied; the private home
// appears as $HOME.
std::string drain(FILE* f) {
  std::fflush(f);
  std::string text;
  std::rewind(f);
  char buffer[65536];
  size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) text.append(buffer, n);
  // Back to the start before truncating: a write at the old offset would otherwise leave a gap of
  // zero bytes at the front of the next text.
  std::rewind(f);
  if (ftruncate(fileno(f), 0) != 0) std::perror("ftruncate");
  for (size_t at; (at = text.find(home)) != std::string::npos;) text.replace(at, home.size(), "$HOME");
  return text;
}

void printText(const char* label, const std::string& text, bool summary) {
  if (summary) {
    Hash h;
    h.bytes(text.data(), text.size());
    size_t lines = 0;
    for (char c : text) lines += c == '\n';
    std::printf("%s: %zu lines, %zu bytes, hash %016llx\n", label, lines, text.size(),
                static_cast<unsigned long long>(h.h));
    return;
  }
  // A final newline yields no extra line, while an empty line inside the text is kept: "a\n\nb"
  // prints three labelled lines.
  size_t at = 0;
  while (at < text.size()) {
    size_t end = text.find('\n', at);
    if (end == std::string::npos) end = text.size();
    std::printf("%s| %.*s\n", label, static_cast<int>(end - at), text.c_str() + at);
    at = end + 1;
  }
}

// The object's tree: atoms are numbered in chain order, residues and
// molecules in list order.
uint64_t treeHash(const S_OB* ob, int* atoms) {
  // Maps addresses to positions. Atoms and residues share the map and both count from 0.
  std::unordered_map<const void*, long> index;
  long k = 0;
  const S_AT* first = nullptr;
  // Leading molecules and residues without atoms are skipped. The numbering then follows the
  // atoms' own next links, across residue borders.
  for (const S_ML* ml = ob->firstMol; ml && !first; ml = ml->next)
    for (const S_RE* re = ml->firstRes; re && !first; re = re->next) first = re->firstAtom;
  for (const S_AT* a = first; a; a = a->next) index[a] = k++;
  *atoms = static_cast<int>(k);
  long r = 0;
  for (const S_ML* ml = ob->firstMol; ml; ml = ml->next)
    for (const S_RE* re = ml->firstRes; re; re = re->next) index[re] = r++;
  // Turns a link into something that is equal in two runs: its position, -1 for null, or -2 for a
  // pointer to something outside this object's chain and lists.
  auto at = [&](const void* p) -> long {
    if (!p) return -1;
    auto it = index.find(p);
    return it == index.end() ? -2 : it->second;
  };
  auto code = [&](const S_ATCD* c) -> long { return c && sh->atomCodes ? c - sh->atomCodes : -1; };
  Hash h;
  h.text(ob->name);
  h.text(ob->origName);
  h.text(ob->remark);
  h.text(ob->extText);
  h.text(ob->sourceFile);
  h.of(ob->type);
  h.of(ob->flags);
  h.of(ob->selMask);
  h.of(ob->nMol);
  h.of(ob->number);
  h.of(ob->resolution);
  h.of(ob->intProp);
  h.bytes(ob->props, sizeof ob->props);
  h.bytes(ob->dsw, sizeof ob->dsw);
  // Where the content is not followed, only its presence is hashed, as an address would differ
  // between runs.
  h.of(static_cast<int>(ob->symmetry != nullptr));
  h.of(static_cast<int>(ob->storedStack != nullptr));
  for (const S_ML* ml = ob->firstMol; ml; ml = ml->next) {
    h.text(ml->name);
    h.of(ml->type);
    h.of(ml->chain);
    h.of(ml->flags);
    h.of(ml->selMask);
    h.of(ml->nRes);
    h.of(ml->number);
    h.of(ml->markD);
    h.bytes(ml->markP, sizeof ml->markP);
    h.bytes(ml->props, sizeof ml->props);
    h.bytes(ml->dsw, sizeof ml->dsw);
    h.of(static_cast<int>(ml->ob == ob));
    h.of(static_cast<int>(ml->seq != nullptr));
    h.of(static_cast<int>(ml->ali != nullptr));
    for (const S_RETY* t = ml->ownTypes; t; t = t->next) {
      h.text(t->name);
      h.of(t->classIndex);
    }
    for (const S_SWFT* s = ml->sites; s; s = s->next) {
      h.text(s->de);
      h.text(s->key);
      h.text(s->atom);
      h.of(s->from);
      h.of(s->to);
      h.of(s->pos3);
      h.of(s->pos4);
      h.of(s->flags);
      h.of(s->kind);
      h.of(s->ftclass);
    }
    for (const S_RE* re = ml->firstRes; re; re = re->next) {
      h.text(re->name);
      h.of(re->number);
      h.of(re->ins);
      h.of(re->ss);
      h.of(re->marks);
      h.of(re->selMask);
      h.of(re->area);
      h.bytes(re->values, sizeof re->values);
      h.bytes(re->dsw, sizeof re->dsw);
      h.of(at(re->firstAtom));
      h.of(at(re->labelAtom));
      h.of(static_cast<int>(re->ml == ml));
      if (re->rety) {
        h.text(re->rety->name);
        h.of(re->rety->classIndex);
        h.of(re->rety->code);
        h.text(re->rety->description);
      }
      h.text(re->tamm);
    }
  }
  // Trails one atom behind, so that each prev link can be checked against the real predecessor;
  // for the first atom that is null.
  const S_AT* before = nullptr;
  for (const S_AT* a = first; a; before = a, a = a->next) {
    h.text(a->name);
    h.of(code(a->code));
    h.of(a->x);
    h.of(a->y);
    h.of(a->z);
    h.of(a->charge);
    h.of(a->occ);
    h.of(a->bfac);
    h.of(a->area);
    h.of(a->uVal);
    h.of(a->fcharge12);
    h.of(a->altLoc);
    h.of(a->selMask);
    h.of(a->bondCodes);
    h.of(a->stereo);
    h.of(a->ringFlags);
    h.bytes(a->dsw, sizeof a->dsw);
    h.of(at(a->re));
    h.of(static_cast<int>(a->prev == before));
    // The neighbour array ends at a null entry, and the order of the neighbours counts.
    for (int i = 0; a->nb && a->nb[i]; i++) h.of(at(a->nb[i]));
    // Closes the neighbour list with a value that the position lookup never returns, so a
    // neighbour cannot pass for part of the next atom's fields.
    h.of(-3L);
  }
  return h.h;
}

void printObjects() {
  for (const S_OB* ob = sh->firstObject; ob; ob = ob->next) {
    OBinStream record;
    KivString description;
    bool written = VekMolob::writeBinary(&record, ob, 0, 1, 0, &description);
    Hash h;
    // After a failed write the hash stays at its starting value, and the line says "failed" with
    // length 0.
    if (written) h.bytes(record.c_str(), static_cast<size_t>(record.length()));
    int atoms = 0;
    uint64_t tree = treeHash(ob, &atoms);
    std::printf("object %s atoms %d record %s %ld %016llx tree %016llx%s\n", ob->name, atoms,
                written ? "written" : "failed", written ? static_cast<long>(record.length()) : 0L,
                static_cast<unsigned long long>(h.h), static_cast<unsigned long long>(tree),
                ob == sh->cuob ? " current" : "");
  }
}

// Runs the command lines through the command loop: 1 when the last
// command succeeded, 0 when it failed, -1 when the loop did not run.
int run(const std::string& commands) {
  if (!oecmbf(msncpy(commands.c_str(), -1), 0) || !vkEnterLoop(0)) return -1;
  // The last history entry belongs to the command run last, so the walk goes on to the end of the
  // list; with no history the result is 0.
  const S_HISTORY* h = sh->historyCurrent ? sh->historyCurrent : sh->historyFirst;
  while (h && h->next) h = h->next;
  return h && !h->failed ? 1 : 0;
}

struct Variant {
  const char* name;
  const char* suffix;   // appended to the file name inside the quotes
  const char* words;    // after the quoted name
  const char* then;     // a further command, or ""
  bool bug;
};

// For x.pdb the "chain a 1:60" row gives the command: read pdb "x.pdb.a/1:60/". The suffix goes
// inside the quotes, the words after them.
const Variant kVariants[] = {
    {"plain", "", "", "", false},
    {"l_bug", "", "", "", true},
    {"make stack", "", "", "make stack\n", false},
    {"all stack", "", " all stack", "", false},
    {"chain a 1:60", ".a/1:60/", "", "", false},
    {"every ca", ".*/*/ca/", "", "", false},
};

void checkFile(const char* file, FILE* out, FILE* err) {
  for (const Variant& v : kVariants) {
    clearObjects();
    setLogical("l_bug", v.bug);
    std::string command = std::string("read pdb \"") + file + v.suffix + "\"" + v.words + "\n";
    int got = run(command);
    // Switched off before the further command, so that l_bug covers the read alone.
    setLogical("l_bug", 0);
    // Taken now because the further command may set both variables again.
    std::string read = shellValue("i_out") + " " + shellValue("l_out");
    int then = v.then[0] ? run(v.then) : 0;
    std::printf("== %s :: %s\n", file, v.name);
    std::printf("result %d i_out/l_out %s", got, read.c_str());
    if (v.then[0]) std::printf(" then %d i_out/l_out %s %s", then, shellValue("i_out").c_str(), shellValue("l_out").c_str());
    std::printf("\n");
    // stderr and err are separate buffers over the same file, and drain flushes only err.
    std::fflush(stderr);
    printText("out", drain(out), v.bug);
    printText("err", drain(err), v.bug);
    printObjects();
  }
  clearObjects();
}

}  // namespace

int main(int argc, char** argv) {
  char pattern[] = "/tmp/pdbcheck_XXXXXX";
  if (!mkdtemp(pattern)) return 1;
  home = pattern;
  // Both are set before the shell is created, so that whatever it looks up in the environment
  // leads to the private folder.
  setenv("HOME", pattern, 1);
  setenv("TMPDIR", pattern, 1);
  if (!createShell() || !vkit()) return 1;
  FILE* out = std::tmpfile();
  FILE* err = std::tmpfile();
  if (!out || !err) return 1;
  sh->fpou = out;
  sh->fper = err;
  // The engine's error channel is the process's standard error.
  std::fflush(stderr);
  int saved = dup(2);
  // Descriptor 2 now shares err's open file and offset, so both writers continue one text and the
  // rewind in drain resets both.
  if (saved < 0 || dup2(fileno(err), 2) < 0) return 1;
  for (int i = 1; i < argc; i++) checkFile(argv[i], out, err);
  std::fflush(stdout);
  clearObjects();
  sh->fpou = sh->fper = nullptr;
  deleteShell();
  dup2(saved, 2);
  std::string rm = "rm -rf '" + home + "'";
  // The exit status reflects the removal of the folder, not the reads: a failed read shows only in
  // the printed result.
  return std::system(rm.c_str()) == 0 ? 0 : 1;
}
