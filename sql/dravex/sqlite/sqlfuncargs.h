// What the chemistry SQL functions share: argument decoders (texts,
// chemicals, keys, conformations), result helpers, the guard that keeps
// exceptions out of SQLite's frames, the default slots of the session and
// the routines the registration table names. Only the function families
// include it.
#ifndef VKB_SQL_DRAVEX_SQLITE_SQLFUNCARGS_H
#define VKB_SQL_DRAVEX_SQLITE_SQLFUNCARGS_H

#include <sqlite3.h>

#include <cstdint>
#include <new>
#include <vector>

#include "base/values/kivstring.h"
#include "chem/model/chemical.h"

class KivBitSet;
class KivVariant;

// The five default slots of a connection.
enum { kSlotFpmatch = 0, kSlotMolmatch = 1, kSlotFpdist = 2, kSlotFp3d = 3, kSlotMolmatch3d = 4 };

// The no-match RMSD and initial threshold of the 3D functions.
constexpr double kSqlNoRmsd = 3.4028234663852886e38;

// The value with blob decoding (a stored variant blob becomes its value,
// any other blob a String of its bytes) or without (every blob a String).
KivVariant sqliteValueToVariant(sqlite3_value* value, bool decodeBlobs);
// The value without blob decoding, as text: null for NULL, numbers their text.
KivString sqliteGetText(sqlite3_value* value);
// A chemical blob, molfile text (a line feed), SMILES/SMARTS text, or
// NULL/empty text (the empty chemical). False for anything else.
bool sqliteGetChemicalFromAnything(sqlite3_value* value, Chemical& out);
// True for a chemical blob or NULL; out is empty unless it was a chemical
// blob. The decoded value goes to decoded when given.
bool sqliteGetChemical(sqlite3_value* value, Chemical& out, KivVariant* decoded = nullptr);
// True for a key blob or NULL (out then the null set).
bool sqliteGetMolkey(sqlite3_value* value, KivBitSet& out);
// A key read from its stored bytes: bits and words of the bit set (bits
// past the count clear), the words in the caller's buffer.
struct SqlKey {
  int bits = 0;
  int words = 0;
  const uint32_t* data = nullptr;
};
// -1 for a value that is no key (nor NULL), 0 for NULL, 1 for a key. Reads
// only the value's bytes; the buffer is reused from call to call.
int sqliteReadKey(sqlite3_value* value, std::vector<uint32_t>& buffer, SqlKey& out);
// A key's first 48 words into words, missing words 0; the answers of
// sqliteReadKey.
int sqliteKeyWords(sqlite3_value* value, uint32_t* words);

// Outcomes of sqlliteGetChemicalFrom3dOrConf.
enum { kConfFailed = 0, kConfUsable = 1, kConfNotApplied = 2 };
// One argument: a chemical from anything, not empty. Two or more: a chemical
// blob reduced to its main fragment without hydrogens, with the coordinates
// of the second argument (an RVector of the right length; NULL keeps the
// stored ones). kConfFailed when an error result was set.
int sqlliteGetChemicalFrom3dOrConf(Chemical& out, sqlite3_context* context, int argc, sqlite3_value** argv);
// The main fragment without hydrogens, the form of stored conformations.
Chemical sqlReducedChemical(const Chemical& c);

void sqliteResultError(sqlite3_context* context, const KivString& message);
void sqliteResultText(sqlite3_context* context, const KivString& text);
// The stored blob form of a value; an error when it cannot be written.
void sqliteResultVariantBlob(sqlite3_context* context, const KivVariant& value);

// The session's slot n, for functions registered with the session as data.
void*& sqlSlot(sqlite3_context* context, int n);

typedef void (*SqlScalarFn)(sqlite3_context*, int, sqlite3_value**);
typedef void (*SqlFinalFn)(sqlite3_context*);

// Calls F; an exception becomes an error result (SQLite's frames are C).
template <SqlScalarFn F>
void sqlGuarded(sqlite3_context* c, int n, sqlite3_value** v) {
  try {
    F(c, n, v);
  } catch (const std::bad_alloc&) {
    sqlite3_result_error_nomem(c);
  } catch (...) {
    sqlite3_result_error(c, "chemistry function failed", -1);
  }
}
template <SqlFinalFn F>
void sqlGuardedFinal(sqlite3_context* c) {
  try {
    F(c);
  } catch (const std::bad_alloc&) {
    sqlite3_result_error_nomem(c);
  } catch (...) {
    sqlite3_result_error(c, "chemistry function failed", -1);
  }
}

// ---- routines of the registration table (by family file)
// sqlfunc_convert.cpp
void mol2binFunc(sqlite3_context*, int, sqlite3_value**);
void bin2binFunc(sqlite3_context*, int, sqlite3_value**);
void mol2confFunc(sqlite3_context*, int, sqlite3_value**);
void fpFunc(sqlite3_context*, int, sqlite3_value**);
void fp3dFunc(sqlite3_context*, int, sqlite3_value**);
void uniquekeyFunc(sqlite3_context*, int, sqlite3_value**);
void MolWeightFunc(sqlite3_context*, int, sqlite3_value**);
void MolFormulaFunc(sqlite3_context*, int, sqlite3_value**);
void MolSmilesFunc(sqlite3_context*, int, sqlite3_value**);
void MolHBAFunc(sqlite3_context*, int, sqlite3_value**);
void MolHBDFunc(sqlite3_context*, int, sqlite3_value**);
void MolRotBFunc(sqlite3_context*, int, sqlite3_value**);
void MolNofMolFunc(sqlite3_context*, int, sqlite3_value**);
void MolNofRingsFunc(sqlite3_context*, int, sqlite3_value**);
void MolMinRingSizeFunc(sqlite3_context*, int, sqlite3_value**);
void MolMaxRingSizeFunc(sqlite3_context*, int, sqlite3_value**);
void MolMaxFusedRingsFunc(sqlite3_context*, int, sqlite3_value**);
void MolAtomCountFunc(sqlite3_context*, int, sqlite3_value**);
void MolLogPFunc(sqlite3_context*, int, sqlite3_value**);
void MolLogSFunc(sqlite3_context*, int, sqlite3_value**);
void MolVolumeFunc(sqlite3_context*, int, sqlite3_value**);
void MoldHfFunc(sqlite3_context*, int, sqlite3_value**);
void MolPSAFunc(sqlite3_context*, int, sqlite3_value**);
void MolDrugLikenessFunc(sqlite3_context*, int, sqlite3_value**);
// sqlfunc_screen.cpp
void fpmatch_set_defFunc(sqlite3_context*, int, sqlite3_value**);
void fpmatch_clear_defFunc(sqlite3_context*, int, sqlite3_value**);
void fpmatch_defFunc(sqlite3_context*, int, sqlite3_value**);
void fpmatchFunc(sqlite3_context*, int, sqlite3_value**);
void fpmatch3d_set_defFunc(sqlite3_context*, int, sqlite3_value**);
void fpmatch3d_clear_defFunc(sqlite3_context*, int, sqlite3_value**);
void fpmatch3d_defFunc(sqlite3_context*, int, sqlite3_value**);
void fpdist_set_defFunc(sqlite3_context*, int, sqlite3_value**);
void fpdist_clear_defFunc(sqlite3_context*, int, sqlite3_value**);
void fpdist_defFunc(sqlite3_context*, int, sqlite3_value**);
void fpdistFunc(sqlite3_context*, int, sqlite3_value**);
void free_multi_match(void*& slot);
void free_key_set(void*& slot);
// sqlfunc_match.cpp
void molmatch3d_set_defFunc(sqlite3_context*, int, sqlite3_value**);
void molmatch3d_clear_defFunc(sqlite3_context*, int, sqlite3_value**);
void molmatch3d_defFunc(sqlite3_context*, int, sqlite3_value**);
void molmatch3d_step(sqlite3_context*, int, sqlite3_value**);
void molmatch3d_final(sqlite3_context*);
void molrmsdFunc(sqlite3_context*, int, sqlite3_value**);
void superimposeFunc(sqlite3_context*, int, sqlite3_value**);
void molrmsdFunc_defFunc(sqlite3_context*, int, sqlite3_value**);
void superimposeFunc_defFunc(sqlite3_context*, int, sqlite3_value**);
void molmatch_set_defFunc(sqlite3_context*, int, sqlite3_value**);
void molmatch_clear_defFunc(sqlite3_context*, int, sqlite3_value**);
void molmatch_defFunc(sqlite3_context*, int, sqlite3_value**);
void molmatchFunc(sqlite3_context*, int, sqlite3_value**);
void free_match3d(void*& slot);

#endif
