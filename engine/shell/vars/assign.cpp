// The assignment statement: analysis of the target form, new variables
// from the value's kind, assignment of integers, reals, strings, logicals,
// selections and sequences by position, and the one-line display of a
// single value word; the other kinds go to assignarray, assignparray,
// assignstruct, assigntable and assignpref.
#include "engine/shell/vars/assign.h"

#include <cstdlib>
#include <cstring>

#include "engine/objects/model/objtree.h"
#include "engine/shell/vars/assignarray.h"
#include "engine/shell/vars/assignparray.h"
#include "engine/shell/vars/assignpref.h"
#include "engine/shell/vars/assignstruct.h"
#include "engine/shell/vars/assigntable.h"
#include "engine/shell/interp/collections.h"
#include "engine/shell/vars/copyvar.h"
#include "engine/shell/interp/interp_pending.h"
#include "engine/shell/vars/list.h"  // ls_find
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/names.h"
#include "engine/shell/interp/sysvars.h"
#include "engine/shell/vars/varstore.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/vars/vkvars.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/interp/vocabulary.h"
#include "engine/util/numtext.h"
#include "engine/util/vkalloc.h"
#include "engine/util/strhelp.h"

namespace {

const unsigned int kModified = VA_MODIFIED;

bool isAssignOp(const S_CMWD* w) { return w && w->type == WD_ARITH && w->code >= 0 && w->code <= 5; }
bool isVariableKind(int type) { return type >= WD_INTEGER && type <= WD_PARRAY && (type & 1); }
bool isConstantKind(int type) { return type >= WD_INTCONST && type <= WD_PARRAYCONST && !(type & 1); }
bool isInt(const S_CMWD* w) { return w && w->type == WD_INTCONST; }
// "?": an unknown word whose text begins with a question mark.
bool isWhole(const S_CMWD* w) {
  return w && w->type == WD_UNKNOWN && w->value && static_cast<const char*>(w->value)[0] == '?';
}
bool isIndex(const S_CMWD* w) { return isInt(w) || isWhole(w); }

// The text naming a word in messages: a keyword's text, else the text that
// the word's value starts with (a record begins with its name).
const char* wordName(const S_CMWD* w) {
  if ((w->type == WD_COMMAND || w->type == WD_OPTION) && w->code >= 0 && w->code < VK_N_COMMANDS)
    return sh->commandWords[w->code];
  return w->value ? static_cast<const char*>(w->value) : "";
}

void markModified(S_VAANY* record) {
  if (sh->macroLevel == 0) record->flags |= kModified;
}

// Whether the innermost running macro call keeps variables of this kind.
bool frameKeeps(int type) {
  return sh->innermostMacro > 0 && type >= 0 && type < 46 && sh->levels[sh->innermostMacro].keepKinds[type];
}

// ---- target forms

// The words between "[" and "]" of a target with i words before the
// operator: i - 3 index words, or null when the shape is not bracketed.
S_CMWD* indexWord(S_CMWD* first, int n) {
  S_CMWD* w = first->next->next;
  for (int k = 0; k < n && w; k++) w = w->next;
  return w;
}

bool closes(S_CMWD* first, int i) {
  S_CMWD* w = first;
  for (int k = 1; k < i && w; k++) w = w->next;
  return isArith(w, AR_BRACKET_CLOSE);
}

// name[a:b] with integers a and b.
bool isRange(S_CMWD* a) { return isInt(a) && isArith(a->next, AR_COLON) && isInt(a->next->next); }

int targetKind(const S_CMWD* first) { return first->type; }

// Checks the target's shape by its word count i (2 or more); 1 when it
// fits, else 0 after the form's message.
int checkShape(S_CMWD* first, int i) {
  int kind = targetKind(first);
  bool isNew = first->type == WD_UNKNOWN;
  bool sequenceKeyword = (first->type == WD_COMMAND || first->type == WD_OPTION) && first->code == cm_sequence;
  S_CMWD* a = indexWord(first, 0);
  switch (i) {
    case 4: {
      bool index = a && (a->type == WD_INTCONST || a->type == WD_IARRAYCONST) && closes(first, 4);
      bool target = kind == WD_STRING || kind == WD_IARRAY || kind == WD_RARRAY || kind == WD_SARRAY ||
                    kind == WD_PARRAY || kind == WD_SEQUENCE || kind == WD_TABLE ||
                    kind == WD_PREFERENCE || sequenceKeyword;
      if (index && target) return 1;
      return wrer("[687] wrong index expression of the type  [index]");
    }
    case 5:
      if (kind == WD_MATRIX && isIndex(a) && isIndex(a->next) && closes(first, 5)) return 1;
      return wrer("[688] wrong index expression of the type  [index,index]");
    case 6: {
      bool range = isRange(a) && closes(first, 6) &&
                   (isNew || kind == WD_STRING || kind == WD_IARRAY || kind == WD_RARRAY ||
                    kind == WD_SARRAY || kind == WD_PARRAY || kind == WD_SEQUENCE);
      bool cell = kind == WD_MAP && isInt(a) && isInt(a->next) && isInt(a->next->next) && closes(first, 6);
      if (range || cell) return 1;
      return wrer("[689] wrong index expression of the type [index1:index2]");
    }
    case 7: {
      bool rows = isRange(a) && isIndex(a->next->next->next);
      bool cols = isIndex(a) && isRange(a->next);
      if (kind == WD_MATRIX && (rows || cols) && closes(first, 7)) return 1;
      return wrer("[690] wrong index expression of the type  [index:index,index]");
    }
    case 9:
      if ((kind == WD_MATRIX || isNew) && isRange(a) && isRange(a->next->next->next) && closes(first, 9))
        return 1;
      return wrer("[691] wrong index expression of the type  [index:index,index:index]");
    default:
      return wrer("[692] wrong index expression assign command");
  }
}

// ---- new variables

// The variable kind a value makes, or 0 after the message.
int newKind(const S_CMWD* op, const S_CMWD* value) {
  if (!isConstantKind(value->type))
    return wrer("[695] wrong assignment: unknown type of the right-side constant");
  if (op->code == OP_APPEND) {
    if (value->type == WD_INTCONST) return WD_IARRAY;
    if (value->type == WD_REALCONST) return WD_RARRAY;
    if (value->type == WD_STRCONST) return WD_SARRAY;
  }
  return value->type + 1;
}

bool isLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// Makes the variable that a new-name target stands for and points the
// target word at it. 1, or 0 after a message.
int makeTarget(S_CMWD* first, const S_CMWD* op, const S_CMWD* value) {
  char name[VA_NAME_SIZE];
  strncpy(name, wordName(first), VA_NAME_MAX);
  name[VA_NAME_MAX] = '\0';
  if (vkfnty(WD_ALIAS, name, static_cast<int>(strlen(name))) >= 0)
    return wrer("[693] left-side of assignment is alias '%s'", name);
  char c = name[0];
  if (!(isLetter(c) || c == '_' || (isDigit(c) && value->type == WD_SEQCONST)))
    return wrer("[694.2] %s is an illegal name for a new variable (only sequence name may start with a digit)",
                name);
  int kind = newKind(op, value);
  int index = -1;
  if (!kind || !nwshva(name, kind, &index)) return 0;
  void* record = nu2pva(index, kind);
  if (!record) return 0;
  first->type = kind;
  first->code = index;
  first->value = record;
  return 1;
}

// ---- scalars

long long wrapped(unsigned long long v) { return static_cast<long long>(v); }

int assignInteger(S_VAII* t, int op, const S_CMWD* value) {
  if (value->type != WD_INTCONST) return wrer("[696] wrong assignment or name conflict");
  long long v = value->code;
  unsigned long long a = static_cast<unsigned long long>(t->value), b = static_cast<unsigned long long>(v);
  switch (op) {
    case OP_SET: t->value = v; break;
    case OP_ADD: t->value = wrapped(a + b); break;
    case OP_SUB: t->value = wrapped(a - b); break;
    case OP_MUL: t->value = wrapped(a * b); break;
    case OP_DIV:
      if (v == 0) return wrer("[697] division by zero");
      // The one quotient that does not fit wraps like the products.
      t->value = v == -1 ? wrapped(0 - a) : t->value / v;
      break;
    default: return wrer("[698] vek-absurd in vkShAssign (i_)");
  }
  markModified(t);
  return 1;
}

int assignReal(S_VADB* t, int op, const S_CMWD* value) {
  double v;
  unsigned char qualifier = DB_PLAIN;
  if (value->type == WD_REALCONST) {
    v = value->real;
    qualifier = value->notDetermined;
  } else if (value->type == WD_INTCONST) {
    v = static_cast<double>(value->code);
  } else if (value->type == WD_RARRAYCONST && value->value &&
             static_cast<const S_VADBAY*>(value->value)->size == 1 &&
             static_cast<const S_VADBAY*>(value->value)->pt) {
    v = static_cast<const S_VADBAY*>(value->value)->pt[0];
  } else {
    return wrer("[699] wrong assignment or name conflict");
  }
  switch (op) {
    case OP_SET: t->value = v, t->qualifier = qualifier; break;
    case OP_ADD: t->value += v; break;
    case OP_SUB: t->value -= v; break;
    case OP_MUL: t->value *= v; break;
    case OP_DIV:
      if (v == 0) return wrer("[700] division by zero");
      t->value /= v;
      break;
    default: return wrer("[701] vek-absurd in vkShAssign (r_)");
  }
  markModified(t);
  return 1;
}

// ---- strings

const char* textOf(const S_VAST* s) { return s && s->vu ? s->vu : ""; }

// Replaces the target's text by the concatenation head + tail; the old text
// is released after the copy, so either part may be the old text itself.
int replaceText(S_VAST* t, const char* head, const char* tail) {
  size_t a = strlen(head), b = strlen(tail);
  char* text = static_cast<char*>(vkNNew(1, static_cast<long long>(a + b + 1), "char", "vkassign", __LINE__));
  if (!text) return 0;
  memcpy(text, head, a);
  memcpy(text + a, tail, b + 1);
  if (t->vu && t->vu != sh->emptyText) free(t->vu);
  t->vu = text;
  return 1;
}

int assignWholeString(S_VAST* t, int op, const S_VAST* v) {
  const unsigned int kept = 0x7812000, cleared = 0x400000F;
  switch (op) {
    case OP_SET: {
      unsigned int flags = (t->flags & kept) | (v->flags & ~cleared) | kModified;
      if (!replaceText(t, "", textOf(v))) return 0;
      t->flags = flags;
      break;
    }
    case OP_ADD:
    case OP_APPEND:
      if (!replaceText(t, textOf(t), textOf(v))) return 0;
      break;
    default:
      return wrer("[704] illegal assignment");
  }
  t->flags |= kModified;
  // A colour-ramp string (VA_COLOR_RAMP) applies its new non-empty text as
  // the user rainbow; the colour-map hook comes with the display subsystem.
  return 1;
}

int assignString(S_VAST* t, int i, S_CMWD* first, int op, const S_CMWD* value) {
  if (value->type != WD_STRCONST) return wrer("[703] wrong assignment or name conflict");
  const S_VAST* v = static_cast<const S_VAST*>(value->value);
  if (i == 1) return assignWholeString(t, op, v);
  const char* text = textOf(v);
  int length = static_cast<int>(strlen(textOf(t)));
  S_CMWD* a = indexWord(first, 0);
  if (i == 4) {
    if (a->type != WD_INTCONST) return wrer("[687] wrong index expression of the type  [index]");
    long k = a->code;
    if (k < 1 || k > length) return wrer("[705] index %ld out of range [%d,%d]", k, 1, length);
    t->vu[k - 1] = text[0];
    return 1;
  }
  long from = a->code, to = a->next->next->code;
  if (from < 1 || from > to || to > length)
    return wrer("[706] at least one of indices %ld:%ld out of range [%d,%d]", from, to, 1, length);
  size_t n = strlen(text), room = static_cast<size_t>(to - from + 1);
  memmove(t->vu + from - 1, text, n < room ? n : room);
  return 1;
}

// ---- logicals

// l1 = l2 = ... = value: every logical variable of the chain from the value
// word on takes the chain's last logical constant.
int assignLogical(S_VALO* t, S_CMWD* value) {
  if (value->type != WD_LOGCONST && value->type != WD_LOGICAL)
    return wrer("[702] wrong assignment or name conflict");
  const S_CMWD* constant = nullptr;
  for (const S_CMWD* w = value; w; w = w->next) {
    if (w->type == WD_LOGCONST)
      constant = w;
    else if (w->type != WD_LOGICAL && !isArith(w, OP_SET))
      return wrer("[702] wrong assignment or name conflict");
  }
  // A chain of variables alone has no value to give.
  if (!constant) return wrer("[702] wrong assignment or name conflict");
  unsigned char v = constant->code ? 1 : 0;
  t->value = v;
  markModified(t);
  for (S_CMWD* w = value; w; w = w->next)
    if (w->type == WD_LOGICAL && w->value) {
      S_VALO* other = static_cast<S_VALO*>(w->value);
      other->value = v;
      markModified(other);
    }
  return 1;
}

// ---- selections

int selectionStyle() {
  int type = WD_UNKNOWN;
  const S_VAPREF* p = static_cast<const S_VAPREF*>(fnimnaValue("GRAPHICS.selectionStyle", &type));
  return type == WD_PREFERENCE && p ? p->current : 0;
}

int assignAtomSelection(S_VASLAT* t, const S_CMWD* value) {
  if (value->type != WD_ASELCONST || !value->value) return wrer("[758] wrong assignment or name conflict");
  bool graph = sh->nAtomSelections > 2 && t == &sh->vaslat[2];  // as_graph
  if (graph) Undo(46, 1);
  if (!copyVar(WD_ASELECTION, t, value->value, 0)) return 0;
  // With the selection coloured (choice color or both) its display lists
  // are rebuilt by the display subsystem; the window is redrawn here.
  if (graph && sh->graphicsActive && selectionStyle() >= 2) rdgfll();
  return 1;
}

int assignVarSelection(S_VASLVA* t, const S_CMWD* value) {
  if (value->type != WD_VSELCONST || !value->value) return wrer("[759] wrong assignment or name conflict");
  return copyVar(WD_VSELECTION, t, value->value, 0);
}

// sequence[n] = s: the n-th record of the sequence store takes the value.
int assignSequenceAt(S_CMWD* first, int i, const S_CMWD* value) {
  S_CMWD* a = indexWord(first, 0);
  if (i != 4 || !isInt(a) || value->type != WD_SEQCONST || !value->value)
    return wrer("[740] wrong assignment or name conflict");
  long n = a->code;
  if (n < 1 || n > sh->nSequences) return wrer("sequence index %ld out range [1:%d]", n, sh->nSequences);
  S_VASE* t = &sh->vase[n - 1];
  if (t == value->value) return 1;
  // Its own content goes first; shared extras are never freed.
  free(t->se);
  free(t->de);
  t->se = t->de = nullptr;
  t->length = 0;
  first->value = t;
  return copyVar(WD_SEQUENCE, t, value->value, 0);
}

// ---- dispatch

int constantTarget(int type) {
  switch (type) {
    case WD_INTCONST: return wrer("[760] illegal assignment to an integer constant");
    case WD_REALCONST: return wrer("[761] illegal assignment to a real constant");
    case WD_ASELCONST: return wrer("[762] illegal assignment to an atom selection (a_)");
    case WD_VSELCONST: return wrer("[763] illegal assignment to a variable selection (v_)");
    default: return wrer("[764] illegal assignment");
  }
}

int assignTo(S_CMWD* first, int i, int op, S_CMWD* value) {
  void* record = first->value;
  switch (first->type) {
    case WD_INTEGER:
      // The budgets of page input are integer settings.
      if (refusedForPage(static_cast<S_VAII*>(record))) return 0;
      return assignInteger(static_cast<S_VAII*>(record), op, value);
    case WD_REAL: return assignReal(static_cast<S_VADB*>(record), op, value);
    case WD_STRING:
      if (refusedForPage(static_cast<S_VAST*>(record))) return 0;
      return assignString(static_cast<S_VAST*>(record), i, first, op, value);
    case WD_LOGICAL: return assignLogical(static_cast<S_VALO*>(record), value);
    case WD_ASELECTION: return assignAtomSelection(static_cast<S_VASLAT*>(record), value);
    case WD_VSELECTION: return assignVarSelection(static_cast<S_VASLVA*>(record), value);
    case WD_IARRAY:
    case WD_RARRAY:
    case WD_SARRAY: return assignArray(first, i, op, value);
    case WD_PARRAY: return assignParray(first, i, op, value);
    case WD_MATRIX:
    case WD_SEQUENCE:
    case WD_ALIGNMENT:
    case WD_PROFILE:
    case WD_MAP:
    case WD_GROB: return assignStructured(first, i, op, value);
    case WD_TABLE: return assignTable(first, i, value);
    case WD_PREFERENCE: return assignPreference(first, value);
    case WD_COMMAND:
    case WD_OPTION:
      if (first->code == cm_sequence) return assignSequenceAt(first, i, value);
      return constantTarget(first->type);
    default: return constantTarget(first->type);
  }
}

// Whether a plain-name target stands for a new local variable: an outer
// record inside a macro whose kind the frame does not keep, unless it is a
// table member.
bool shadowsOuter(const S_CMWD* first) {
  if (!isVariableKind(first->type) || !first->value) return false;
  const S_VAANY* record = static_cast<const S_VAANY*>(first->value);
  if (record->level <= 0 || record->level > sh->macroLevel || frameKeeps(first->type)) return false;
  return vkfntbhdel(record->name, nullptr) < 0;
}

// ---- display of a single word

const char* marker(const S_VAANY* record) { return record->flags & VA_SELECTED ? "+" : ""; }

// Text escaped and cut to 24 less than the terminal width.
const char* shortText(const char* text, char* buffer, int room) {
  int width = sh->termColumns > 0 ? sh->termColumns : 80;
  int n = width - 24;
  if (n < 1) n = 1;
  if (n > room) n = room;
  return s_trim(buffer, shSpecCh(text ? text : ""), n);
}

// The second blank-separated word of a macro's definition line.
void secondWord(const S_MACRO* m, char* out, size_t size) {
  out[0] = '\0';
  const char* p = m->definition && m->definition->text ? m->definition->text : "";
  while (*p == ' ' || *p == '\t') p++;
  while (*p && *p != ' ' && *p != '\t') p++;
  while (*p == ' ' || *p == '\t') p++;
  size_t n = 0;
  while (p[n] && p[n] != ' ' && p[n] != '\t' && p[n] != '\n' && n + 1 < size) n++;
  memcpy(out, p, n);
  out[n] = '\0';
}

// Whether the string record is a variable of the store rather than a
// literal's scratch record.
bool isStringVariable(const void* record) {
  const S_VAST* r = static_cast<const S_VAST*>(record);
  return r >= sh->vast && r < sh->vast + sh->nStrings;
}

int showMap(const S_VAMP* m) {
  int words[3] = {0, 0, 0};
  float stats[4] = {0, 0, 0, 0};
  if (m->fi && m->bytes >= 1024) {
    const char* header = static_cast<const char*>(m->fi);
    memcpy(words, header, sizeof words);
    memcpy(stats, header + 19 * 4, 3 * sizeof(float));
    memcpy(stats + 3, header + 54 * 4, sizeof(float));
  }
  int kb = static_cast<int>(m->bytes / 1024);
  const char* current = m == sh->currentMap ? " <*** the current map" : "";
  if (m->layers != 1)
    return wrou("  %-16s size= %d Kb; %d*(%d*%d); Min= %.2f Max= %.2f Mean= %.2f Rmsd= %.2f 4Dlayers= %d %s %s\n",
                m->name, kb, words[2], words[1], words[0], stats[0], stats[1], stats[2], stats[3], m->layers,
                current, marker(m)), 1;
  return wrou("  %-16s size= %d Kb; %d*(%d*%d); Min= %.2f Max= %.2f Mean= %.2f Rmsd= %.2f%s %s\n", m->name, kb,
              words[2], words[1], words[0], stats[0], stats[1], stats[2], stats[3], current, marker(m)), 1;
}

int showArray(const S_CMWD* w) {
  char buffer[40], text[VK_LINE_SIZE];
  switch (w->type) {
    case WD_IARRAYCONST: {
      const S_VAIIAY* a = static_cast<const S_VAIIAY*>(w->value);
      if (a->size <= 0 || !a->pt) return wrou("  %s[0] %s\n", a->name, marker(a)), 1;
      return wrou("  %s[%d:%d] \t{ %d, ... } %s\n", a->name, 1, a->size, a->pt[0], marker(a)), 1;
    }
    case WD_RARRAYCONST: {
      const S_VADBAY* a = static_cast<const S_VADBAY*>(w->value);
      if (a->size <= 0 || !a->pt) return wrou("  %s[0] \n", a->name), 1;
      return wrou("  %s[%d:%d] \t{ %s, ... } %s\n", a->name, 1, a->size, dtoa(buffer, 30, a->pt[0]), marker(a)), 1;
    }
    case WD_SARRAYCONST: {
      const S_VASTAY* a = static_cast<const S_VASTAY*>(w->value);
      if (a->size <= 0 || !a->pt) return wrou("  %s[0] \n", a->name), 1;
      return wrou("  %s[%d:%d] \t{\"%s\",... } %s\n", a->name, 1, a->size,
                  shortText(a->pt[0], text, VK_LINE_SIZE - 3), marker(a)), 1;
    }
    default: {
      // The item kind appears by its code until the parray subsystem names
      // its kinds.
      const S_VAPTAY* a = static_cast<const S_VAPTAY*>(w->value);
      iitoa(a->itemKind, buffer, 12);
      if (a->size <= 0) return wrou("  %s[0]  %s\n", a->name, buffer), 1;
      return wrou("  %s[%d:%d] \t %s %s\n", a->name, 1, a->size, buffer, marker(a)), 1;
    }
  }
}

// The level name of an atom selection's slot.
const char* slotLevelName(const S_VASLAT* s) {
  int level = s && s->slot >= 0 && s->slot < 32 ? sh->slotLevel[s->slot] : 0;
  return stslatty_[level >= 0 && level <= LEVEL_ATOM ? level : 0];
}

int showWord(const S_CMWD* w) {
  char buffer[40], text[VK_LINE_SIZE];
  const void* v = w->value;
  const char* name = wordName(w);
  switch (w->type) {
    case WD_FUNCTION: return wrou("  %s\n", name), 1;
    case WD_MACRO: {
      const S_MACRO* m = static_cast<const S_MACRO*>(v);
      secondWord(m, text, sizeof text);
      return wrou("  %-16s %s\n", m->name, text), 1;
    }
    case WD_INTCONST: return wrou("  %-16s %lld\n", name, static_cast<long long>(w->code)), 1;
    case WD_REALCONST: return wrou("  %-16s %s\n", name, dtoa(buffer, 30, w->real)), 1;
    case WD_LOGCONST: {
      const char* word = sh->boolWords ? sh->boolWords[w->code ? 1 : 0] : (w->code ? "yes" : "no");
      return wrou("  %-16s %s\n", name, word), 1;
    }
    case WD_STRCONST: {
      // A literal alone asks for the variables whose names match it.
      if (!isStringVariable(v)) {
        const char* pattern = v ? static_cast<const S_VAST*>(v)->vu : nullptr;
        return ls_find(pattern ? pattern : "", nullptr);
      }
      const S_VAST* s = static_cast<const S_VAST*>(v);
      return wrou("  %-16s \"%s\"\n", s->name, shortText(s->vu, text, VK_LINE_SIZE - 3)), 1;
    }
    case WD_IARRAYCONST:
    case WD_RARRAYCONST:
    case WD_SARRAYCONST:
    case WD_PARRAYCONST: return showArray(w);
    case WD_MATRIXCONST: {
      const S_VAMT* m = static_cast<const S_VAMT*>(v);
      return wrou("  %s[%d,%d] %s\n", m->name, m->rows, m->cols, marker(m)), 1;
    }
    case WD_SEQCONST: {
      // The sequence type's name comes with the sequence subsystem.
      const S_VASE* s = static_cast<const S_VASE*>(v);
      char residues[32];
      s_trim(residues, s->se ? s->se : "", 29);
      return wrou("  %-16s length=%-5d %-7s %-31s  %s %s\n", s->name, s->length, "", residues, s->de ? s->de : "",
                  marker(s)), 1;
    }
    case WD_ALIGNCONST: {
      const S_VAAL* a = static_cast<const S_VAAL*>(v);
      return wrou("  %-16s length= %-4d  n_seq= %d %s\n", a->name, a->length, a->nseq, marker(a)), 1;
    }
    case WD_PROFCONST: {
      const S_VAPF* p = static_cast<const S_VAPF*>(v);
      return wrou("  %-16s length= %-4d %s\n", p->name, p->length, marker(p)), 1;
    }
    case WD_MAPCONST: return showMap(static_cast<const S_VAMP*>(v));
    case WD_GROBCONST: {
      // The grob's texts and display bits belong to the graphics-object
      // subsystem: none are shown yet.
      const S_VAGROB* g = static_cast<const S_VAGROB*>(v);
      return wrou("  %-16s %d points, %d lines, %d triangles, %s %s %s %c\n", g->name, g->npoints, g->nll,
                  g->ntr, "", " ", marker(g), g->flags & VA_HTML_TEXT ? 'C' : ' '), 1;
    }
    case WD_TABLECONST: {
      const S_VATB* t = static_cast<const S_VATB*>(v);
      return wrou("  %-16s %2d headers,%2d arrays[%d]%s %s\n", t->name, t->nHeader, t->nCol, t->nRow,
                  t == sh->currentTable ? " <*** the current" : "", marker(t)), 1;
    }
    case WD_PREFCONST: {
      const S_VAPREF* p = static_cast<const S_VAPREF*>(v);
      bool ok = p->current >= 0 && p->current < p->nItems && p->current < PREF_MAX_ITEMS && p->items[p->current];
      return wrou("  %-16s = \"%s\"\n", p->name, ok ? p->items[p->current] : ""), 1;
    }
    case WD_ASELCONST: return wrou("  %-16s a_%s\n", name, slotLevelName(static_cast<const S_VASLAT*>(v))), 1;
    case WD_VSELCONST: return wrou("  %-16s \n", name), 1;
    case WD_UNKNOWN: return wrer("word  \"%s\"  not found", name);
    default: return wrer("vek-absurd");
  }
}

}  // namespace

int vkShAssign() {
  S_CMWD* first = sh->command;
  if (!first) return wrer("[681] nothing to be assigned");
  if (!first->next) return showWord(first);

  // The sequence keyword may open a target: sequence[n] = s.
  bool sequenceAt = (first->type == WD_OPTION || first->type == WD_COMMAND) && first->code == cm_sequence &&
                    isArith(first->next, AR_BRACKET_OPEN);
  S_CMWD* op = first;
  int i = 0;
  for (; op && !isAssignOp(op); op = op->next, i++)
    if (op->type == WD_OPTION && !(sequenceAt && op == first))
      return wrer("[682] illegal use of reserved word \"%s\"", wordName(op));
  if (!op) return wrer("[683] unrecognized word  \"%s\"", wordName(first));
  S_CMWD* value = op->next;
  if (!value) return wrer("[684] nothing to be assigned");
  int code = static_cast<int>(op->code);

  if (i >= 2) {
    if (!isArith(first->next, AR_BRACKET_OPEN)) return wrer("[685] wrong assign command");
    if (first->type == WD_UNKNOWN && i != 6 && i != 9)
      return wrer("[686] wrong index expression with undefined  %s", wordName(first));
    if (first->type == WD_PARRAY && first->value) {
      S_VAPTAY* p = static_cast<S_VAPTAY*>(first->value);
      if (p->itemKind == PT_COLLECTION || p->itemKind == PT_VARIANT)
        return collectionAssign(code, p, first->next->next, value);
    }
    if (!checkShape(first, i)) return 0;
  }

  bool isNew = first->type == WD_UNKNOWN || (i == 1 && shadowsOuter(first));
  if (isNew && !makeTarget(first, op, value)) return 0;
  return assignTo(first, i, code, value);
}
