// The info command: each file's kind from its leading bytes and the
// details of that kind appended to the kind's title.
#include "tables/indexed/info.h"

#include <cstdio>

#include "base/io/kivdir.h"
#include "base/io/kivimage.h"
#include "base/io/kivjpegparser.h"
#include "base/io/kivzipfindex.h"
#include "base/values/kivstring.h"
#include "engine/projectfile/autosave.h"
#include "engine/shell/interp/cmwords.h"
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/pagegate.h"
#include "engine/shell/interp/vocabulary.h"
#include "engine/shell/vars/vkvars.h"
#include "sql/dravex/vksql_commands.h"  // vkInfoDravex
#include "tables/indexed/ress.h"
#include "tables/indexed/zdb.h"
#include "engine/util/urladdr.h"

namespace info {

const char kSyntax[] = "\n info <s_file>|<S_files>\n info auto write # autosave log\n info dravex\n";

// The item padded with blanks to 12 characters, after a blank unless first.
void addPadded(KivString* line, const KivString& item, bool first) {
  line->appendf(0, "%s%-12s", first ? "" : " ", item.isNull() ? "" : item.c_str());
}

// ", n columns", the field texts and the column names; 0 after the message.
int zdbDetails(FILE* f, KivString* line) {
  TableEssence table;
  RawEssence::ReadError e = table.raw.readHeader(f, nullptr);
  if (e == RawEssence::BadVersion) return wrer(" Unsupported ZDB-RESS version."), 0;
  if (e != RawEssence::NoError) return wrer(" ZDB-RESS read error."), 0;
  std::rewind(f);
  if (!table.readHeader(f)) return wrer(" ZDB header read error."), 0;
  int n = table.raw.types.size();
  line->appendf(0, ", %d columns\nRESS: ", n);
  for (int i = 0; i < n; i++) addPadded(line, table.raw.fieldAsString(i), i == 0);
  line->appendf(0, "%s", "\nZDB : ");
  for (int i = 0; i < table.columns.size(); i++) addPadded(line, table.columns[i]->name, i == 0);
  return 1;
}

void pngDetails(FILE* f, KivString* line) {
  int width = 0, height = 0, depth = 0;
  unsigned flags = 0;
  if (readHeaderPng(f, KivString(), &width, &height, &depth, &flags)) line->appendf(0, ", %d x %d", width, height);
  else line->appendf(0, "%s", ", CORRUPTED");
  line->appendf(0, ", %s", imageTypeAsString(depth, flags, KivString(", ")).c_str());
}

// A header that cannot be read reports why and still gives a line.
void jpegDetails(FILE* f, KivString* line) {
  int width = 0, height = 0, precision = 0;
  unsigned flags = 0;
  KivString error, comment;
  if (readHeaderJpeg(f, KivString(), &width, &height, &precision, &flags, &error, &comment)) {
    line->appendf(0, ", %d x %d", width, height);
  } else {
    wrer("%s.", error.isNull() ? "" : error.c_str());
    line->appendf(0, "%s", ", CORRUPTED");
  }
  line->appendf(0, ", %s", imageTypeAsString(precision, flags, KivString(", ")).c_str());
  if (!comment.isEmpty()) line->appendf(0, ", %s", comment.c_str());
}

// One file's line; 0 after a message. Video files add nothing in this
// configuration, nor do the kinds without details.
int describe(const char* name) {
  FILE* f = pageMayReadQuietly(name) ? std::fopen(name, "r") : nullptr;
  if (!f) return wrer(" cannot open file %s.", urlShown(name).c_str()), 0;
  KivFileFormat kind = KivDir::guessType(f);
  std::rewind(f);
  KivString line = KivDir::formatTitle(kind);
  if (line.isNull()) line = KivString("");
  int ok = 1;
  switch (kind) {
    case FileFormatZdb: ok = zdbDetails(f, &line); break;
    case FileFormatPng: pngDetails(f, &line); break;
    case FileFormatJpeg:
    case FileFormatJpegExif: jpegDetails(f, &line); break;
    case FileFormatTiffLE: line.appendf(0, "%s", "(Intel, little endian)"); break;
    case FileFormatTiffBE: line.appendf(0, "%s", "(Motorola, big endian)"); break;
    case FileFormatZip:
    case FileFormat3dxml: {
      KivString members = getPKZipFileInfo(KivString(name));
      if (!members.isNull()) line.appendf(0, "%s", members.c_str());
      break;
    }
    default: break;
  }
  std::fclose(f);
  if (ok) wrou("%s.\n", line.c_str());
  return ok;
}

}  // namespace info

int vkInfo() {
  if (gecmop(cm_dravex)) return vkInfoDravex();
  if (fncmop(cm_auto) && fncmop(cm_write)) {
    gecmop(cm_auto);
    gecmop(cm_write);
    return printAutosaveLog();
  }
  if (S_VASTAY* names = gecmstay()) {
    for (int i = 0; i < names->size; i++)
      if (!info::describe(names->pt && names->pt[i] ? names->pt[i] : "")) return 0;
    return 1;
  }
  if (const char* name = gecmfi(nullptr)) return info::describe(name);
  return wrer(" wrong arguments. %s", info::kSyntax), 0;
}
