// rdimse3: residue-sequence text into a new object of named residues. The
// text is outside input (a file or a page's string): every name is cut to
// its field, numbers are clamped to the residue number's range, and the
// records grow only with what the text holds.
#include "engine/objects/build/seqread.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unordered_set>

#include "engine/objects/build/obname.h"
#include "engine/objects/model/objtree.h"
#include "engine/objects/model/restype.h"  // furety
#include "engine/shell/interp/cmwords.h"     // KF_error
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/util/inbuffer.h"
#include "engine/util/vkalloc.h"

namespace seqread {

struct Reader {
  S_OB* ob = nullptr;
  S_ML* ml = nullptr;          // current molecule
  S_ML** mlTail = nullptr;
  S_RE** reTail = nullptr;     // where the current molecule's next residue goes
  int molecules = 0;
  int residues = 0;
  int number = 1;              // number of the next residue
  char ins = ' ';
  std::unordered_set<std::string> names;  // molecule names of the object
};

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// The next blank-separated word of *p (advanced past it); empty at the end.
std::string nextWord(const char** p) {
  const char* s = *p;
  while (*s && isBlank(*s)) s++;
  const char* e = s;
  while (*e && !isBlank(*e)) e++;
  *p = e;
  return std::string(s, static_cast<size_t>(e - s));
}

int clampNumber(long v) { return v > 32767 ? 32767 : v < -32768 ? -32768 : static_cast<int>(v); }

// A residue number with an optional "/" and insertion letter; false when
// the word is not of that form.
bool parseNumber(const std::string& w, int* number, char* ins) {
  const char* s = w.c_str();
  char* end = nullptr;
  long v = std::strtol(s, &end, 10);
  if (end == s) return false;
  *ins = ' ';
  if (*end == '/') {
    if (!std::isalpha(static_cast<unsigned char>(end[1])) || end[2]) return false;
    *ins = end[1];
  } else if (*end) {
    return false;
  }
  *number = clampNumber(v);
  return true;
}

// A new molecule: chain letter by its place, the given name unless empty
// or taken, else the letter and a number free in the object.
bool newMolecule(Reader& r, std::string name, const std::string& atta) {
  if (r.names.count(name)) name.clear();
  S_ML* ml = NEW0(S_ML);
  if (!ml) return false;
  const int k = r.molecules;
  ml->chain = static_cast<char>('a' + k % 26);
  if (name.empty()) {
    for (int n = k + 1;; n++) {
      name = std::string(1, ml->chain) + std::to_string(n);
      if (!r.names.count(name)) break;
    }
  }
  std::snprintf(ml->name, sizeof ml->name, "%s", name.c_str());
  std::snprintf(ml->atta, sizeof ml->atta, "%s", atta.c_str());
  ml->ob = r.ob;
  r.names.insert(ml->name);
  *r.mlTail = ml;
  r.mlTail = &ml->next;
  r.ml = ml;
  r.reTail = &ml->firstRes;
  r.molecules++;
  r.number = 1;
  r.ins = ' ';
  return true;
}

bool moleculeLine(Reader& r, const char* rest) {
  std::string text(rest);
  size_t a = text.find_first_not_of(" \t\r");
  size_t b = text.find_last_not_of(" \t\r");
  text = a == std::string::npos ? std::string() : text.substr(a, b - a + 1);
  if (text.size() > 31) text.resize(31);
  std::string atta;
  size_t at = text.find('@');
  if (at != std::string::npos) {
    atta = text.substr(at + 1, 10);
    text.resize(at);
  }
  return newMolecule(r, text, atta);
}

bool residueWord(Reader& r, std::string w) {
  S_RE* re = NEW0(S_RE);
  if (!re) return false;
  size_t at = w.find('@');
  if (at != std::string::npos) {
    std::snprintf(re->link, sizeof re->link, "%s", w.substr(at + 1).c_str());
    w.resize(at);
  }
  if (!w.empty() && w[0] == 'D') {
    re->dform = 1;
    w.erase(0, 1);
  }
  std::snprintf(re->name, sizeof re->name, "%s", w.c_str());
  re->ss = '_';
  re->number = static_cast<int16_t>(r.number);
  re->ins = r.ins;
  re->ml = r.ml;
  re->rety = furety(re->name);
  *r.reTail = re;
  r.reTail = &re->next;
  r.residues++;
  r.number = clampNumber(static_cast<long>(r.number) + 1);
  r.ins = ' ';
  return true;
}

bool sequenceLine(Reader& r, const char* rest) {
  if (!r.ml && !newMolecule(r, std::string(), std::string())) return false;
  for (std::string w = nextWord(&rest); !w.empty(); w = nextWord(&rest)) {
    if (std::isdigit(static_cast<unsigned char>(w[0])) || w[0] == '-') {
      char ins = ' ';
      char* end = nullptr;
      const int n = clampNumber(std::strtol(w.c_str(), &end, 10));
      // "/B": an insertion letter; anything else after the number is
      // ignored.
      if (end[0] == '/' && std::isalpha(static_cast<unsigned char>(end[1])) && !end[2]) ins = end[1];
      r.number = n;
      r.ins = ins;
    } else if (!residueWord(r, w)) {
      return false;
    }
  }
  return true;
}

S_RE* residueOf(const S_ML* ml, int number, char ins) {
  for (S_RE* re = ml->firstRes; re; re = re->next)
    if (re->number == number && re->ins == ins) return re;
  return nullptr;
}

bool isCysteine(const S_RE* re) { return !std::strcmp(re->name, "cys") || !std::strcmp(re->name, "cyss"); }

// Pairs of cysteine numbers of the current molecule.
bool disulfideLine(Reader& r, const char* line, const char* rest) {
  if (!r.ml || !r.ml->firstRes) return wrer("[830] disulfide record before any chain sequence"), false;
  S_RE* pair[2] = {nullptr, nullptr};
  int k = 0;
  for (std::string w = nextWord(&rest); !w.empty(); w = nextWord(&rest)) {
    int number = 0;
    char ins = ' ';
    if (!parseNumber(w, &number, &ins)) return wrer("[830] incorrect disulfide record: %s", line), false;
    S_RE* re = residueOf(r.ml, number, ins);
    if (!re) return wrer("[830] non-existing residue in disulfide record: %s", w.c_str()), false;
    if (!isCysteine(re))
      return wrer("[830] non-cystein residue in disulfide record: %s; %s", w.c_str(), re->name), false;
    pair[k++] = re;
    if (k == 2) {
      pair[0]->ssPartner = pair[1];
      pair[1]->ssPartner = pair[0];
      k = 0;
    }
  }
  if (k) return wrer("[830] incorrect disulfide record: %s", line), false;
  return true;
}

bool startsWith(const char* line, const char* key) { return std::strncmp(line, key, std::strlen(key)) == 0; }

}  // namespace seqread

int rdimse3(const char* name, const char*, int deleteOld) {
  using namespace seqread;
  const std::string source = sh->gbfina;
  const char* confirmed = obNaConfirm(deleteOld, name);
  if (!confirmed) return bclose(0, nullptr), 0;
  S_OB* ob = NEW0(S_OB);
  char* remark = ob ? static_cast<char*>(std::calloc(1, 1)) : nullptr;
  if (!remark) {
    std::free(ob);
    return bclose(KF_error, "[3428] while reading sequence from file %s", source.c_str());
  }
  std::snprintf(ob->name, sizeof ob->name, "%s", confirmed);
  std::snprintf(ob->origName, sizeof ob->origName, "%s", confirmed);
  ob->remark = remark;
  ob->type = 0;
  S_OB* previous = sh->lastObject;
  if (previous) previous->next = ob;
  else sh->firstObject = ob;
  sh->lastObject = ob;
  Reader r;
  r.ob = ob;
  r.mlTail = &ob->firstMol;
  bool ok = true;
  for (char* line = bgets(); line && ok; line = bgets()) {
    if (startsWith(line, "ml ")) ok = moleculeLine(r, line + 3);
    else if (startsWith(line, "se ")) ok = sequenceLine(r, line + 3);
    else if (startsWith(line, "cc ")) ok = disulfideLine(r, line, line + 3);
  }
  if (ok && r.molecules > 0) {
    countAppendedObject(ob, previous);
    return bclose(0, " Info> %d molecule%s containing in total %d residues read from %s", r.molecules,
                  r.molecules == 1 ? "" : "s", r.residues, source.c_str());
  }
  dtObject(ob, 0);
  countObject();
  return bclose(KF_error, "[3428] while reading sequence from file %s", source.c_str());
}
