// vkSelect: the parser of selection texts. It takes the kind prefix, the
// short forms and the interactive variable slots, then the fields level by
// level: each field's items are classified once, tested in one pass over
// the nodes of the field's level under the marks of the level above, and
// the field's negation flips the result. Finishing makes the slot
// consistent over all levels.
#include "engine/objects/model/select.h"

#include <cstdlib>
#include <cstring>
#include <vector>

#include "engine/objects/model/selparse.h"
#include "engine/objects/model/selslots.h"
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/util/vkalloc.h"
#include "engine/util/wildcard.h"

namespace select_parser {

// The field buffer: grown to three times the needed length, never shrunk.
char* stsl_buf = nullptr;
size_t mnstsl = 0;

// Item records of the field being parsed (capacity kept between calls).
std::vector<S_SELITEM>& itemList() {
  static std::vector<S_SELITEM> items;
  return items;
}

bool fieldBuffer(size_t need) {
  if (need <= mnstsl) return true;
  char* grown = NNEW(char, static_cast<long long>(need) * 3);
  if (!grown) return false;
  free(stsl_buf);
  stsl_buf = grown;
  mnstsl = need * 3;
  return true;
}

bool isItemSeparator(int level, char c) {
  if (level == LEVEL_OBJECT) return c == ',';
  return c == ',' || c == '+' || c == '<' || c == '>' || c == '!';
}

bool endsField(int level, char c) { return c == '.' || (level > LEVEL_OBJECT && c == '/'); }

// The character after a closing quote must end the item or the field.
bool endsQuoted(int level, char c) {
  if (!c) return true;
  if (level == LEVEL_OBJECT) return c == ',' || c == '.';
  return std::strchr("+/<>,!", c) != nullptr;
}

inline bool objectAllowed(const S_SELPARSE& p, const S_OB* ob) { return p.kind == 'a' || ob->type == 0; }

// Marks every node of the level under the marks above (empty and "*"
// fields).
void markAll(S_SELPARSE& p) {
  for (S_OB* ob = sh->firstObject; ob; ob = ob->next) {
    if (p.level == LEVEL_OBJECT) {
      if (objectAllowed(p, ob)) ob->selMask |= p.bit;
      continue;
    }
    if (!(ob->selMask & p.bit)) continue;
    for (S_ML* ml = ob->firstMol; ml; ml = ml->next) {
      if (p.level == LEVEL_MOLECULE) {
        ml->selMask |= p.bit;
        continue;
      }
      if (!(ml->selMask & p.bit)) continue;
      for (S_RE* re = ml->firstRes; re; re = re->next) {
        if (p.level == LEVEL_RESIDUE) {
          re->selMask |= p.bit;
          continue;
        }
        if (!(re->selMask & p.bit)) continue;
        for (S_AT* a = residueAtoms(re); a && a->re == re; a = a->next) {
          if (p.kind == 'a') a->selMask |= p.bit;
          else selMarkVariables(a, p.vbit, 7);
        }
      }
    }
  }
}

// The field's pass: every node of the level under the marks above is
// tested against the predicate items.
void fieldPass(S_SELPARSE& p, std::vector<S_SELITEM>& items) {
  bool any = false;
  for (const S_SELITEM& it : items) any = any || it.predicate;
  if (!any) return;
  for (S_OB* ob = sh->firstObject; ob; ob = ob->next) {
    if (p.level == LEVEL_OBJECT) {
      // Every item is tried so that a name that marks nothing is known.
      for (S_SELITEM& it : items)
        if (it.predicate && selTestObject(p, it, ob)) {
          ob->selMask |= p.bit;
          it.hits++;
        }
      continue;
    }
    if (!(ob->selMask & p.bit)) continue;
    for (S_ML* ml = ob->firstMol; ml; ml = ml->next) {
      if (p.level == LEVEL_MOLECULE) {
        for (S_SELITEM& it : items)
          if (it.predicate && selTestMolecule(p, it, ml)) {
            ml->selMask |= p.bit;
            break;
          }
        continue;
      }
      if (!(ml->selMask & p.bit)) continue;
      for (S_RE* re = ml->firstRes; re; re = re->next) {
        if (p.level == LEVEL_RESIDUE) {
          for (S_SELITEM& it : items)
            if (it.predicate && selTestResidue(p, it, re)) {
              re->selMask |= p.bit;
              break;
            }
          continue;
        }
        if (!(re->selMask & p.bit)) continue;
        for (S_AT* a = residueAtoms(re); a && a->re == re; a = a->next) {
          int marks = 0;
          for (S_SELITEM& it : items) {
            if (!it.predicate) continue;
            marks |= selTestAtom(p, it, a);
            if (p.kind == 'a' && marks) break;
          }
          if (!marks) continue;
          if (p.kind == 'a') a->selMask |= p.bit;
          else selMarkVariables(a, p.vbit, marks);
        }
      }
    }
  }
}

// Inverts the field's level under the marks above.
int negate(S_SELPARSE& p) {
  if (p.level < LEVEL_OBJECT || p.level > LEVEL_ATOM) return p.code = 208, 0;
  for (S_OB* ob = sh->firstObject; ob; ob = ob->next) {
    if (p.level == LEVEL_OBJECT) {
      if (objectAllowed(p, ob)) ob->selMask ^= p.bit;
      continue;
    }
    if (!(ob->selMask & p.bit)) continue;
    for (S_ML* ml = ob->firstMol; ml; ml = ml->next) {
      if (p.level == LEVEL_MOLECULE) {
        ml->selMask ^= p.bit;
        continue;
      }
      if (!(ml->selMask & p.bit)) continue;
      for (S_RE* re = ml->firstRes; re; re = re->next) {
        if (p.level == LEVEL_RESIDUE) {
          re->selMask ^= p.bit;
          continue;
        }
        if (!(re->selMask & p.bit)) continue;
        for (S_AT* a = residueAtoms(re); a && a->re == re; a = a->next) {
          if (p.kind == 'a') {
            a->selMask ^= p.bit;
          } else if (a->vk) {
            a->vk->tMask ^= p.vbit;
            a->vk->aMask ^= p.vbit;
            a->vk->bMask ^= p.vbit;
          }
        }
      }
    }
  }
  return 1;
}

int prepare(S_SELPARSE& p, S_SELITEM& it) {
  switch (p.level) {
    case LEVEL_OBJECT: return selPrepareObject(p, it);
    case LEVEL_MOLECULE: return selPrepareMolecule(p, it);
    case LEVEL_RESIDUE: return selPrepareResidue(p, it);
    default: return selPrepareAtom(p, it);
  }
}

int apply(S_SELPARSE& p, S_SELITEM& it) {
  switch (p.level) {
    case LEVEL_OBJECT: return selApplyObject(p, it);
    case LEVEL_MOLECULE: return selApplyMolecule(p, it);
    case LEVEL_RESIDUE: return selApplyResidue(p, it);
    default: return selApplyAtom(p, it);
  }
}

// Splits the field [start, end) into items in the field buffer. 1, or 0
// with the failure code.
int splitField(S_SELPARSE& p, const char* start, const char* end, std::vector<S_SELITEM>& items) {
  size_t n = static_cast<size_t>(end - start);
  if (!fieldBuffer(n + 2)) return p.code = 221, 0;
  std::memcpy(stsl_buf, start, n);
  stsl_buf[n] = 0;
  char* s = stsl_buf;
  while (true) {
    char* item = s;
    if (*s == '"') {
      char* close = std::strchr(s + 1, '"');
      if (!close || !endsQuoted(p.level, close[1])) return p.code = 219, 0;
      s = close + 1;
    } else {
      for (char* q = s; *q; q++) {
        if (isItemSeparator(p.level, *q) && !(*q == '!' && q > item && q[-1] == '[')) break;
        s = q + 1;
      }
    }
    char sep = *s;
    *s = 0;
    if (*item) {
      S_SELITEM it{};
      it.text = item;
      items.push_back(it);
    }
    if (!sep) return 1;
    s++;
  }
}

int parseField(S_SELPARSE& p, const char* start, const char* end, bool negated) {
  std::vector<S_SELITEM>& items = itemList();
  items.clear();
  if (!splitField(p, start, end, items)) return 0;
  bool debug = settingOn("l_bug");
  bool all = items.empty() || (items.size() == 1 && !std::strcmp(items[0].text, "*"));
  if (all) {
    if (debug) wrou("level=%d negation=%d   field: /%s/\n", p.level, negated ? 1 : 0, items.empty() ? "" : "*");
    markAll(p);
  } else {
    for (S_SELITEM& it : items) {
      if (debug) wrou("level=%d negation=%d   field: /%s/\n", p.level, negated ? 1 : 0, it.text);
      if (!prepare(p, it)) return 0;
    }
    fieldPass(p, items);
    for (S_SELITEM& it : items)
      if (!apply(p, it)) return 0;
  }
  return negated ? negate(p) : 1;
}

int illegal(const char* text, int code) {
  return wrer("[3157] illegal selection \"%s\" [select:%d]", text, code);
}

int takeSlot(S_SELPARSE& p) {
  if (p.kind == 'a') {
    p.slot = sh->tmpAtomSlot;
    if (p.slot <= sh->nAtomSelections + 3) return wrer("too many a_selections");
  } else {
    p.vslot = sh->tmpVarSlot;
    if (p.vslot <= sh->nVarSelections + 3) return wrer("too many v_selections");
    zcslva(p.vslot);
    p.slot = VK_WORK_ASLOT;
    p.vbit = 1u << p.vslot;
  }
  p.bit = 1u << p.slot;
  return 1;
}

int done(const S_SELPARSE& p, int* slot) {
  if (p.kind == 'a') {
    *slot = p.slot;
    sh->tmpAtomSlot--;
  } else {
    *slot = p.vslot;
    sh->tmpVarSlot--;
  }
  return 1;
}

// Texts made only of "*" and "/" after the prefix: the current object.
int shortForm(S_SELPARSE& p, const char* text, const char* rest, int* slot) {
  int slashes = 0;
  for (const char* c = rest; *c; c++) slashes += *c == '/';
  int level = !*rest && p.kind == 'a' ? LEVEL_OBJECT : 2 + slashes;
  if (level > LEVEL_ATOM) {
    wrou("1 lv=%d\n", level);
    return illegal(text, 147);
  }
  if (p.kind == 'a') {
    slalat(p.slot);
    sh->slotLevel[p.slot] = level;
  } else {
    V_copycuob(p.vslot, 0);
  }
  return done(p, slot);
}

// "V_%n": a variable slot made earlier in this command line.
int interactiveSlot(const char* text, const char* rest, int* slot) {
  char* end = nullptr;
  long n = std::strtol(rest + 1, &end, 10);
  if (end != rest + 1 && n <= VK_TMP_SLOT_START && n > sh->tmpVarSlot) {
    *slot = static_cast<int>(n);
    return 1;
  }
  wrer("[3141] this variable selection was made through interactive dialog and cannot be reproduced");
  return illegal(text, 154);
}

void clearWorkingSlot(const S_SELPARSE& p) {
  for (S_OB* ob = sh->firstObject; ob; ob = ob->next) {
    ob->selMask &= ~p.bit;
    for (S_ML* ml = ob->firstMol; ml; ml = ml->next) {
      ml->selMask &= ~p.bit;
      for (S_RE* re = ml->firstRes; re; re = re->next) re->selMask &= ~p.bit;
    }
    if (p.kind == 'a')
      for (S_AT* a = obFirstAtom(ob); a; a = a->next) a->selMask &= ~p.bit;
  }
}

int finish(S_SELPARSE& p, bool trailingSlash, int* slot) {
  if (p.kind == 'a') {
    a_propagate(p.level, p.slot);
    sh->slotLevel[p.slot] = p.level;
    a_ascend(p.slot);
    // One level deeper after a molecule or residue field; an atom field
    // stays at the atom level.
    if (trailingSlash && p.level < LEVEL_ATOM) sh->slotLevel[p.slot] = p.level + 1;
  } else {
    V_propagate(p.level, p.vslot);
    if (p.kind == 'v') V_and(p.vslot, 0);
  }
  return done(p, slot);
}

// The fields from start on. 1 with the slot, or 0 after the error.
int parseFields(S_SELPARSE& p, const char* text, const char* start, int* slot) {
  const char* s = start;
  while (true) {
    bool negated = *s == '!';
    if (negated) s++;
    const char* e = s;
    bool quoted = false;
    for (; *e; e++) {
      if (*e == '"') quoted = !quoted;
      if (!quoted && endsField(p.level, *e)) break;
    }
    p.rest = s;
    if (!parseField(p, s, e, negated)) return p.code >= 0 ? illegal(text, p.code) : 0;
    if (!*e) return finish(p, false, slot);
    if (!e[1]) {
      // A separator at the very end opens no field.
      if (*e == '.' && p.level > LEVEL_OBJECT) return illegal(text, 180);
      return finish(p, *e == '/', slot);
    }
    if (++p.level > LEVEL_ATOM) return illegal(text, 928);
    s = e + 1;
  }
}

}  // namespace select_parser

using namespace select_parser;

int A_select(const char* text) { return wrer("[3158] A_Select not active. st= %s\n", text); }

int vkSelect(char* text, int* slot) {
  if (settingOn("l_bug")) wrou("Select: %s\n", text);
  S_SELPARSE p{};
  p.kind = text[0];
  p.code = -1;
  int prefix = text[1] && text[2] == '_' ? 3 : 2;
  p.twoCharPrefix = prefix == 2;
  const char* rest = text[1] ? text + prefix : text + 1;
  if (p.kind == 'A') return A_select(rest);
  if (p.kind != 'a' && p.kind != 'v' && p.kind != 'V') return wrer("[3140] absurd: ?_select");
  if (!takeSlot(p)) return 0;
  if (rest[std::strspn(rest, "*/")] == 0 && p.kind != 'V') return shortForm(p, text, rest, slot);
  if (p.kind == 'V' && rest[0] == '%') return interactiveSlot(text, rest, slot);
  clearWorkingSlot(p);
  if (!std::strchr(text, '.')) {
    if (!sh->firstObject) return *slot = 0, 1;
    if (sh->cuob && (p.kind == 'a' || sh->cuob->type == 0)) sh->cuob->selMask |= p.bit;
    p.level = LEVEL_MOLECULE;
  } else {
    p.level = LEVEL_OBJECT;
  }
  return parseFields(p, text, rest, slot);
}

// ---- helpers shared by the item families

bool selHasWildcard(const char* text) { return std::strpbrk(text, "*?[") != nullptr; }

bool selNameMatch(const S_SELITEM& item, const char* name) {
  if (item.exact) return !std::strcmp(item.pattern, name);
  return pn_match(item.pattern, name) != 0;
}

int selNumbers(const char* text, long* n1, long* n2) {
  char* end = nullptr;
  if (*text < '0' || *text > '9') return 0;
  *n1 = *n2 = std::strtol(text, &end, 10);
  if (!*end) return 1;
  if (*end != ':' || end[1] < '0' || end[1] > '9') return 0;
  *n2 = std::strtol(end + 1, &end, 10);
  return *end ? 0 : 1;
}

void selMarkVariables(S_AT* at, uint32_t vbit, int marks) {
  if (!at->vk) return;
  if (marks & 1) at->vk->tMask |= vbit;
  if (marks & 2) at->vk->aMask |= vbit;
  if (marks & 4) at->vk->bMask |= vbit;
}
