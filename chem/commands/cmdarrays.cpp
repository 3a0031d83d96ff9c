// Word readers shared by the reaction, library and enumeration commands.
#include "chem/commands/cmdarrays.h"

#include <cstring>

#include "base/values/kivstring.h"
#include "base/values/kivvariant.h"
#include "base/values/kivvariantvector.h"
#include "engine/shell/interp/tablecols.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/vars/exprwords.h"
#include "engine/shell/vars/vkvars.h"
#include "tables/shell/pitem.h"
#include "tables/shell/vektable.h"

// Turns command words into arrays and values for the chemistry commands. Word types are compared
// with the lowest bit cleared, so the constant and variable forms of a type pass the same test.
// Readers that only inspect a word leave it in place, while firstParrayWord and takeWord unlink
// it, so that a later walk over the command no longer meets it.
bool isValueArrayWord(const S_CMWD* w) {
  if (!w || !w->value) return false;
  int t = w->type & ~1;
  return t == WD_IARRAYCONST || t == WD_RARRAYCONST || t == WD_SARRAYCONST;
}

KivVariantVector valueArrayOf(const S_CMWD* w) {
  KivVariantVector values(0);
  if (!isValueArrayWord(w)) return values;
  const S_VAAY* a = static_cast<const S_VAAY*>(w->value);
  for (int i = 0; i < a->size; i++) values.append(VekTable::elementAsVariant(w->type & ~1, a, i));
  return values;
}

// A column named T_enum.mol gives mol; a missing word or value gives the empty text.
KivString valueArrayName(const S_CMWD* w) {
  if (!w || !w->value) return KivString("");
  const char* name = static_cast<const S_VAANY*>(w->value)->name;
  const char* dot = std::strchr(name, '.');
  return KivString(dot ? dot + 1 : name);
}

S_VAPTAY* parrayOfWord(const S_CMWD* w) {
  if (!w || !w->value) return nullptr;
  int t = w->type & ~1;
  if (t == WD_PARRAYCONST) return static_cast<S_VAPTAY*>(w->value);
  if (t != WD_TABLECONST) return nullptr;
  S_VATB* table = static_cast<S_VATB*>(w->value);
  int col = findParrayColumn(table, PT_MOL);
  // The found column's type is checked again before the cast to a parray.
  if (col < 0 || !table->tb || (table->tbty[col] & ~1) != WD_PARRAYCONST) return nullptr;
  return static_cast<S_VAPTAY*>(table->tb[col]);
}

S_CMWD* firstParrayWord() {
  // Starts after the command's own word; parray words of any item kind match, so callers check
  // itemKind.
  for (S_CMWD* w = sh->command ? sh->command->next : nullptr; w; w = w->next)
    if ((w->type & ~1) == WD_PARRAYCONST && w->value) {
      takeWord(w);
      return w;
    }
  return nullptr;
}

S_CMWD* takeWord(S_CMWD* w) { return unlinkWord(w); }
