// Nof of graphics objects, texts, files, arrays, table columns and maps:
// vertex, line and triangle counts; occurrences of a substring or of a
// wildcard pattern; the records of an object file or the conformations of
// a stack file; the records of an indexed database file; equal elements;
// columns; map layers and grid sizes.
#include <cstdio>
#include <cstring>
#include <string>

#include "base/values/kivstring.h"
#include "engine/functions/objects/fnlines.h"
#include "engine/functions/objects/fnresult.h"
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/pagegate.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/interp/vocabulary.h"
#include "engine/shell/vars/exprwords.h"  // mapSizes
#include "engine/shell/vars/vkvars.h"
#include "engine/util/wildcard.h"
#include "tables/indexed/vekzdb.h"
#include "engine/util/urladdr.h"

int nofWrongArguments();
const char* nofSyntax();

namespace fnoftext {

const long kMostNameLength = 256;
const int kObjectMagic = 77899;
// A record holds at least its magic, format character and length.
const long long kLeastRecord = 9;

int integerResult(S_CMWD* w, long long n) {
  w->code = static_cast<long>(n);
  w->real = static_cast<double>(n);
  return 1;
}

// A 4-byte big-endian integer; false at the end of the file.
bool readBig(FILE* f, int* v) {
  unsigned char b[4];
  if (std::fread(b, 1, 4, f) != 4) return false;
  *v = static_cast<int>((static_cast<unsigned int>(b[0]) << 24) | (static_cast<unsigned int>(b[1]) << 16) |
                        (static_cast<unsigned int>(b[2]) << 8) | b[3]);
  return true;
}

long long fileSize(FILE* f) {
  const long here = std::ftell(f);
  if (std::fseek(f, 0, SEEK_END) != 0) return -1;
  const long end = std::ftell(f);
  std::fseek(f, here, SEEK_SET);
  return end;
}

// The records of an object file whose first magic has been read. A
// record's length must cover its head and stay within the file.
int countRecords(S_CMWD* w, FILE* f, const char* name) {
  const long long size = fileSize(f);
  long long start = 0;
  for (long long count = 1;; count++) {
    int format = std::fgetc(f);
    if (format == EOF) return nofWrongArguments();
    if (format < '2') {
      wrer("[1537] cannot count simplified objects in the object file in Nof(\"%s\")", name);
      return nofWrongArguments();
    }
    if (format > ';') {
      wrer("[1538] you need a newer VEK executable to read the object file in Nof(\"%s\")", name);
      return nofWrongArguments();
    }
    int length = 0;
    if (!readBig(f, &length)) return nofWrongArguments();
    if (length < kLeastRecord || start + length > size) return nofWrongArguments();
    start += length;
    if (std::fseek(f, static_cast<long>(start), SEEK_SET) != 0) return nofWrongArguments();
    int magic = 0;
    if (!readBig(f, &magic)) return integerResult(w, count);
    if (magic != kObjectMagic)
      return wrer("[1536] Nof(\"%s\") : this file contains old VEK objects. (#%lld, magic=%d)", name, count + 1,
                  magic);
  }
}

int countInFile(S_CMWD* w, FILE* f, const char* name) {
  int magic = 0;
  if (!readBig(f, &magic))
    return wrer(" Nof(\"%s\") cannot read the first chunk from file. The file may have ZERO size\n", name);
  if (magic == kObjectMagic) return countRecords(w, f, name);
  if (magic >= 66666 && magic <= 66669) {
    int skipped = 0, count = 0;
    if (!readBig(f, &skipped) || !readBig(f, &skipped) || !readBig(f, &count)) return nofWrongArguments();
    return integerResult(w, count);
  }
  return wrer("[1539] Syntax: Nof(s_FileName) , where s_FileName may be a multi-object or stack file");
}

}  // namespace fnoftext


int nofGrobParts(S_CMWD* w, long long* s) {  // "i(gi)"
  const S_VAGROB* g = fnSlotPointer<const S_VAGROB*>(s[0]);
  switch (static_cast<int>(s[1])) {
    case 1: return fnoftext::integerResult(w, g->npoints);
    case 2: return fnoftext::integerResult(w, g->nll);
    case 3: return fnoftext::integerResult(w, g->ntr);
    default: return nofWrongArguments();
  }
}

// Occurrences that overlap count: the search restarts one character after
// the start of each.
int nofSubstrings(S_CMWD* w, long long* s) {  // "i(ss)"
  const char* text = fnSlotPointer<const char*>(s[0]);
  const char* sought = fnSlotPointer<const char*>(s[1]);
  if (!text || !sought || !*sought) return fnoftext::integerResult(w, 0);
  long long n = 0;
  for (const char* p = std::strstr(text, sought); p; p = std::strstr(p + 1, sought)) n++;
  return fnoftext::integerResult(w, n);
}

// Start positions where the wildcard pattern matches the rest of the text;
// a trailing "$" asks the match to reach the end, otherwise the matcher's
// open end is on for the count only.
int nofPatternMatches(S_CMWD* w, long long* s) {  // "i(ssc)" with "pattern"
  const char* text = fnSlotPointer<const char*>(s[0]);
  std::string pattern = fnSlotPointer<const char*>(s[1]) ? fnSlotPointer<const char*>(s[1]) : "";
  if (pattern.empty() || !text) return fnoftext::integerResult(w, 0);
  const bool anchored = pattern.back() == '$';
  if (anchored) pattern.pop_back();
  if (pn_len(pattern.c_str()) < 0) {
    pn_new_match(pattern.c_str(), text);  // its message says what is malformed
    return nofWrongArguments();
  }
  sh->pnopen = anchored ? 0 : 1;
  long long n = 0;
  for (const char* p = text; *p; p++)
    if (pn_new_match(pattern.c_str(), p)) n++;
  sh->pnopen = 0;
  return fnoftext::integerResult(w, n);
}

int nofFileObjects(S_CMWD* w, long long* s) {  // "i(s)"
  const char* name = fnSlotPointer<const char*>(s[0]) ? fnSlotPointer<const char*>(s[0]) : "";
  const long length = static_cast<long>(std::strlen(name));
  if (length > fnoftext::kMostNameLength) {
    wrer(" Nof(%s): file name length (l=%ld) exceeds %ld\n", name, length, fnoftext::kMostNameLength);
    return nofWrongArguments();
  }
  // Page input sees files outside the viewer's own as missing.
  FILE* f = pageMayReadQuietly(name) ? std::fopen(name, "rb") : nullptr;
  if (!f) return wrer("[1535] Nof(\"%s\") cannot find/open file", urlShown(name).c_str());
  const int r = fnoftext::countInFile(w, f, name);
  std::fclose(f);
  return r;
}

int nofEqualIntegers(S_CMWD* w, long long* s) {  // "i(Ii)"
  const S_VAIIAY* a = fnSlotPointer<const S_VAIIAY*>(s[0]);
  const int v = static_cast<int>(s[1]);
  long long n = 0;
  for (int i = 0; i < a->size; i++)
    if (a->pt[i] == v) n++;
  return fnoftext::integerResult(w, n);
}

int nofEqualStrings(S_CMWD* w, long long* s) {  // "i(Ss)"
  const S_VASTAY* a = fnSlotPointer<const S_VASTAY*>(s[0]);
  const char* v = fnSlotPointer<const char*>(s[1]) ? fnSlotPointer<const char*>(s[1]) : "";
  long long n = 0;
  for (int i = 0; i < a->size; i++)
    if (std::strcmp(a->pt[i] ? a->pt[i] : "", v) == 0) n++;
  return fnoftext::integerResult(w, n);
}

int nofColumns(S_CMWD* w, long long* s) {  // "i(T{column})"
  return fnoftext::integerResult(w, fnSlotPointer<const S_VATB*>(s[0])->nCol);
}

int nofMapLayers(S_CMWD* w, long long* s) {  // "i(m{grid})"
  return fnoftext::integerResult(w, fnSlotPointer<const S_VAMP*>(s[0])->layers);
}

int nofMapGrid(S_CMWD* w, long long* s) {  // "i(mi)"
  int n[3] = {0, 0, 0};
  mapSizes(fnSlotPointer<const S_VAMP*>(s[0]), &n[0], &n[1], &n[2]);
  const int axis = static_cast<int>(s[1]);
  if (axis < 1 || axis > 3) return wrer("[3996] coordinate index should be 1,2 or 3");
  return fnoftext::integerResult(w, n[axis - 1]);
}

// Records of an indexed database file whose index this session built;
// page input sees files outside the viewer's own as having none.
int nofZdbRecords(S_CMWD* w, long long* s) {  // "i(cs)"
  const S_CMWD* keyword = fnSlotPointer<const S_CMWD*>(s[0]);
  if (!keyword || keyword->code != cm_zdb) return wrer("[4050] wrong arguments. %s", nofSyntax());
  const char* name = fnSlotPointer<const char*>(s[1]) ? fnSlotPointer<const char*>(s[1]) : "";
  URefPointer<VekTableEssence> layout;
  if (pageMayReadQuietly(name)) layout = VekTableEssence::getZDB(KivString(name), nullptr);
  if (!layout) return wrer("[3996] there is no ZDB index for '%s'.\n", name);
  const int n = layout->index.count();
  return fnoftext::integerResult(w, n > 0 ? n : -1);
}
