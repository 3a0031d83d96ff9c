// Values the database harnesses build from their input and from the
// session's own functions: a text or blob value's bytes (optionally in the
// stored value form), bound as one or the other; a blob a statement gives;
// the length-prefixed cells of the harnesses' input formats.
#pragma once

#include <sqlite3.h>

#include <cstdint>
#include <string>

#include "fuzz/fuzzhome.h"
#include "fuzz/fuzzshell.h"

namespace vkbfuzz {

// Up to max bytes whose count comes first in the input; in the stored value
// form (220, a version byte, the type in two bytes) ahead of them when stored.
inline std::string valueBytes(Reader& in, int max, bool stored) {
  const int n = int(in.word() % uint32_t(max + 1));
  std::string bytes;
  if (stored) {
    bytes += char(220);
    bytes += char(in.byte());
    bytes += char(in.byte() % 32);
    bytes += char(0);
  }
  for (int i = 0; i < n && in.n; ++i) bytes += char(in.byte());
  return bytes;
}

inline void bindBytes(sqlite3_stmt* st, int k, const std::string& bytes, bool asText) {
  if (asText)
    sqlite3_bind_text(st, k, bytes.data(), int(bytes.size()), SQLITE_TRANSIENT);
  else
    sqlite3_bind_blob(st, k, bytes.data(), int(bytes.size()), SQLITE_TRANSIENT);
}

// The blob of the first column of the statement's first row ("" without one).
inline std::string ownBlob(sqlite3* db, const char* sql) {
  sqlite3_stmt* st = nullptr;
  std::string out;
  if (sqlite3_prepare_v2(db, sql, -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW)
    out.assign(static_cast<const char*>(sqlite3_column_blob(st, 0)), size_t(sqlite3_column_bytes(st, 0)));
  sqlite3_finalize(st);
  return out;
}

// A cell of an input format: its kind byte, its length in four bytes, most
// significant first, and its bytes.
inline std::string lengthCell(int kind, const std::string& bytes) {
  return std::string(1, char(kind)) + bigEndian(bytes.size(), 4) + bytes;
}

}  // namespace vkbfuzz
