// The default molecule-file index. Least form: the table is named from the
// base name by makeVekName without any further check of the name.
#include "engine/projectfile/util_services.h"

#include "base/values/kivstring.h"
#include "base/values/kivstringvector.h"
#include "engine/functions/objects/vekname.h"
#include "engine/projectfile/wrindex.h"
#include "engine/shell/interp/cmwords.h"
#include "engine/shell/interp/filenames.h"
#include "engine/shell/interp/vkshell.h"
#include "tables/indexed/inxwrite.h"
#include "tables/shell/vektable.h"

#include <cstring>
#include <string>

int mkMolIndexDefault() {
  const char* name = gecmst(nullptr);
  // The split parts land in the shared sh->fina. An empty directory part is accepted, but a
  // missing base or extension ends here, before a table exists that would need removing.
  if (!name || !finadiv(name, &sh->fina) || !sh->fina.base[0] || !sh->fina.ext[0]) return 0;
  std::string dir = sh->fina.dir, base = sh->fina.base, ext = sh->fina.ext;
  VekTable t;
  t.makeInShell(KivString(makeVekName(base.c_str(), -1, MKNAME_VALID)), 1, false);
  if (t.isNull()) return 0;
  KivStringVector fd, fi;
  fd.append(KivString("ID"));
  fi.append(KivString(base.c_str()));
  int r = 0;
  // The && chain stops at the first column or header that cannot be added, leaving r at 0 so no
  // writer runs. A 2 anywhere in the extension counts: "mol2" goes to vkWrIndexMol2, "sdf" to
  // vkWrIndexMol.
  if (t.addSarrayColumn("fd", fd, -1, 0) && t.addSHeader("DIR", KivString(dir.c_str()), -1, 0) &&
      t.addSarrayHeader("FI", fi, -1, 0) && t.addSHeader("EXT", KivString(ext.c_str()), -1, 0))
    r = std::strchr(ext.c_str(), '2') ? vkWrIndexMol2(t.record()) : vkWrIndexMol(t.record());
  // Reached after failure as well as success, so the temporary table does not stay in the shell.
  VekTable::killInShell(t);
  return r;
}
