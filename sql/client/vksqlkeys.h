// The companion tables of a chemical table: one per kind of search key,
// named by the table's name and the kind's suffix. DravexKeyBit names the
// kinds (masks combine them), DraVexKeyTables is their catalogue, and
// flaggedField makes the fields of these and of the metadata tables.
#ifndef VKB_SQL_CLIENT_VKSQLKEYS_H
#define VKB_SQL_CLIENT_VKSQLKEYS_H

#include <cstdint>

#include "sql/client/dotsprogress.h"  // the progress line of a key rebuild

class KivString;
class SqlField;
enum KivVariantType : int;

enum DravexKeyBit : uint32_t {
  DravexKeySss = 0x1,       // 2D substructure fingerprints
  DravexKeySim = 0x2,       // 2D similarity fingerprints
  DravexKeyUnique = 0x4,    // unique-structure keys
  DravexKey3D = 0x8,        // 3D fingerprints
  DravexKeyTriplet = 0x20,  // 2D triplet fingerprints
  DravexKeyBinary = 0x100,  // no table: convert the molecule column to the current binary form
  DravexKeyFulltext = 0x200,
  DravexKeyConf = 0x400  // 3D conformations
};

// One catalogue row.
struct S_DRAVEX_KEY_TABLE {
  DravexKeyBit bit;      // 0 ends the catalogue
  const char* suffix;    // appended to the chemical table's name
  const char* title;     // shown in progress lines
  const char* idColumn;  // the companion's column holding the chemical row's id
  int32_t fullText;      // non-zero: kept by its own triggers, no key statements
};

// In catalogue order, ended by a row of bit 0.
extern const S_DRAVEX_KEY_TABLE DraVexKeyTables[];

// A field of name, kind and length carrying the SqlField flags given.
SqlField flaggedField(const char* name, KivVariantType type, int length, int flags);

#endif
