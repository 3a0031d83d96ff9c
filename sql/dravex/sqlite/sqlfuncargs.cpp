// The chemistry SQL functions' registration on a connection, their
// argument decoders and result helpers, and the two functions that need
// nothing else: dravex_version and regexp.
#include "sql/dravex/sqlite/sqlfuncargs.h"

#include <cstring>

#include "base/io/kivregex.h"
#include "base/values/kivbitset.h"
#include "base/values/kivvariant.h"
#include "base/values/numvector.h"
#include "chem/model/chemdata.h"
#include "sql/dravex/sqlite/sqlfunctions.h"
#include "sql/dravex/sqlite/vksql_sqlite.h"

// While true, fpmatch3d_def answers 1 without the superset test, though a NULL key or an empty
// pattern slot still gives 0 first.
bool disable_fpmatch3d = false;

namespace sqlfuncargs_cpp {

// The 6 is the byte length of the literal and has to change with it.
void dravex_versionFunc(sqlite3_context* c, int, sqlite3_value**) {
  sqlite3_result_text(c, "2.0.01", 6, SQLITE_TRANSIENT);
}

// The compiled expression of a constant pattern stays with the statement.
struct RegexAux {
  // The body compiles after both members are built; an error of 0 means the expression is usable.
  // The text is kept so that a later call can tell whether its pattern is still the same.
  explicit RegexAux(const KivString& pattern) : text(pattern), regex(pattern) { error = regex.compile(0); }
  KivString text;
  KivRegex regex;
  int error = 0;
};

// SQLite calls this when it drops the statement's auxiliary data, which owns the object from
// sqlite3_set_auxdata on.
void freeRegexAux(void* p) { delete static_cast<RegexAux*>(p); }

// SQLite turns "x REGEXP y" into regexp(y, x), so the pattern is argument 0 and the searched text
// argument 1.
void regexpFunc(sqlite3_context* c, int, sqlite3_value** v) {
  KivString pattern = sqliteGetText(v[0]);
  RegexAux* aux = static_cast<RegexAux*>(sqlite3_get_auxdata(c, 0));
  bool fresh = !aux || aux->text != pattern;
  if (fresh) aux = new RegexAux(pattern);
  // A code outside the message table falls back to message 1. A failed expression still reaches
  // the hand-over below, which also settles who frees it.
  if (aux->error)
    sqliteResultError(c, KivString("error in regular expression: '") +
                             RegMessages[aux->error > 0 && aux->error < RegexErrorCount ? aux->error : 1] + "'");
  else
    sqlite3_result_int(c, aux->regex.match(sqliteGetText(v[1])) ? 1 : 0);
  // Handed over last: SQLite may free it at once (a pattern that changes).
  if (fresh) sqlite3_set_auxdata(c, 0, aux, freeRegexAux);
}

// The text of a value read without blob decoding.
KivString valueText(sqlite3_value* value) {
  if (!value) return KivString();
  switch (sqlite3_value_type(value)) {
    case SQLITE_NULL:
      return KivString();
    case SQLITE_BLOB: {
      const char* b = static_cast<const char*>(sqlite3_value_blob(value));
      return KivString(b ? b : "", sqlite3_value_bytes(value));
    }
    // The text call has to come before the byte count, since it converts numbers in place: the
    // integer 42 becomes "42" and then counts 2 bytes.
    default: {
      const char* t = reinterpret_cast<const char*>(sqlite3_value_text(value));
      return KivString(t ? t : "", sqlite3_value_bytes(value));
    }
  }
}

// SQLITE_DETERMINISTIC lets SQLite evaluate a call with constant arguments once and reuse the
// result, so kPure is for results that depend on the arguments alone.
enum : unsigned {
  kPure = SQLITE_UTF8 | SQLITE_DETERMINISTIC,
  kReader = SQLITE_UTF8,
  kSetter = SQLITE_UTF8 | SQLITE_DIRECTONLY
};

// A scalar function fills scalar and leaves step and final null; an aggregate does the reverse. A
// function that calls sqlSlot needs session true, because the slot is reached through the user
// data, which is null otherwise. An nArg of -1 accepts any number of arguments.
struct Registration {
  const char* name;
  int nArg;
  SqlScalarFn scalar;
  SqlScalarFn step;
  SqlFinalFn final;
  bool session;
  unsigned flags;
};

// Slot readers are never deterministic: molrmsd_def() and the readers of a
// pattern set in the same statement must be called row by row. Set and
// clear functions run only from top-level SQL: a downloaded file's view or
// trigger cannot change a search's defaults.
const Registration registrations[] = {
    {"regexp", 2, sqlGuarded<regexpFunc>, nullptr, nullptr, false, kPure},
    {"dravex_version", 0, sqlGuarded<dravex_versionFunc>, nullptr, nullptr, false, kPure},
    {"mol2bin", 2, sqlGuarded<mol2binFunc>, nullptr, nullptr, false, kPure},
    {"bin2bin", -1, sqlGuarded<bin2binFunc>, nullptr, nullptr, false, kPure},
    {"mol2conf", -1, sqlGuarded<mol2confFunc>, nullptr, nullptr, false, kPure},
    {"fp", 2, sqlGuarded<fpFunc>, nullptr, nullptr, false, kPure},
    {"fp3d", -1, sqlGuarded<fp3dFunc>, nullptr, nullptr, false, kPure},
    {"uniquekey", 1, sqlGuarded<uniquekeyFunc>, nullptr, nullptr, false, kPure},
    {"uniquekey", 2, sqlGuarded<uniquekeyFunc>, nullptr, nullptr, false, kPure},
    {"fpmatch_set_def", 3, sqlGuarded<fpmatch_set_defFunc>, nullptr, nullptr, true, kSetter},
    {"fpmatch_clear_def", 0, sqlGuarded<fpmatch_clear_defFunc>, nullptr, nullptr, true, kSetter},
    {"fpmatch_def", 1, sqlGuarded<fpmatch_defFunc>, nullptr, nullptr, true, kReader},
    {"fpmatch", 2, sqlGuarded<fpmatchFunc>, nullptr, nullptr, false, kPure},
    {"fpmatch", 4, sqlGuarded<fpmatchFunc>, nullptr, nullptr, false, kPure},
    {"fpmatch3d_set_def", -1, sqlGuarded<fpmatch3d_set_defFunc>, nullptr, nullptr, true, kSetter},
    {"fpmatch3d_clear_def", 0, sqlGuarded<fpmatch3d_clear_defFunc>, nullptr, nullptr, true, kSetter},
    {"fpmatch3d_def", 1, sqlGuarded<fpmatch3d_defFunc>, nullptr, nullptr, true, kReader},
    {"molmatch3d_set_def", -1, sqlGuarded<molmatch3d_set_defFunc>, nullptr, nullptr, true, kSetter},
    {"molmatch3d_clear_def", 0, sqlGuarded<molmatch3d_clear_defFunc>, nullptr, nullptr, true, kSetter},
    {"molmatch3d_def", -1, sqlGuarded<molmatch3d_defFunc>, nullptr, nullptr, true, kReader},
    {"group_molmatch3d_def", 2, nullptr, sqlGuarded<molmatch3d_step>, sqlGuardedFinal<molmatch3d_final>, true, kReader},
    {"molrmsd", -1, sqlGuarded<molrmsdFunc>, nullptr, nullptr, false, kPure},
    {"superimpose", -1, sqlGuarded<superimposeFunc>, nullptr, nullptr, false, kPure},
    {"molrmsd_def", -1, sqlGuarded<molrmsdFunc_defFunc>, nullptr, nullptr, true, kReader},
    {"superimpose_def", -1, sqlGuarded<superimposeFunc_defFunc>, nullptr, nullptr, true, kReader},
    {"molmatch_set_def", 3, sqlGuarded<molmatch_set_defFunc>, nullptr, nullptr, true, kSetter},
    {"molmatch_clear_def", 0, sqlGuarded<molmatch_clear_defFunc>, nullptr, nullptr, true, kSetter},
    {"molmatch_def", 1, sqlGuarded<molmatch_defFunc>, nullptr, nullptr, true, kReader},
    {"molmatch", 3, sqlGuarded<molmatchFunc>, nullptr, nullptr, false, kPure},
    {"molmatch", 4, sqlGuarded<molmatchFunc>, nullptr, nullptr, false, kPure},
    {"fpdist_set_def", 3, sqlGuarded<fpdist_set_defFunc>, nullptr, nullptr, true, kSetter},
    {"fpdist_clear_def", 0, sqlGuarded<fpdist_clear_defFunc>, nullptr, nullptr, true, kSetter},
    {"fpdist_def", 1, sqlGuarded<fpdist_defFunc>, nullptr, nullptr, true, kReader},
    {"fpdist", 2, sqlGuarded<fpdistFunc>, nullptr, nullptr, false, kPure},
    {"fpdist", 4, sqlGuarded<fpdistFunc>, nullptr, nullptr, false, kPure},
    {"MolWeight", 1, sqlGuarded<MolWeightFunc>, nullptr, nullptr, false, kPure},
    {"MolFormula", 1, sqlGuarded<MolFormulaFunc>, nullptr, nullptr, false, kPure},
    {"MolSmiles", 1, sqlGuarded<MolSmilesFunc>, nullptr, nullptr, false, kPure},
    {"MolHBA", 1, sqlGuarded<MolHBAFunc>, nullptr, nullptr, false, kPure},
    {"MolHBD", 1, sqlGuarded<MolHBDFunc>, nullptr, nullptr, false, kPure},
    {"MolRotB", 1, sqlGuarded<MolRotBFunc>, nullptr, nullptr, false, kPure},
    {"MolNofMol", 1, sqlGuarded<MolNofMolFunc>, nullptr, nullptr, false, kPure},
    {"MolNofRings", 1, sqlGuarded<MolNofRingsFunc>, nullptr, nullptr, false, kPure},
    {"MolMinRingSize", 1, sqlGuarded<MolMinRingSizeFunc>, nullptr, nullptr, false, kPure},
    {"MolMaxRingSize", 1, sqlGuarded<MolMaxRingSizeFunc>, nullptr, nullptr, false, kPure},
    {"MolMaxFusedRings", 1, sqlGuarded<MolMaxFusedRingsFunc>, nullptr, nullptr, false, kPure},
    {"MolMaxFusedRings", 1, sqlGuarded<MolMaxFusedRingsFunc>, nullptr, nullptr, false, kPure},
    {"MolAtomCount", 1, sqlGuarded<MolAtomCountFunc>, nullptr, nullptr, false, kPure},
    {"MolAtomCount", 2, sqlGuarded<MolAtomCountFunc>, nullptr, nullptr, false, kPure},
    {"MolLogP", 1, sqlGuarded<MolLogPFunc>, nullptr, nullptr, false, kReader},
    {"MolLogS", 1, sqlGuarded<MolLogSFunc>, nullptr, nullptr, false, kReader},
    {"MolVolume", 1, sqlGuarded<MolVolumeFunc>, nullptr, nullptr, false, kReader},
    {"MoldHf", 1, sqlGuarded<MoldHfFunc>, nullptr, nullptr, false, kReader},
    {"MolPSA", 1, sqlGuarded<MolPSAFunc>, nullptr, nullptr, false, kReader},
    {"MolDrugLikeness", 1, sqlGuarded<MolDrugLikenessFunc>, nullptr, nullptr, false, kReader},
};

}  // namespace sqlfuncargs_cpp

using namespace sqlfuncargs_cpp;

// Run this on a session whose slots own nothing: they are set to null without releasing what they
// held. On false, the functions registered before the failing one stay on the connection.
bool registerDravexFunctions(VekSqlite* session) {
  for (int i = 0; i < VekSqlite::kFunctionDefaultSlots; ++i) {
    session->functionDefaults[i] = nullptr;
    session->functionDefaultReleasers[i] = nullptr;
  }
  // Each releaser must delete the type that the slot's set function stores: fpmatch_set_def and
  // fpdist_set_def store a multi_match_data_t, fpmatch3d_set_def a KivBitSet. A mismatch would
  // delete through the wrong type.
  session->functionDefaultReleasers[kSlotFpmatch] = free_multi_match;
  session->functionDefaultReleasers[kSlotMolmatch] = free_multi_match;
  session->functionDefaultReleasers[kSlotFpdist] = free_multi_match;
  session->functionDefaultReleasers[kSlotFp3d] = free_key_set;
  session->functionDefaultReleasers[kSlotMolmatch3d] = free_match3d;
  session->functionNames = KivStringVector();
  for (const Registration& r : registrations) {
    // A name is listed once per row, so overloads such as fpmatch with 2 and 4 arguments repeat,
    // and a name whose registration fails is listed too.
    session->functionNames.append(r.name);
    int rc = sqlite3_create_function(session->handle, r.name, r.nArg, static_cast<int>(r.flags),
                                     r.session ? static_cast<void*>(session) : nullptr, r.scalar, r.step, r.final);
    if (rc != SQLITE_OK) return false;
  }
  return true;
}

// Returns a reference so that callers can free and replace the default in place. The function must
// be registered with session true, and n must be a valid slot index, as neither is checked here.
void*& sqlSlot(sqlite3_context* context, int n) {
  return static_cast<VekSqlite*>(sqlite3_user_data(context))->functionDefaults[n];
}

// With decodeBlobs a blob becomes whatever typed value it encodes, such as a molecule or a key;
// without it the raw bytes come back as a string. Numbers keep their type and NULL gives a null
// variant.
KivVariant sqliteValueToVariant(sqlite3_value* value, bool decodeBlobs) {
  if (!value) return KivVariant();
  switch (sqlite3_value_type(value)) {
    case SQLITE_NULL:
      return KivVariant();
    case SQLITE_INTEGER:
      return KivVariant(static_cast<int64_t>(sqlite3_value_int64(value)));
    case SQLITE_FLOAT:
      return KivVariant(sqlite3_value_double(value));
    case SQLITE_BLOB: {
      const char* b = static_cast<const char*>(sqlite3_value_blob(value));
      int n = sqlite3_value_bytes(value);
      if (decodeBlobs) return variantFromSqlBlob(n, b);
      return KivVariant(KivString(b ? b : "", b ? n : 0));
    }
    default:
      return KivVariant(valueText(value));
  }
}

// Blobs come back as raw bytes, and NULL as a null string, which lets sameScreenText tell a NULL
// argument from an empty one.
KivString sqliteGetText(sqlite3_value* value) { return valueText(value); }

// True does not promise a molecule: NULL and empty text succeed with out null, so callers test
// isNull as well. False means the value is a number, another decoded type or text that no parser
// accepts.
bool sqliteGetChemicalFromAnything(sqlite3_value* value, Chemical& out) {
  out = Chemical();
  KivVariant v = sqliteValueToVariant(value, true);
  if (v.type() == KV_Chemical) {
    out = v.toChemical();
    return true;
  }
  if (v.type() == KV_Null) return true;
  if (v.type() != KV_String) return false;
  const KivString& text = v.stringRef();
  if (text.isEmpty()) return true;
  // Bytes with a NUL are neither molfile nor SMILES text.
  if (static_cast<int>(std::strlen(text.c_str())) != text.length()) return false;
  // Text with a line break is tried as a molfile first and falls through to the line notation if
  // that fails; "CCO" goes straight to the second parser.
  if (text.index('\n', 0) >= 0) {
    Chemical c;
    if (c.fromMol(text, nullptr) && !c.isNull()) {
      out = c;
      return true;
    }
  }
  Chemical c;
  if (c.fromSmarts(text, nullptr, 0) && !c.isNull()) {
    out = c;
    return true;
  }
  return false;
}

// Unlike sqliteGetChemicalFromAnything, this does not parse text, so a SMILES string returns
// false. NULL returns true with out null.
bool sqliteGetChemical(sqlite3_value* value, Chemical& out, KivVariant* decoded) {
  out = Chemical();
  KivVariant v = sqliteValueToVariant(value, true);
  // Filled before the type test, so the caller can inspect the value even when the result is
  // false.
  if (decoded) *decoded = v;
  if (v.type() == KV_Chemical) {
    out = v.toChemical();
    return true;
  }
  return v.type() == KV_Null;
}

// NULL succeeds with a null set, so callers that care must test isNull; any other type than a key
// vector fails.
bool sqliteGetMolkey(sqlite3_value* value, KivBitSet& out) {
  out = KivBitSet();
  KivVariant v = sqliteValueToVariant(value, true);
  if (v.type() == KV_LVector) {
    out = v.bitSetRef();
    return true;
  }
  return v.type() == KV_Null;
}

namespace sqlfuncargs_cpp {

// The stored form of a key: the value mark 220, data version 1, the type
// LVector (5) in two bytes, the bit count packed (one byte 0x80 + n up to
// 120, else four bytes big-endian below 0x80000000, 0xF9 for the null
// set), then the bytes of the bits, low byte of each word first. -2 for
// another form (read by the general decoder), else as sqliteReadKey.
int readStoredKey(const unsigned char* b, int length, std::vector<uint32_t>& buffer, SqlKey& out) {
  // The shortest accepted form is the four header bytes plus a one-byte count. Another header
  // gives -2, not an error, so that sqliteReadKey tries the general decoder.
  if (length < 5 || b[0] != 220 || b[2] != 5 || b[3] != 0) return -2;
  if (b[1] != 1) return -2;
  long long n;
  int p;
  // A first byte below 0x80 keeps the count under 2^31, so it fits the int in out.bits. The bytes
  // 0, 0, 6, 0 give 6 * 256 = 1536 bits, with data starting at byte 8.
  if (b[4] < 0x80) {
    if (length < 8) return -1;
    n = (static_cast<long long>(b[4]) << 24) | (b[5] << 16) | (b[6] << 8) | b[7];
    p = 8;
  } else if (b[4] <= 0x80 + 120) {
    // For example 0x8A means 10 bits: 2 data bytes from offset 5, held in 1 word.
    n = b[4] - 0x80;
    p = 5;
  } else if (b[4] == 0xF9) {
    // The null set returns 1, so callers treat it as a key and not as SQL NULL.
    out = SqlKey();
    return 1;
  } else {
    return -1;
  }
  // The declared count is checked against the bytes present before the buffer is sized, so a
  // damaged count cannot cause a huge allocation or a read past the blob. Surplus bytes at the end
  // are ignored.
  const long long bytes = (n + 7) / 8;
  if (bytes > length - p) return -1;
  const int words = static_cast<int>((n + 31) / 32);
  buffer.assign(static_cast<size_t>(words), 0u);
  // Whole words at once (every screened row reads its key), then the tail.
  const long long full = bytes / 4;
  const unsigned char* s = b + p;
  for (long long w = 0; w < full; ++w, s += 4)
    buffer[size_t(w)] = uint32_t(s[0]) | uint32_t(s[1]) << 8 | uint32_t(s[2]) << 16 | uint32_t(s[3]) << 24;
  // With 6 data bytes, one whole word is done and bytes 4 and 5 go into word 1 at shifts 0 and 8.
  for (long long k = full * 4; k < bytes; ++k) buffer[size_t(k >> 2)] |= uint32_t(b[p + k]) << (8 * (k & 3));
  // Clears stray bits beyond the count, which the subset test in fpmatch would otherwise see; 10
  // bits keep the mask 0x3FF. The condition also skips an empty key, which has no last word.
  if (n % 32) buffer[size_t(words - 1)] &= (1u << (n % 32)) - 1;
  out.bits = static_cast<int>(n);
  out.words = words;
  // The key borrows the buffer's memory and is valid until the buffer changes, which is why
  // twoKeys holds two buffers.
  out.data = buffer.data();
  return 1;
}

}  // namespace sqlfuncargs_cpp

// Returns 1 for a key, 0 for SQL NULL and -1 for anything else, including text, numbers and an
// empty blob.
int sqliteReadKey(sqlite3_value* value, std::vector<uint32_t>& buffer, SqlKey& out) {
  out = SqlKey();
  if (!value || sqlite3_value_type(value) == SQLITE_NULL) return 0;
  if (sqlite3_value_type(value) != SQLITE_BLOB) return -1;
  const unsigned char* b = static_cast<const unsigned char*>(sqlite3_value_blob(value));
  const int length = sqlite3_value_bytes(value);
  int k = b ? readStoredKey(b, length, buffer, out) : -1;
  if (k != -2) return k;
  KivBitSet key;
  if (!sqliteGetMolkey(value, key)) return -1;
  // The decoded set is local, so its words are copied into the caller's buffer before out points
  // at them.
  buffer.assign(key.data(), key.data() + key.nWords());
  out.bits = key.size();
  out.words = key.nWords();
  out.data = buffer.data();
  return 1;
}

// The caller supplies room for 48 words. The return value is that of sqliteReadKey, and for NULL
// or an unreadable key the words are all zero.
int sqliteKeyWords(sqlite3_value* value, uint32_t* words) {
  // A stored 2D key of its own 1536 bits, as every screened row has one,
  // is read straight into the words (what readStoredKey would give).
  if (value && sqlite3_value_type(value) == SQLITE_BLOB) {
    const unsigned char* b = static_cast<const unsigned char*>(sqlite3_value_blob(value));
    const int length = sqlite3_value_bytes(value);
    // The last four bytes are the big-endian count, 6 * 256 = 1536 bits, which makes 192 data
    // bytes or 48 words. As the count is a multiple of 32, no tail or mask is needed.
    static const unsigned char head[8] = {220, 1, 5, 0, 0, 0, 6, 0};
    if (b && length >= 8 + 192 && std::memcmp(b, head, sizeof head) == 0) {
      const unsigned char* s = b + 8;
      for (int w = 0; w < 48; ++w, s += 4)
        words[w] = uint32_t(s[0]) | uint32_t(s[1]) << 8 | uint32_t(s[2]) << 16 | uint32_t(s[3]) << 24;
      return 1;
    }
  }
  std::memset(words, 0, 48 * sizeof(uint32_t));
  static std::vector<uint32_t> buffer;
  SqlKey key;
  int k = sqliteReadKey(value, buffer, key);
  // A key of fewer words (a crafted or foreign blob) reads as zeros beyond
  // its end; words past 48 are not part of a 2D key.
  int n = key.words < 48 ? key.words : 48;
  if (k > 0 && n > 0) std::memcpy(words, key.data, static_cast<size_t>(n) * sizeof(uint32_t));
  return k;
}

// The argument is left unchanged; a null molecule is returned as it is.
Chemical sqlReducedChemical(const Chemical& c) {
  if (c.isNull()) return c;
  Chemical main = c->mainFragment();
  // With this fallback main shares its body with c, so the test below makes the copy before
  // hydrogens are removed in place.
  if (main.isNull()) main = c;
  // mainFragment hands back the same body for one fragment: work on a copy
  // so that a shared value is not changed.
  if (main.data() == c.data()) main = c.makeCopy();
  main->removeHydrogens(true, true, false, nullptr);
  return main;
}

// With no arguments out is left untouched and the result is still kConfUsable. A single argument
// may be in any readable form and is not reduced; with two or more, the first must decode to a
// molecule and the second may carry its conformer. kConfFailed means the SQL error is already set.
int sqlliteGetChemicalFrom3dOrConf(Chemical& out, sqlite3_context* context, int argc, sqlite3_value** argv) {
  if (argc <= 0) return kConfUsable;
  if (argc == 1) {
    if (sqliteGetChemicalFromAnything(argv[0], out) && !out.isNull() && out->nAtoms() > 0) return kConfUsable;
    sqliteResultError(context, "unsupported mol argument");
    return kConfFailed;
  }
  KivVariant first = sqliteValueToVariant(argv[0], true);
  Chemical c;
  if (first.type() == KV_Chemical) c = first.toChemical();
  if (c.isNull() || c->nAtoms() == 0) {
    sqliteResultError(context, "unsupported mol argument");
    return kConfFailed;
  }
  // The reduction comes before the conformer because the flat coordinates are applied to the
  // reduced molecule, so they have to match its atoms and not those of the stored one.
  out = sqlReducedChemical(c);
  KivVariant conf = sqliteValueToVariant(argv[1], true);
  // A NULL conformer is no error: the reduced molecule is used as it stands.
  if (conf.type() == KV_Null) return kConfUsable;
  if (conf.type() != KV_RVector) {
    sqliteResultError(context, "unsupported conf argument");
    return kConfFailed;
  }
  // Coordinates that the molecule refuses give kConfNotApplied with no SQL error set, leaving the
  // outcome to the caller.
  return out->setFlatConf(conf.rVectorRef()) ? kConfUsable : kConfNotApplied;
}

// SQLite copies the message, so a temporary string may be passed.
void sqliteResultError(sqlite3_context* context, const KivString& message) {
  sqlite3_result_error(context, message.c_str(), message.length());
}

// A null string becomes empty text, not SQL NULL; a caller that wants NULL must set it itself.
void sqliteResultText(sqlite3_context* context, const KivString& text) {
  if (text.isNull()) {
    sqlite3_result_text(context, "", 0, SQLITE_TRANSIENT);
    return;
  }
  sqlite3_result_text(context, text.c_str(), text.length(), SQLITE_TRANSIENT);
}

void sqliteResultVariantBlob(sqlite3_context* context, const KivVariant& value) {
  KivString blob = variantToSqlBlob(value);
  if (blob.isNull()) {
    sqliteResultError(context, "cannot write the value");
    return;
  }
  // The explicit length matters because the encoded value can contain zero bytes, and
  // SQLITE_TRANSIENT makes SQLite copy it before the local string is destroyed.
  sqlite3_result_blob(context, blob.c_str(), blob.length(), SQLITE_TRANSIENT);
}
