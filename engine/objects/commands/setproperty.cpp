// The property form of the set command: restriction and attribute bits in
// the flags words of shell variables, sequences, tables and their columns,
// and the property flags of objects, molecules and residues.
#include "engine/objects/commands/setproperty.h"

#include <cstdint>
#include <cstdio>  // snprintf
#include <cstring>

#include "engine/objects/commands/settypes.h"  // vkSetType
#include "engine/objects/model/objtree.h"
#include "engine/objects/model/selslots.h"  // slotBit
#include "engine/shell/interp/cmwords.h"
#include "engine/shell/interp/interp_pending.h"  // vkRedraw
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/names.h"  // ic2name
#include "engine/shell/interp/nametable.h"  // settingOn, vkfntb
#include "engine/shell/interp/scratch.h"  // isbfcm
#include "engine/shell/interp/tablecols.h"  // setChemicalViewOptions
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/interp/vocabulary.h"
#include "engine/shell/vars/vkvars.h"
#include "tables/shell/arrayextra.h"  // clearColumnWidth
#include "tables/shell/tablecmds.h"   // vkSetDisplayTable, vkFreezeRowCol

namespace setproperty {

const char kSyntax[] =
    " Syntax:\n    set property <shell_obj1> .. display|delete|fix|show|read|write  [off] [only]\n"
    "    set property <os> \"receptor\" [off]  # a_\n"
    "    set property <ms> \"ligand\"|\"template\"(T)|\"ph4\"|\"nobreaks\"|\"tetherview\"| [off]\n"
    "    set property <rs> \"pocket\"|\"rotate\" [off]  # a_/L or a_/R\n";

// Attribute bits with a meaning of their own in this form.
const unsigned kPreference = 0x1000000;   // the words are settings
const unsigned kChanged = 0x4000000;      // marks a changed variable
const unsigned kClearWidth = 0x800000;    // the column's display width goes
const unsigned kFactor = 0x1000;          // factor, command, view, distance
const unsigned kPlot = 0x40000;           // a table holding it is left alone
const unsigned kRedraw = 0x400000;        // the window is drawn again
const unsigned kColumnBits = 0x4000f;     // what a table's columns take
const unsigned kReceptor = 0x8000;        // object level
const unsigned kTetherview = 0x200000;    // molecule level

// Bits of a table's flags word that tell who owns its memory; a flag word
// given by the user must not turn them on or off.
const unsigned kTableOwnership = TB_OWNS_INDEX | TB_FREE_STANDING;

// Flags handed to setChemicalViewOptions.
const unsigned kChemClear = 0x100, kChemReplace = 0x400000;

struct KeywordBit {
  int code;
  unsigned bit;
};

const KeywordBit kRestrictions[] = {
    {cm_show, 0x1}, {cm_read, 0x2}, {cm_edit, 0x4}, {cm_write, 0x40}, {cm_delete, 0x8}};

// sql is taken with key only, chemical before view (collectMasks).
const KeywordBit kAttributes[] = {
    {cm_field, 0x20},         {cm_new, kChanged},       {cm_index, 0x8000000},  {cm_preference, kPreference},
    {cm_solid, 0x8000},       {cm_wire, 0x4000},        {cm_dot, 0x20000},      {cm_transparent, 0x80000},
    {cm_smooth, 0x100000},    {cm_factor, kFactor},     {cm_command, kFactor},  {cm_html, 0x2000},
    {cm_auto, 0x80},          {cm_name, 0x200000},      {cm_view, kFactor},     {cm_color, 0x8000},
    {cm_plot, kPlot},         {cm_smiles, 0x4800000},   {cm_info, 0x80000},     {cm_distance, kFactor},
    {cm_header, 0x4000},      {cm_pirtal, 0x80000},     {cm_logical, 0x100000}, {cm_rainbow, 0x10000}};

struct NamedBit {
  const char* name;
  unsigned bit;
};

const NamedBit kMoleculeBits[] = {
    {"ligand", 0x4000}, {"template", 0x20000}, {"ph4", 0x100000}, {"nobreaks", 0x400000},
    {"tetherview", kTetherview}};
const NamedBit kResidueBits[] = {{"pocket", 0x2}, {"rotate", 0x4}};

unsigned namedBit(const NamedBit* table, size_t n, const char* name) {
  for (size_t i = 0; i < n; i++)
    if (std::strcmp(table[i].name, name) == 0) return table[i].bit;
  return 0;
}

// The masks of one command and how they combine with a flags word.
struct Masks {
  unsigned attributes = 0;    // A
  unsigned restrictions = 0;  // R
  bool off = false;
  bool only = false;
  bool debug = false;         // l_bug: print every new flags word
};

unsigned rule(unsigned flags, unsigned a, unsigned r, const Masks& m) {
  if (m.only) return a;
  if (m.off) return (flags & ~a) | r;
  return (flags | a) & ~r;
}

// The rule applied to *flags with the masks cut to the bits in reach; the
// bits outside reach keep their values.
void update(unsigned* flags, const Masks& m, unsigned reach = ~0u) {
  unsigned changed = rule(*flags, m.attributes & reach, m.restrictions & reach, m);
  *flags = (*flags & ~reach) | (changed & reach);
  if (m.debug) wrou("%d\n", static_cast<int>(*flags));
}

// An unsigned view of a flags word of the object tree.
void updateNode(uint32_t* flags, const Masks& m) {
  unsigned f = *flags;
  update(&f, m);
  *flags = f;
}

// ---- the masks

unsigned takenBits(const KeywordBit* table, size_t n) {
  unsigned bits = 0;
  for (size_t i = 0; i < n; i++)
    if (gecmop(table[i].code)) bits |= table[i].bit;
  return bits;
}

// The first integer word that is a number written in the command, not an
// integer variable (which is a word to change): the raw bit value.
int rawBits() {
  for (S_CMWD* w = sh->command ? sh->command->next : nullptr; w; w = w->next) {
    if (w->type == WD_OPTION && w->next) {
      w = w->next;
      continue;
    }
    if (w->type != WD_INTCONST || (w->value && !isbfcm(w->value))) continue;
    if (w->prev) w->prev->next = w->next;
    if (w->next) w->next->prev = w->prev;
    return static_cast<int>(w->code);
  }
  return 0;
}

// Collects R and A. Returns -1 when the chemical view options took the
// command, whose result is then in *result.
int collectMasks(Masks* m, int* result) {
  m->restrictions = takenBits(kRestrictions, sizeof kRestrictions / sizeof kRestrictions[0]);
  if (fncmop(cm_sql) && fncmop(cm_key)) {
    gecmop(cm_sql);
    gecmop(cm_key);
    m->attributes |= 0x80000;
  }
  if (fncmop(cm_chemical)) {
    if (fncmop(cm_link)) {
      gecmop(cm_chemical);
      gecmop(cm_link);
      m->restrictions |= 0x100;
    } else if (fncmop(cm_view) && fncmst(nullptr) && fncmar(WD_PARRAYCONST, 0)) {
      gecmop(cm_chemical);
      gecmop(cm_view);
      const char* text = gecmst(nullptr);
      S_CMWD* array = gecmar(WD_PARRAYCONST);
      unsigned flags = (m->off ? kChemClear : 0) | (m->only ? kChemReplace : 0);
      *result = setChemicalViewOptions(static_cast<S_VAPTAY*>(array->value), text, flags);
      return -1;
    }
  }
  m->attributes |= takenBits(kAttributes, sizeof kAttributes / sizeof kAttributes[0]);
  if (!m->attributes && !m->restrictions) m->attributes = static_cast<unsigned>(rawBits());
  gecmop(cm_slide);
  return 0;
}

// ---- variables, sequences and tables

// The kind of a value word: the odd code of its variable kind.
int kindOf(const S_CMWD* w) { return w->type >= WD_INTCONST && w->type <= WD_PARRAY ? w->type | 1 : w->type; }

// The word's shell variable; null for values the command made (numbers
// and texts written in it, results of expressions).
S_VAANY* variableOf(const S_CMWD* w) {
  if (!w->value || isbfcm(w->value)) return nullptr;
  return static_cast<S_VAANY*>(w->value);
}

void clearWidth(S_VAANY* v, int kind) {
  switch (kind) {
    case WD_IARRAY: clearColumnWidth(static_cast<S_VAIIAY*>(v)); break;
    case WD_RARRAY: clearColumnWidth(static_cast<S_VADBAY*>(v)); break;
    case WD_SARRAY: clearColumnWidth(static_cast<S_VASTAY*>(v)); break;
    case WD_PARRAY: clearColumnWidth(static_cast<S_VAPTAY*>(v)); break;
    default: break;  // only arrays carry display extras
  }
}

// A variable that is a column of a table marks the table changed and
// loses its display width as the attributes say.
void columnEffects(S_VAANY* v, int kind, const Masks& m) {
  if (!(m.attributes & (kChanged | kClearWidth))) return;
  int table = vkfntb(v->name);
  if (table < 0 || table >= sh->nTables) return;
  if (m.attributes & kChanged) sh->vatb[table].flags |= kChanged;
  if (m.attributes & kClearWidth) clearWidth(v, kind);
}

bool isColumnKind(int type) {
  switch (type) {
    case WD_INTCONST: case WD_REALCONST: case WD_STRCONST: case WD_IARRAYCONST: case WD_RARRAYCONST:
    case WD_SARRAYCONST: case WD_LOGCONST: case WD_MATRIXCONST: case WD_PARRAYCONST:
      return true;
    default:
      return false;
  }
}

void updateTable(S_VATB* t, const Masks& m) {
  if (t->flags & kPlot) return;
  update(&t->flags, m, ~kTableOwnership);
  int n = t->nCol + t->nHeader;
  for (int i = 0; t->tb && t->tbty && i < n; i++)
    if (t->tb[i] && isColumnKind(t->tbty[i])) update(&static_cast<S_VAANY*>(t->tb[i])->flags, m, kColumnBits);
}

void updateVariable(S_VAANY* v, int kind, const Masks& m) {
  if (m.debug) wrou(" Mask for %s is ", v->name);
  if (kind == WD_TABLE) {
    updateTable(static_cast<S_VATB*>(v), m);
  } else {
    update(&v->flags, m);
    if (kind == WD_SEQUENCE && (m.attributes & kFactor)) v->flags |= kChanged;
  }
  columnEffects(v, kind, m);
}

// ---- objects, molecules and residues

void objectLevel(uint32_t bit, const char* property, Masks m) {
  if (std::strcmp(property, "receptor") == 0) m.attributes |= kReceptor;
  if (m.only)
    for (S_OB* ob = sh->firstObject; ob; ob = ob->next) ob->flags &= ~m.attributes;
  for (S_OB* ob = sh->firstObject; ob; ob = ob->next)
    if (ob->selMask & bit) updateNode(&ob->flags, m);
}

void moleculeLevel(uint32_t bit, const char* property, const Masks& m) {
  unsigned own = namedBit(kMoleculeBits, sizeof kMoleculeBits / sizeof kMoleculeBits[0], property);
  unsigned a = m.attributes | own;
  if (m.only)
    for (S_OB* ob = sh->firstObject; ob; ob = ob->next)
      for (S_ML* ml = ob->firstMol; ml; ml = ml->next) ml->flags &= ~a;
  for (S_OB* ob = sh->firstObject; ob; ob = ob->next) {
    if (!(ob->selMask & bit)) continue;
    for (S_ML* ml = ob->firstMol; ml; ml = ml->next) {
      if (!(ml->selMask & bit)) continue;
      ml->flags = m.off ? ml->flags & ~a : ml->flags | a;
      if (own == kTetherview) {
        ml->flags |= kChanged;
        ob->flags |= kChanged;
      }
      if (m.debug) wrou("%d\n", static_cast<int>(ml->flags));
    }
  }
  // An object's copy of the bits is the summary of its molecules'.
  for (S_OB* ob = sh->firstObject; ob; ob = ob->next) {
    ob->flags &= ~a;
    for (S_ML* ml = ob->firstMol; ml; ml = ml->next) ob->flags |= ml->flags & a;
  }
}

void residueLevel(uint32_t bit, const char* property, const Masks& m) {
  unsigned own = namedBit(kResidueBits, sizeof kResidueBits / sizeof kResidueBits[0], property);
  auto each = [&](bool selectedOnly, auto&& change) {
    for (S_OB* ob = sh->firstObject; ob; ob = ob->next) {
      if (selectedOnly && !(ob->selMask & bit)) continue;
      for (S_ML* ml = ob->firstMol; ml; ml = ml->next)
        for (S_RE* re = ml->firstRes; re; re = re->next)
          if (!selectedOnly || (re->selMask & bit)) change(re);
    }
  };
  if (m.only) each(false, [&](S_RE* re) { re->marks = static_cast<unsigned char>(re->marks & ~own); });
  each(true, [&](S_RE* re) {
    re->marks = static_cast<unsigned char>(m.off ? re->marks & ~own : re->marks | own);
    if (m.debug) wrou("%d\n", static_cast<int>(re->marks));
  });
}

void updateSelection(const S_CMWD* w, const Masks& m) {
  int slot = static_cast<int>(w->code) & 31;
  const char* property = gecmst("");
  if (!property) property = "";
  if (m.debug) wrou(" Mask for %s is ", w->value ? static_cast<const S_VAANY*>(w->value)->name : "");
  uint32_t bit = slotBit(slot);
  switch (sh->slotLevel[slot]) {
    case LEVEL_OBJECT: objectLevel(bit, property, m); break;
    case LEVEL_MOLECULE: moleculeLevel(bit, property, m); break;
    case LEVEL_RESIDUE: residueLevel(bit, property, m); break;
    default: break;  // atoms carry no property flags
  }
}

// ---- the words

bool isSettingKind(int kind) {
  return kind == WD_INTEGER || kind == WD_REAL || kind == WD_STRING || kind == WD_LOGICAL;
}

bool isPlainVariableKind(int kind) {
  switch (kind) {
    case WD_INTEGER: case WD_REAL: case WD_STRING: case WD_IARRAY: case WD_RARRAY: case WD_SARRAY:
    case WD_LOGICAL: case WD_MATRIX: case WD_ALIGNMENT: case WD_PROFILE: case WD_MAP: case WD_GROB:
    case WD_PREFERENCE: case WD_PARRAY: case WD_SEQUENCE: case WD_TABLE:
      return true;
    default:
      return false;
  }
}

// The type's name without the blanks that pad it.
void typeName(int type, char* out, size_t size) {
  std::snprintf(out, size, "%s", ic2name(type));
  for (size_t n = std::strlen(out); n > 0 && out[n - 1] == ' '; n--) out[n - 1] = 0;
}

void handleWord(const S_CMWD* w, const Masks& m) {
  int kind = kindOf(w);
  if ((m.attributes & kPreference) && !isSettingKind(kind)) {
    if (settingOn("l_warn")) {
      char name[24];
      typeName(kind, name, sizeof name);
      wrwarn(" Warning> Skipping unsupported type '%s' for 'set property preference'\n", name);
    }
    return;
  }
  if (kind == WD_ASELECTION) return updateSelection(w, m);
  if (!isPlainVariableKind(kind)) return;
  if (S_VAANY* v = variableOf(w)) updateVariable(v, kind, m);
}

int setPropertyForm() {
  if (gecmop(cm_display)) return vkSetDisplayTable();
  if (gecmop(cm_fix)) return vkFreezeRowCol();
  // The type form reads only and show itself, so it gets the words whole.
  if (gecmop(cm_type)) {
    pucmop(cm_property);
    return vkSetType();
  }
  Masks m;
  m.off = gecmop(cm_off);
  m.only = gecmop(cm_only);
  gecmop(cm_on);
  if (n_cmar(-1) == 0) {
    wrou("%s", kSyntax);
    return 1;
  }
  int result = 1;
  if (collectMasks(&m, &result) < 0) return result;
  m.debug = settingOn("l_bug");
  while (S_CMWD* w = gecmar(-1)) handleWord(w, m);
  if (sh->graphicsActive && (m.attributes & kRedraw)) vkRedraw(1);
  return 1;
}

}  // namespace setproperty

int vkSetProperty() { return setproperty::setPropertyForm(); }
