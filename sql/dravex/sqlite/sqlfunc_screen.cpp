// The chemistry SQL functions that screen stored keys: the subset test
// fpmatch, the Tanimoto distance fpdist and the 3D key screen, each with
// its pattern in the arguments or in the connection's default slot.
#include <vector>

#include "base/values/kivbitset.h"
#include "base/values/kivvariant.h"
#include "chem/fingerprints/searchpattern.h"
#include "chem/model/chemdata.h"
#include "sql/dravex/sqlite/sqlfuncargs.h"
#include "sql/dravex/sqlite/sqlfunctions.h"

namespace sqlfunc_screen_cpp {

enum { kPatternKey3dBits = 8192 };

// The word of a path key that holds the molecule's ring counts by size.
enum { kRingCountWord = 46 };

// A pattern's rings need not be rings of the molecule's smallest set (the
// six-ring of a bridged bicycle is no smallest ring): the ring counts of a
// pattern do not screen. Distances keep them.
void screenWithoutRingCounts(multi_match_data_t* mm) {
  if (mm->mode != 0 && mm->mode != 1) return;
  for (int i = 0; i < mm->items.size(); ++i) {
    multi_match_data_item* it = mm->items[i];
    for (int k = 0; it->keys && k < it->nKeys; ++k) it->keys[static_cast<size_t>(k) * kMmKeyWords + kRingCountWord] = 0;
  }
}

// Pattern text, format and key type into a fresh pattern: its key sets.
bool init_fpmatch_multi_match(multi_match_data_t* mm, sqlite3_context* c, sqlite3_value** v, bool screen) {
  KivString pattern = sqliteGetText(v[0]);
  KivString format = sqliteGetText(v[1]);
  KivString type = sqliteGetText(v[2]);
  if (!mm->setupFpmatchOptions(type)) {
    sqliteResultError(c, "Wrong key type in molmatch.");
    return false;
  }
  KivString error;
  if (!mm->fromPattern(pattern, format, &error)) {
    sqliteResultError(c, error);
    return false;
  }
  mm->init_keys();
  if (screen) screenWithoutRingCounts(mm);
  return true;
}

// A pattern given inline, compiled once per statement while its texts stay.
struct ScreenAux {
  KivString pattern, format, type;
  multi_match_data_t mm;
  bool ok = false;
  KivString error;
};

void freeScreenAux(void* p) { delete static_cast<ScreenAux*>(p); }

bool sameScreenText(const KivString& a, const KivString& b) { return a.isNull() == b.isNull() && a == b; }

// The compiled pattern of arguments 1 to 3; null with the error set. fresh
// tells the caller to hand it to the statement after use.
ScreenAux* inlinePattern(sqlite3_context* c, sqlite3_value** v, bool screen, bool& fresh) {
  ScreenAux* aux = static_cast<ScreenAux*>(sqlite3_get_auxdata(c, 1));
  KivString pattern = sqliteGetText(v[1]), format = sqliteGetText(v[2]), type = sqliteGetText(v[3]);
  fresh = !aux || !sameScreenText(aux->pattern, pattern) || !sameScreenText(aux->format, format) ||
          !sameScreenText(aux->type, type);
  if (fresh) {
    aux = new ScreenAux;
    aux->pattern = pattern;
    aux->format = format;
    aux->type = type;
    if (!aux->mm.setupFpmatchOptions(type))
      aux->error = "Wrong key type in molmatch.";
    else if (aux->mm.fromPattern(pattern, format, &aux->error)) {
      aux->mm.init_keys();
      if (screen) screenWithoutRingCounts(&aux->mm);
      aux->ok = true;
    }
  }
  return aux;
}

// The key argument's 48 words: false with the result set (an error, or
// NULL for a NULL key).
bool keyArgument(sqlite3_context* c, sqlite3_value* v, uint32_t* words) {
  int k = sqliteKeyWords(v, words);
  if (k < 0)
    sqliteResultError(c, "unsupported molkey argument");
  else if (k == 0)
    sqlite3_result_null(c);
  return k > 0;
}

void setDefault(sqlite3_context* c, sqlite3_value** v, int slot, bool screen) {
  void*& s = sqlSlot(c, slot);
  free_multi_match(s);
  multi_match_data_t* mm = new multi_match_data_t;
  s = mm;
  init_fpmatch_multi_match(mm, c, v, screen);
}

// Two keys: false with the result set.
bool twoKeys(sqlite3_context* c, sqlite3_value** v, SqlKey& a, SqlKey& b) {
  static std::vector<uint32_t> first, second;
  int k = sqliteReadKey(v[0], first, a);
  if (k <= 0) {
    if (k < 0)
      sqliteResultError(c, "unsupported molkey argument");
    else
      sqlite3_result_null(c);
    return false;
  }
  k = sqliteReadKey(v[1], second, b);
  if (k < 0) {
    sqliteResultError(c, "unsupported molkey argument 2");
    return false;
  }
  if (k == 0) {
    sqlite3_result_null(c);
    return false;
  }
  return true;
}

// The pattern form (four arguments) of fpmatch and fpdist.
void screenInline(sqlite3_context* c, sqlite3_value** v, bool distance) {
  uint32_t words[kMmKeyWords];
  if (!keyArgument(c, v[0], words)) return;
  bool fresh = false;
  ScreenAux* aux = inlinePattern(c, v, !distance, fresh);
  if (!aux->ok)
    sqliteResultError(c, aux->error);
  else if (distance)
    sqlite3_result_double(c, aux->mm.fpdist(words));
  else
    sqlite3_result_int(c, aux->mm.fpmatch(words));
  if (fresh) sqlite3_set_auxdata(c, 1, aux, freeScreenAux);
}

}  // namespace sqlfunc_screen_cpp

using namespace sqlfunc_screen_cpp;

void free_multi_match(void*& slot) {
  delete static_cast<multi_match_data_t*>(slot);
  slot = nullptr;
}

void free_key_set(void*& slot) {
  delete static_cast<KivBitSet*>(slot);
  slot = nullptr;
}

void fpmatch_set_defFunc(sqlite3_context* c, int, sqlite3_value** v) { setDefault(c, v, kSlotFpmatch, true); }
void fpdist_set_defFunc(sqlite3_context* c, int, sqlite3_value** v) { setDefault(c, v, kSlotFpdist, false); }
void fpmatch_clear_defFunc(sqlite3_context* c, int, sqlite3_value**) { free_multi_match(sqlSlot(c, kSlotFpmatch)); }
void fpdist_clear_defFunc(sqlite3_context* c, int, sqlite3_value**) { free_multi_match(sqlSlot(c, kSlotFpdist)); }

void fpmatch_defFunc(sqlite3_context* c, int, sqlite3_value** v) {
  uint32_t words[kMmKeyWords];
  if (!keyArgument(c, v[0], words)) return;
  multi_match_data_t* mm = static_cast<multi_match_data_t*>(sqlSlot(c, kSlotFpmatch));
  if (!mm) {
    sqliteResultError(c, "default fpmatch arguments not specified. Call fpmatch_set_def");
    return;
  }
  sqlite3_result_int(c, mm->fpmatch(words));
}

void fpdist_defFunc(sqlite3_context* c, int, sqlite3_value** v) {
  uint32_t words[kMmKeyWords];
  if (!keyArgument(c, v[0], words)) return;
  multi_match_data_t* mm = static_cast<multi_match_data_t*>(sqlSlot(c, kSlotFpdist));
  if (!mm) {
    sqliteResultError(c, "default fpdist arguments not specified. Call fpdist_set_def");
    return;
  }
  sqlite3_result_double(c, mm->fpdist(words));
}

void fpmatchFunc(sqlite3_context* c, int n, sqlite3_value** v) {
  if (n == 4) {
    screenInline(c, v, false);
    return;
  }
  SqlKey a, b;
  if (!twoKeys(c, v, a, b)) return;
  // Every bit of the second within the first (a longer second key is no subset).
  bool subset = b.bits <= a.bits;
  for (int w = 0; subset && w < b.words; ++w) subset = (b.data[w] & ~a.data[w]) == 0;
  sqlite3_result_int(c, subset ? 1 : 0);
}

void fpdistFunc(sqlite3_context* c, int n, sqlite3_value** v) {
  if (n == 4) {
    screenInline(c, v, true);
    return;
  }
  SqlKey a, b;
  // The additive 5: two empty keys are at distance 0, not undefined.
  if (twoKeys(c, v, a, b))
    sqlite3_result_double(c, TanimotoDistance(a.words < b.words ? a.words : b.words, a.data, b.data, 5));
}

void fpmatch3d_set_defFunc(sqlite3_context* c, int n, sqlite3_value** v) {
  if (n < 1) return;
  Chemical pattern;
  if (!sqliteGetChemicalFromAnything(v[0], pattern)) {
    sqliteResultError(c, "incorrect pattern");
    return;
  }
  if (pattern.isNull() || pattern->nAtoms() == 0) return;
  // The stored keys' own pairs (rotatable bonds, nearest ends), each
  // hashed exactly: a stored key sets the spread around every pair, so the
  // pattern's bits lie within the key of a row of its shape. A key of
  // every bond pair, hashed end to end, would pass no row with a ring.
  KivBitSet* key = new KivBitSet(pattern->get_recore_fp2(kPatternKey3dBits, false, nullptr, false));
  void*& s = sqlSlot(c, kSlotFp3d);
  free_key_set(s);
  s = key;
}

void fpmatch3d_clear_defFunc(sqlite3_context* c, int, sqlite3_value**) { free_key_set(sqlSlot(c, kSlotFp3d)); }

void fpmatch3d_defFunc(sqlite3_context* c, int, sqlite3_value** v) {
  KivBitSet key;
  if (!sqliteGetMolkey(v[0], key)) {
    sqliteResultError(c, "unsupported molkey argument");
    return;
  }
  const KivBitSet* pattern = static_cast<KivBitSet*>(sqlSlot(c, kSlotFp3d));
  if (key.isNull() || !pattern) {
    sqlite3_result_int(c, 0);
    return;
  }
  if (disable_fpmatch3d) {
    sqlite3_result_int(c, 1);
    return;
  }
  sqlite3_result_int(c, key.isSuperSetOf(*pattern) ? 1 : 0);
}
