// The connection choice of the database commands, in the least form that
// serves them until the connection commands own it.
#include "sql/dravex/vksql_cmdsupport.h"

#include "base/io/kivdir.h"
#include "engine/shell/interp/cmwords.h"
#include "engine/shell/interp/vocabulary.h"
#include "sql/client/vksql.h"

KivString dravexOptionText(int code) { return KivString(geopst(code)); }

URefPointer<VekSql> dravexCommandSession() {
  // Both options leave the word list here, so no later reader of the
  // command's strings takes them for arguments.
  const KivString id = dravexOptionText(cm_connect);
  const KivString file = dravexOptionText(cm_filename);
  return dravexSessionFor(id, file);
}

URefPointer<VekSql> dravexSessionFor(const KivString& id, const KivString& file) {
  if (!file.isNull()) return VekSql::makeLocalInstance(false, KivDir::standardize(KivDir::makeAbsolutePath(file)));
  return VekSql::connectedInstance(id, nullptr, 0);
}
