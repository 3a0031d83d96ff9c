// Fuzz harness of the entries of index tables: an index table over an
// index file and two data files of the harness's bytes, with record size,
// first record, 64-bit form, data file count and the positions of the
// sequence fields drawn from the input. Its rows are read as one table of
// SD entries, as MOL2 objects and as sequences; whatever the records hold
// (offsets before the names, counts of 0, lengths past the files), every
// read ends with the input buffer released and section mode left. The
// tables, objects and sequences made are deleted after each input. Seeds
// are index files written here over SD and SWISS-PROT entries.
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "base/values/kivstring.h"
#include "engine/io/read/rdindex.h"
#include "engine/objects/model/objtree.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vocabulary.h"
#include "engine/shell/vars/indexheader.h"
#include "engine/shell/vars/vardelete.h"
#include "engine/shell/vars/vkvars.h"
#include "fuzz/fuzzseeds.h"
#include "fuzz/fuzzshell.h"
#include "tables/shell/vektable.h"

// The host's error channel: the engine's messages are noise here.
int winErrorMessagePopup(const char*, va_list) { return 1; }

namespace {

void setUp() { vkbfuzz::startQuietShell(); }

void write(const std::string& path, const std::string& bytes) {
  if (FILE* f = std::fopen(path.c_str(), "wb")) {
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
  }
}

// A sequence field column holding its position in a descriptor.
void field(S_VATB* t, const char* name, int position) {
  S_VAIIAY* a = VekTable(t).addIarrayColumn(KivString(name), -1);
  if (!a) return;
  S_IXFD* d = static_cast<S_IXFD*>(std::calloc(1, sizeof(S_IXFD)));
  if (!d) abort();
  std::snprintf(d->name, sizeof d->name, "%s", name);
  d->entryOffset = position;
  std::free(a->pt);
  a->pt = reinterpret_cast<int*>(d);
  a->size = -1;
}

S_VATB* indexTable(int rows, int entrySize, int offset, bool wide, int nFiles) {
  VekTable v;
  v.makeInShell(KivString("FZ"), rows, false);
  S_VATB* t = v.record();
  if (!t) return nullptr;
  S_IXHD* x = static_cast<S_IXHD*>(std::calloc(1, sizeof(S_IXHD)));
  if (!x) abort();
  std::snprintf(x->directory, sizeof x->directory, "%s/", vkbfuzz::homePath().c_str());
  std::snprintf(x->indexPath, sizeof x->indexPath, "%s/fz.inx", vkbfuzz::homePath().c_str());
  std::snprintf(x->extension, sizeof x->extension, ".dat");
  x->nFiles = nFiles;
  x->fileNames = static_cast<char**>(std::calloc(static_cast<size_t>(nFiles) + 1, sizeof(char*)));
  for (int i = 0; i < nFiles; i++) x->fileNames[i] = strdup(i ? "fz1" : "fz0");
  x->entrySize = entrySize;
  x->tableOffset = offset;
  x->wide = wide;
  t->indexHeader = x;
  t->flags |= TB_OWNS_INDEX;
  return t;
}

void checkLeft() {
  if (sh->gbfibf || sh->sectionMode) abort();
}

void cleanUp() {
  while (sh->nTables > sh->nSysTables) dtTable(sh->nTables - 1, 1);
  while (sh->firstObject) dtObject(sh->firstObject, 0);
  vkbfuzz::emptyStore(&sh->nSequences, &sh->nSysSequences, dtSequence);
}

const char kEntry[] =
    "ID   TEST_HUMAN     Reviewed;\nDE   Test protein.\nDR   PDB; 1ABC;\nSQ   SEQUENCE\n     ACDEF GHIK\n//\n"
    "m1\n  test\n\n  1  0  0  0  0  0  0  0  0  0999 V2000\n"
    "    0.0000    0.0000    0.0000 N   0  0  0  0  0  0  0  0  0  0  0  0\nM  END\n> <A>\n1\n\n$$$$\n";

void put(std::string* s, unsigned long long v, int n) {
  for (int i = n - 1; i >= 0; i--) s->push_back(static_cast<char>((v >> (8 * i)) & 0xff));
}

}  // namespace

VKB_FUZZ_SEEDS(out) {
  setUp();
  // Header: flags (1: wide, nFiles << 1), record size, first record, rows,
  // the positions of ID, SQ, DE, DR, the index bytes' count; then the
  // index bytes and the data bytes.
  std::string entry = kEntry;
  for (int wide = 0; wide < 2; wide++) {
    std::string index;
    int size = wide ? 44 : 22, step = wide ? 8 : 4, at = wide ? 12 : 6;
    put(&index, 0, wide ? 8 : 4);
    put(&index, entry.size(), wide ? 4 : 2);
    size_t sd = entry.find("m1\n");
    for (long long s : {5LL, static_cast<long long>(entry.find("     ACDEF")), 30LL, 50LL}) {
      put(&index, static_cast<unsigned long long>(s), step / 2);
      put(&index, 9, step / 2);
    }
    put(&index, sd * 1, wide ? 8 : 4);
    put(&index, entry.size() - sd, wide ? 4 : 2);
    index.resize(static_cast<size_t>(2 * size), 0);
    std::string in;
    in += static_cast<char>(wide | 2);
    in += static_cast<char>(size);
    in += static_cast<char>(0);
    in += static_cast<char>(2);
    for (int k = 0; k < 4; k++) in += static_cast<char>(at + k * step);
    in += static_cast<char>(index.size());
    out.add(wide ? "wide" : "narrow", in + index + entry);
  }
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1u << 16) || size < 9) return 0;
  setUp();
  int flags = data[0], entrySize = data[1], offset = data[2] % 64, rows = 1 + data[3] % 8;
  int positions[4];
  for (int k = 0; k < 4; k++) positions[k] = data[4 + k] == 255 ? -1 : data[4 + k];
  size_t indexBytes = data[8];
  const char* rest = reinterpret_cast<const char*>(data) + 9;
  size_t left = size - 9;
  if (indexBytes > left) indexBytes = left;
  std::string home = vkbfuzz::homePath();
  write(home + "/fz.inx", std::string(rest, indexBytes));
  std::string body(rest + indexBytes, left - indexBytes);
  write(home + "/fz0.dat", body);
  write(home + "/fz1.dat", body.substr(body.size() / 2));
  bool wide = flags & 1;
  int nFiles = (flags >> 1) % 4;
  for (int kind : {cm_table, cm_mol2, cm_sequence}) {
    S_VATB* t = indexTable(rows, entrySize, offset, wide, nFiles);
    if (!t) abort();
    if (kind == cm_sequence) {
      const char* names[] = {"ID", "SQ", "DE", "DR"};
      for (int k = 0; k < 4; k++)
        if (positions[k] >= 0) field(t, names[k], positions[k]);
      rdShowEntryIxSe(t, 1);
    } else {
      vkRdShowEntryIxMol(t, 1, kind);
    }
    checkLeft();
    cleanUp();
  }
  return 0;
}
