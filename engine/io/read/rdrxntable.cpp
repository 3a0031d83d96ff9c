// read reaction and read smiles: the file is opened as one block of text,
// the table named, and the text read by the chemistry layer's table
// readers; the count of rows read is reported.
#include "engine/io/read/rdrxntable.h"

#include <strings.h>

#include <cstring>
#include <string>

#include "chem/shell/chemtables.h"
#include "engine/functions/objects/vekname.h"
#include "engine/functions/text/fileopen.h"
#include "engine/shell/interp/cmwords.h"
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vocabulary.h"  // cm_keep
#include "engine/shell/vars/vkvars.h"

namespace rdrxntable {

const unsigned long long kError = 1ULL << 61;

bool isRdf(const char* name) {
  size_t n = name ? std::strlen(name) : 0;
  return n >= 4 && strcasecmp(name + n - 4, ".rdf") == 0;
}

// name made a legal shell name; without one the input's name stem, made
// legal and unique.
std::string tableName(const char* name, bool uniqueGiven) {
  E_MKNAME unique = static_cast<E_MKNAME>(static_cast<unsigned long long>(MKNAME_UNIQUE));
  if (name && *name) return makeVekName(name, -1, uniqueGiven ? MKNAME_VALID | unique : MKNAME_VALID);
  const char* stem = sh->fina.base && *sh->fina.base ? sh->fina.base : "table";
  return makeVekName(stem, -1, MKNAME_VALID | unique);
}

}  // namespace rdrxntable

using namespace rdrxntable;

int rdTableReaction(const char* file, const char* name, int, unsigned long long) {
  if (!sh) return 0;
  char* text = vkuopen(0x410, file, nullptr, ".rxn", nullptr, "table");
  if (text == UOPEN_END) return 1;
  if (!text) return 0;
  std::string table = tableName(name, true);
  const char* ext = sh->fina.ext ? sh->fina.ext : "";
  bool rdf = isRdf(ext) || isRdf(sh->gbfina);
  S_VATB* t = rdf ? reactiontable_from_rdfile(sh->gbfibf, sh->gbfiln, table.c_str())
                  : reactiontable_from_molfile(sh->gbfibf, sh->gbfiln, table.c_str());
  if (!t) return bclose(kError, "can not read reactions from '%s'", file ? file : "");
  if (settingOn("l_info"))
    wrou(" Info> %d reactions read from '%s' into '%s'\n", t->nRow, file ? file : "", t->name);
  return bclose(0, nullptr);
}

int rdTableSmiles(const char* file, const char* name, int, unsigned long long flags, const char* separators) {
  if (!sh) return 0;
  unsigned long long open = 0x8000010ULL | (flags & UOPEN_KEEP);
  char* text = vkuopen(open, file, nullptr, ".smi", "\n", "table");
  if (text == UOPEN_END) return 1;
  if (!text) return 0;
  std::string table = tableName(name, false);
  S_VATB* t = smiles_from_file(sh->gbfibf, sh->gbfiln, table.c_str(), separators ? separators : " ", flags);
  if (!t) return bclose(kError, "can not read smiles from '%s'", file ? file : "");
  if (settingOn("l_info"))
    wrou(" Info> %d smiles read from '%s' into '%s'\n", t->nRow, file ? file : "", t->name);
  return bclose(0, nullptr);
}
