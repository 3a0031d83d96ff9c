// Fuzz harness of the project round trip: the input picks a shell —
// variables of every value kind with values from the input (sequences
// with an alignment of them, maps and graphics objects among them), molecular
// objects of the committed PDB fixtures with display words, colours and
// plane state from the input, tables with columns and header values, an
// object array of collections, slides and named atom selections — which
// is saved as the project writer saves it, emptied, read back and saved
// again. Both saves must be equal byte for byte, and the list command
// (with what it does not show of the objects) must show the same shell
// before the save and after the read; a difference aborts.
#include <fcntl.h>

#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "base/values/kivvariantvector.h"
#include "base/values/numvector.h"
#include "base/io/ubinstream.h"
#include "engine/objects/model/dsbits.h"
#include "engine/objects/model/objtree.h"
#include "engine/objects/model/vekmolob.h"
#include "engine/projectfile/container.h"
#include "engine/projectfile/projread.h"
#include "engine/projectfile/projwrite.h"
#include "engine/projectfile/records.h"
#include "engine/shell/interp/cmfile.h"
#include "engine/shell/interp/cmwords.h"
#include "engine/shell/interp/cmloop.h"
#include "engine/shell/interp/gfstate.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/undo.h"
#include "engine/shell/vars/varstore.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/vars/vkvars.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/util/vkalloc.h"
#include "fuzz/fuzzhome.h"
#include "fuzz/fuzzseeds.h"
#include "fuzz/fuzzshell.h"
#include "tables/shell/parray.h"
#include "tables/shell/pitem.h"
#include "tables/shell/vektable.h"
#include "tests/engine/projectfile/shellstate.h"
#include "tests/sourcedir.h"

// The host's error channel: the engine's messages are noise here.
int winErrorMessagePopup(const char*, va_list) { return 1; }

namespace {

using vkbfuzz::Reader;
using vkbfuzz::runLine;

// The object records of the committed PDB entries, read once.
std::vector<std::string>& fixtureObjects() {
  static std::vector<std::string> records;
  return records;
}

void setUp() {
  if (!vkbfuzz::startQuietShell()) return;
  const char* files[] = {"/tests/data/pdb/1ubi.pdb", "/tests/engine/functions/objects/twochains.pdb"};
  for (const char* f : files) {
    runLine("read pdb \"" + testsource::sourceDir() + f + "\"\n");
    for (S_OB* ob = sh->firstObject; ob; ob = ob->next) {
      OBinStream os;
      if (VekMolob::writeBinary(&os, ob, 0, 1, 0, nullptr))
        fixtureObjects().emplace_back(os.c_str(), static_cast<size_t>(os.length()));
    }
    deleteAll(0);
  }
}

// A new variable; integers, reals and strings carry the mark an
// assignment gives them (the reader sets it on every one it stores).
template <class T>
T* variable(const std::string& name, int type) {
  int index = -1;
  if (fnimna(name.c_str(), &index) != WD_UNKNOWN || !mkshva(name.c_str(), type, &index)) return nullptr;
  T* r = static_cast<T*>(getVarByType(index, type, nullptr));
  if (r && (type == WD_INTEGER || type == WD_REAL || type == WD_STRING)) r->flags |= VA_MODIFIED;
  return r;
}

template <class T>
T* block(int n) {
  return static_cast<T*>(vkNNew0(sizeof(T), n + 1, "fuzz", __FILE__, __LINE__));
}

// An array variable of kind type with n elements from the input.
void* array(Reader& in, const std::string& name, int type, int n) {
  switch (type) {
    case WD_IARRAY: {
      S_VAIIAY* a = variable<S_VAIIAY>(name, type);
      if (!a) return nullptr;
      a->pt = block<int>(n);
      for (int k = 0; k < n; k++) a->pt[k] = static_cast<int>(in.word());
      a->size = n;
      return a;
    }
    case WD_RARRAY: {
      S_VADBAY* a = variable<S_VADBAY>(name, type);
      if (!a) return nullptr;
      a->pt = block<double>(n);
      for (int k = 0; k < n; k++) a->pt[k] = in.real();
      if (n > 0 && in.byte() & 1) {
        a->spec = block<unsigned char>(n);
        for (int k = 0; k < n; k++) a->spec[k] = static_cast<unsigned char>(in.byte() % 6);
      }
      a->size = n;
      return a;
    }
    case WD_SARRAY: {
      S_VASTAY* a = variable<S_VASTAY>(name, type);
      if (!a) return nullptr;
      a->pt = block<char*>(n);
      for (int k = 0; k < n; k++) a->pt[k] = msncpy(in.text(12).c_str(), -1);
      a->size = n;
      return a;
    }
    default: {
      // Integer vectors, some of them absent.
      S_VAPTAY* a = variable<S_VAPTAY>(name, WD_PARRAY);
      if (!a) return nullptr;
      a->itemKind = PT_IVECTOR;
      a->pt = block<void*>(n);
      for (int k = 0; k < n; k++)
        if (in.byte() & 1) a->pt[k] = new NumVector<int>(in.byte() % 4, static_cast<int>(in.word()));
      a->size = n;
      return a;
    }
  }
}

void matrix(Reader& in, const std::string& name) {
  S_VAMT* m = variable<S_VAMT>(name, WD_MATRIX);
  if (!m) return;
  m->rows = in.byte() % 4;
  m->cols = in.byte() % 4;
  if (m->rows && m->cols) {
    m->mt = reinterpret_cast<float**>(new_mt(m->rows, m->cols, sizeof(float)));
    for (int k = 0; k < m->rows * m->cols; k++) m->mt[0][k] = static_cast<float>(in.real());
  }
}

// A table of up to four columns and six headers of the kinds a table holds.
void table(Reader& in, const std::string& name) {
  int rows = in.byte() % 5;
  int nCol = 1 + in.byte() % 4, nHeader = in.byte() % 7;
  std::vector<void*> members;
  std::vector<int> types;
  static const int columnKinds[] = {WD_IARRAY, WD_RARRAY, WD_SARRAY, WD_PARRAY};
  static const int headerKinds[] = {WD_INTEGER, WD_REAL, WD_STRING, WD_LOGICAL, WD_MATRIX, WD_IARRAY};
  for (int i = 0; i < nCol + nHeader; i++) {
    std::string member = name + "." + (i < nCol ? "c" : "h") + std::to_string(i);
    int type = i < nCol ? columnKinds[in.byte() % 4] : headerKinds[in.byte() % 6];
    void* r = nullptr;
    switch (type) {
      case WD_INTEGER: {
        S_VAII* v = variable<S_VAII>(member, type);
        if (v) v->value = static_cast<int>(in.word());  // a nested integer has 32 bits
        r = v;
        break;
      }
      case WD_REAL: {
        S_VADB* v = variable<S_VADB>(member, type);
        if (v) v->value = in.real();
        r = v;
        break;
      }
      case WD_STRING: {
        S_VAST* v = variable<S_VAST>(member, type);
        if (v) v->vu = msncpy(in.text(10).c_str(), -1);
        r = v;
        break;
      }
      case WD_LOGICAL: {
        S_VALO* v = variable<S_VALO>(member, type);
        if (v) v->value = static_cast<unsigned char>(in.byte());
        r = v;
        break;
      }
      case WD_MATRIX:
        matrix(in, member);
        r = fnimnaValue(member.c_str(), nullptr);
        break;
      default: r = array(in, member, type, i < nCol ? rows : in.byte() % 3); break;
    }
    if (!r) return;
    members.push_back(r);
    types.push_back(type & ~1);
  }
  VekTable t;
  t.makeInShell(name.c_str(), rows, false);
  S_VATB* tb = t.record();
  if (!tb) return;
  int n = nCol + nHeader;
  tb->tb = block<void*>(n);
  tb->tbty = block<int>(n);
  for (int i = 0; i < n; i++) tb->tb[i] = members[static_cast<size_t>(i)], tb->tbty[i] = types[static_cast<size_t>(i)];
  tb->nCol = nCol;
  tb->nHeader = nHeader;
  tb->nRow = rows;
}

// A fixture object with display words of the written planes and colours
// from the input, as a read leaves them: atom bits in the atoms' words,
// residue bits in the residues', the shown word the OR of the shown planes.
void object(Reader& in) {
  const std::vector<std::string>& records = fixtureObjects();
  if (records.empty()) return;
  const std::string& r = records[static_cast<size_t>(in.byte()) % records.size()];
  bool read = false;
  S_OB* ob = object_from_bin(static_cast<int>(r.size()), r.data(), nullptr, nullptr, static_cast<long>(KF_name), &read);
  if (!ob) return;
  GF_WINDOW_DATA_EXT* g = sh->ext;
  if (!g) return;
  unsigned written = (g->gfPlanesOn | g->gfPlanesUsed | 2) & 0xfe;
  auto settle = [g, written](uint32_t* w, uint32_t bits, Reader& from) {
    for (int p = 1; p < DS_WORDS; p++) w[p] = (written >> p & 1) ? from.word() & bits : 0;
    w[0] = 0;
    for (int p = 1; p < DS_WORDS; p++)
      if (g->gfPlanesOn >> p & 1) w[0] |= w[p];
  };
  int step = 1 + in.byte() % 8;
  int k = 0;
  for (S_ML* ml = ob->firstMol; ml; ml = ml->next)
    for (S_RE* re = ml->firstRes; re; re = re->next, k++) {
      if (k % step) continue;
      settle(re->dsw, 0xf0000, in);
      re->ribbonColor = static_cast<unsigned char>(in.byte());
      for (S_AT* at = re->firstAtom; at && at->re == re; at = at->next) {
        settle(at->dsw, 0x7fff, in);
        unsigned char c[UNDO_ATOM_COLORS];
        for (unsigned char& v : c) v = static_cast<unsigned char>(in.byte());
        loadAtomColors(at, c);
        at->angleLabelColor = static_cast<unsigned char>(in.byte());
      }
    }
}

// A slide as a read leaves it (the reader sizes a new slide's members).
void slide(const std::string& name) {
  void* fresh = pitem_make_default(PT_SLIDE);
  if (!fresh) return;
  unsigned length = 0;
  char* bytes = pitem_as_bin(PT_SLIDE, fresh, &length, 0);
  pitem_free(PT_SLIDE, fresh);
  if (!bytes) return;
  unsigned used = 0;
  void* item = pitem_from_bin(PT_SLIDE, bytes, length, &used, "");
  std::free(bytes);
  if (!item) return;
  if (makeShellParray1(item, PT_SLIDE, KivString(name.c_str()), 0) == static_cast<unsigned>(-1)) {
    pitem_free(PT_SLIDE, item);
  }
}

void collection(Reader& in, const std::string& name) {
  S_VAPTAY* p = variable<S_VAPTAY>(name, WD_PARRAY);
  if (!p) return;
  KivVariantMap* m = new KivVariantMap();
  int n = in.byte() % 4;
  for (int k = 0; k < n; k++) (*m)[KivString(("k" + std::to_string(k)).c_str())] = KivVariant(static_cast<int64_t>(in.word()));
  p->itemKind = PT_COLLECTION;
  p->pt = block<void*>(1);
  p->pt[0] = m;
  p->size = 1;
}

// An alignment of the two latest sequences: each column a residue of
// either or a gap, positions increasing.
void alignment(Reader& in, const std::string& name) {
  std::vector<S_VASE*> members;
  for (int i = sh->nSequences - 1; i >= sh->nSysSequences && members.size() < 2; i--)
    if (sh->vase[i].name[0] && sh->vase[i].se) members.insert(members.begin(), &sh->vase[i]);
  if (members.size() < 2) return;
  std::vector<std::vector<int>> rows(2);
  int next[2] = {0, 0};
  while (next[0] < members[0]->length || next[1] < members[1]->length) {
    int pick = in.byte() % 3;  // 0, 1: that member alone; 2: both
    for (int m = 0; m < 2; m++) {
      bool takes = (pick == m || pick == 2) && next[m] < members[static_cast<size_t>(m)]->length;
      rows[static_cast<size_t>(m)].push_back(takes ? next[m]++ : -1);
    }
    if (rows[0].back() < 0 && rows[1].back() < 0) {
      rows[0].pop_back();
      rows[1].pop_back();
      int m = next[0] < members[0]->length ? 0 : 1;
      rows[static_cast<size_t>(m)].push_back(next[m]++);
      rows[static_cast<size_t>(1 - m)].push_back(-1);
    }
  }
  if (rows[0].empty()) return;
  S_VAAL* a = variable<S_VAAL>(name, WD_ALIGNMENT);
  if (!a) return;
  int length = static_cast<int>(rows[0].size());
  a->nseq = 2;
  a->length = length;
  a->se = block<S_VASE*>(2);
  a->al = reinterpret_cast<int**>(new_mt(2, length, sizeof(int)));
  for (int m = 0; m < 2; m++) {
    a->se[m] = members[static_cast<size_t>(m)];
    for (int c = 0; c < length; c++) a->al[m][c] = rows[static_cast<size_t>(m)][static_cast<size_t>(c)];
  }
}

// A map of up to 4 x 4 x 4 points with values from the input.
void map(Reader& in, const std::string& name) {
  S_VAMP* m = variable<S_VAMP>(name, WD_MAP);
  if (!m) return;
  int nx = 1 + in.byte() % 4, ny = 1 + in.byte() % 4, nz = 1 + in.byte() % 4;
  m->bytes = 1024 + 4LL * nx * ny * nz;
  m->fi = block<char>(static_cast<int>(m->bytes));
  m->layers = 1;
  int32_t* h = static_cast<int32_t*>(m->fi);
  h[0] = nx, h[1] = ny, h[2] = nz, h[3] = 2;
  m->grid = reinterpret_cast<float*>(static_cast<char*>(m->fi) + 1024);
  for (int k = 0; k < nx * ny * nz; k++) m->grid[k] = static_cast<float>(static_cast<int>(in.word())) / 1024;
}

// The shell the input describes: the plane state, then up to 16 items,
// each a kind byte and its values.
void makeShell(Reader& in) {
  // The shell's planes, shared by every object.
  if (GF_WINDOW_DATA_EXT* g = sh->ext) {
    g->gfPlanesOn = static_cast<unsigned char>(in.byte() | 1);
    g->gfPlanesUsed = static_cast<unsigned char>(in.byte() & 0xfe);
    g->gfPlane = static_cast<signed char>(1 + in.byte() % DS_PLANES);
  }
  for (int item = 0; item < 16 && in.n; item++) {
    std::string name = "v" + std::to_string(item);
    switch (in.byte() % 18) {
      case 0: {
        S_VAII* v = variable<S_VAII>(name, WD_INTEGER);
        if (v) v->value = in.wide();
        break;
      }
      case 1: {
        S_VADB* v = variable<S_VADB>(name, WD_REAL);
        if (v) v->value = in.real();
        break;
      }
      case 2: {
        S_VAST* v = variable<S_VAST>(name, WD_STRING);
        if (!v) break;
        v->vu = msncpy(in.text(24).c_str(), -1);
        if (in.byte() & 1) v->flags |= VA_HTML_TEXT;
        break;
      }
      case 3: array(in, name, WD_IARRAY, in.byte() % 6); break;
      case 4: array(in, name, WD_RARRAY, in.byte() % 6); break;
      case 5: array(in, name, WD_SARRAY, in.byte() % 6); break;
      case 6: {
        S_VALO* v = variable<S_VALO>(name, WD_LOGICAL);
        if (v) v->value = static_cast<unsigned char>(in.byte());
        break;
      }
      case 7: matrix(in, name); break;
      case 8: {
        S_VASE* s = variable<S_VASE>(name, WD_SEQUENCE);
        if (!s) break;
        std::string residues;
        for (int k = in.byte() % 12; k > 0; k--) residues += "ACDEFGHIKLMNPQRSTVWY"[in.byte() % 20];
        s->se = msncpy(residues.c_str(), -1);
        s->length = static_cast<int>(residues.size());
        break;
      }
      case 9: table(in, name); break;
      case 10: collection(in, name); break;
      case 11:
      case 12: object(in); break;
      case 13: slide(name); break;
      case 16: alignment(in, name); break;
      case 17: map(in, name); break;
      case 14:
        if (sh->firstObject) runLine("as_" + name + " = a_*/" + std::to_string(1 + in.byte() % 9) + "\n");
        break;
      default: {
        S_VAGROB* g = variable<S_VAGROB>(name, WD_GROB);
        if (!g) break;
        int n = 1 + in.byte() % 3;
        g->npoints = 3 * n;
        g->points = block<float>(9 * n);
        for (int k = 0; k < 9 * n; k++) g->points[k] = static_cast<float>(in.byte()) / 8;
        g->ntr = n;
        g->tr = block<int>(3 * n);
        for (int k = 0; k < 3 * n; k++) g->tr[k] = k;
        g->display[0] = in.byte() & 0x21;
        break;
      }
    }
  }
  // The atoms' bits carried up to their residues, as the reader does.
  ascendDisplayBitsAll();
}

// The project writer's save of the shell: the settings record, then every
// group; the file's bytes.
std::string save(const char* file) {
  S_VKBNFILE f;
  if (binopen(file, O_RDWR | O_CREAT | O_TRUNC, &f) != 1) abort();
  const char* entryName = "userinfo";
  if (!wrBinaryVar(48, &entryName, &f, 1, nullptr, 0, nullptr, 0, 0)) abort();
  int count = 0;
  int ok = wrBinaryAll(&f, 0, WB_ALL, &count);
  binclose(&f, 1);
  if (!ok) return std::string();
  return shellstate::fileBytes(file);
}

// What the list command shows, with what it does not show of the objects.
std::string listed() {
  FILE* kept = sh->fpou;
  FILE* to = std::tmpfile();
  if (!to) abort();
  sh->fpou = to;
  runLine("list\n");
  std::fflush(to);
  std::rewind(to);
  std::string s;
  char b[4096];
  size_t n;
  while ((n = std::fread(b, 1, sizeof b, to)) > 0) s.append(b, n);
  std::fclose(to);
  sh->fpou = kept;
  return s + shellstate::objectState();
}

// The bytes of a literal, NULs included.
template <size_t N>
std::string literal(const char (&s)[N]) {
  return std::string(s, N - 1);
}

}  // namespace

VKB_FUZZ_SEEDS(out) {
  out.add("scalars", literal("\x03\x02\x00\x00\x7f\xff\xff\xff\xff\xff\xff\xff\x01\x40\x09\x21\xfb\x54\x44\x2d\x18"
                                 "\x02\x05<a>[b\x01\x06\x01"));
  out.add("arrays", literal("\x03\x02\x00\x03\x03\0\0\0\x01\0\0\0\x02\xff\xff\xff\xff\x04\x02\x3f\xf0\0\0\0\0\0\0"
                                "\x40\0\0\0\0\0\0\0\x01\x01\x02\x05\x02\x01x\x02yz\x07\x02\x02"));
  out.add("table", literal("\x03\x02\x00\x09\x03\x04\x02\x00\x01\x02\x03\x00\x02\x04\x05") + std::string(64, '\x11'));
  out.add("objects", literal("\x0b\x0a\x02\x0b\x00\x0b\x01") + std::string(200, '\x05') +
                         literal("\x0e\x02\x0c\x01") + std::string(120, '\x22'));
  out.add("alignment map", literal("\x03\x02\x00\x08\x04\x01\x02\x03\x04\x08\x03\x05\x06\x07\x10\x02\x00\x01\x02\x02"
                                    "\x02\x00\x11\x01\x02\x00") + std::string(24, '\x40'));
  out.add("mixed", literal("\x03\x02\x00\x08\x05\x01\x02\x03\x04\x05\x0a\x02\0\0\0\x07\0\0\0\x08\x0d\x00\x0f\x02") +
                       std::string(40, '\x33'));
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  setUp();
  Reader in{data, size};
  makeShell(in);
  std::string before = listed();
  std::string first = save("first.vkb");
  if (first.empty()) {
    deleteAll(0);
    return 0;  // a shell the writer refuses: nothing to compare
  }
  deleteAll(0);
  if (rdBinaryAll("first.vkb", RA_NAME_GIVEN | RA_STOP_ON_FAILURE, nullptr, nullptr) != 1) {
    std::fprintf(stderr, "round trip: the first save was not read\n");
    abort();
  }
  std::string after = listed();
  if (after != before) {
    std::fprintf(stderr, "round trip: the shell lists otherwise after the read\n--- before\n%s--- after\n%s",
                 before.c_str(), after.c_str());
    abort();
  }
  std::string second = save("second.vkb");
  if (second != first) {
    size_t at = 0;
    while (at < first.size() && at < second.size() && first[at] == second[at]) at++;
    std::fprintf(stderr, "round trip: the second save differs from byte %zu in record %s\n%s\n%s\n%s\n%s\n", at,
                 shellstate::entryAt(first, at).c_str(), shellstate::entries(first).c_str(),
                 shellstate::entries(second).c_str(), shellstate::hexAround(first, at).c_str(),
                 shellstate::hexAround(second, at).c_str());
    abort();
  }
  deleteAll(0);
  return 0;
}
