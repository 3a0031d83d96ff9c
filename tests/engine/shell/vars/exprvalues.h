// Shell variables of every value kind made in code for the expression
// tests, with the heap layout the shell's own release expects (matrices,
// alignment rows and profile positions as new_mt blocks). Sequences keep
// their texts: the fixture frees them, the shell's release does not yet.
#ifndef VKB_TESTS_ENGINE_SHELL_VARS_EXPRVALUES_H
#define VKB_TESTS_ENGINE_SHELL_VARS_EXPRVALUES_H

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

#include "base/values/kivvariantvector.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/vars/varstore.h"
#include "engine/shell/vars/vkvars.h"
#include "engine/util/vkalloc.h"
#include "tables/shell/pitem.h"
#include "tables/shell/vektable.h"

namespace exprvalues {

template <class T>
T* newVariable(const char* name, int type) {
  int index = -1;
  EXPECT_EQ(mkshva(name, type, &index), 1) << name;
  return static_cast<T*>(getVarByType(index, type, nullptr));
}

inline S_VAIIAY* iarray(const char* name, std::initializer_list<int> values) {
  S_VAIIAY* a = newVariable<S_VAIIAY>(name, WD_IARRAY);
  a->size = static_cast<int>(values.size());
  a->pt = NNEW0(int, a->size + 1);
  int i = 0;
  for (int v : values) a->pt[i++] = v;
  return a;
}

inline S_VADBAY* rarray(const char* name, std::initializer_list<double> values,
                        std::vector<unsigned char> spec = {}) {
  S_VADBAY* a = newVariable<S_VADBAY>(name, WD_RARRAY);
  a->size = static_cast<int>(values.size());
  a->pt = NNEW0(double, a->size + 1);
  int i = 0;
  for (double v : values) a->pt[i++] = v;
  if (!spec.empty()) {
    a->spec = reinterpret_cast<unsigned char*>(NNEW0(char, a->size));
    for (int k = 0; k < a->size; k++) a->spec[k] = spec[k];
  }
  return a;
}

inline S_VASTAY* sarray(const char* name, std::initializer_list<const char*> values) {
  S_VASTAY* a = newVariable<S_VASTAY>(name, WD_SARRAY);
  a->size = static_cast<int>(values.size());
  a->pt = NNEW0(char*, a->size + 1);
  int i = 0;
  for (const char* v : values) a->pt[i++] = msncpy(v, -1);
  return a;
}

inline S_VAST* string(const char* name, const char* text) {
  S_VAST* s = newVariable<S_VAST>(name, WD_STRING);
  s->vu = msncpy(text, -1);
  return s;
}

// A rows x cols matrix whose element (r, c), 1-based, is 10 r + c.
inline S_VAMT* matrix(const char* name, int rows, int cols) {
  S_VAMT* m = newVariable<S_VAMT>(name, WD_MATRIX);
  m->mt = reinterpret_cast<float**>(new_mt(rows, cols, sizeof(float)));
  m->rows = rows;
  m->cols = cols;
  for (int r = 0; r < rows; r++)
    for (int c = 0; c < cols; c++) m->mt[r][c] = static_cast<float>(10 * (r + 1) + c + 1);
  return m;
}

inline S_VASE* sequence(const char* name, const char* residues) {
  S_VASE* s = newVariable<S_VASE>(name, WD_SEQUENCE);
  s->se = msncpy(residues, -1);
  s->length = static_cast<int>(std::strlen(residues));
  return s;
}

// An alignment of the sequences with one row of residue positions each
// (-1 a gap).
inline S_VAAL* alignment(const char* name, std::vector<S_VASE*> members,
                         std::vector<std::vector<int>> rows) {
  S_VAAL* a = newVariable<S_VAAL>(name, WD_ALIGNMENT);
  int n = static_cast<int>(members.size());
  int length = static_cast<int>(rows[0].size());
  a->nseq = n;
  a->length = length;
  a->se = NNEW0(S_VASE*, n + 1);
  a->al = reinterpret_cast<int**>(new_mt(n, length, sizeof(int)));
  for (int s = 0; s < n; s++) {
    a->se[s] = members[s];
    for (int c = 0; c < length; c++) a->al[s][c] = rows[s][c];
  }
  return a;
}

// A profile of n positions; value k of position p is 100 p + k.
inline S_VAPF* profile(const char* name, int n, bool withValues) {
  S_VAPF* p = newVariable<S_VAPF>(name, WD_PROFILE);
  p->length = n;
  p->mx = reinterpret_cast<float**>(new_mt(n, 29, sizeof(float)));
  for (int i = 0; i < n; i++)
    for (int k = 0; k < 29; k++) p->mx[i][k] = 100 * (i + 1) + k;
  if (withValues) {
    p->values = NNEW0(int, n);
    for (int i = 0; i < n; i++) p->values[i] = -(i + 1);
  }
  return p;
}

// An nx x ny x nz map whose value at (i, j, k), 1-based, is 100 i + 10 j + k.
inline S_VAMP* map(const char* name, int nx, int ny, int nz) {
  S_VAMP* m = newVariable<S_VAMP>(name, WD_MAP);
  long long n = static_cast<long long>(nx) * ny * nz;
  m->bytes = 1024 + 4 * n;
  m->fi = NNEW0(char, m->bytes);
  int* header = static_cast<int*>(m->fi);
  header[0] = nx, header[1] = ny, header[2] = nz;
  m->grid = reinterpret_cast<float*>(static_cast<char*>(m->fi) + 1024);
  for (int k = 1; k <= nz; k++)
    for (int j = 1; j <= ny; j++)
      for (int i = 1; i <= nx; i++)
        m->grid[((k - 1) * ny + (j - 1)) * nx + (i - 1)] = static_cast<float>(100 * i + 10 * j + k);
  return m;
}

// A shell table with the integer column "n", the real column "x" and the
// string column "s", one element per row.
inline S_VATB* table(const char* name, std::vector<int> n, std::vector<double> x,
                     std::vector<const char*> s) {
  int rows = static_cast<int>(n.size());
  VekTable t;
  t.makeInShell(name, rows, false);
  S_VATB* r = t.record();
  EXPECT_NE(r, nullptr);
  r->tb = NNEW0(void*, 3);
  r->tbty = NNEW0(int, 3);
  std::string base(name);
  S_VAIIAY* cn = newVariable<S_VAIIAY>((base + ".n").c_str(), WD_IARRAY);
  S_VADBAY* cx = newVariable<S_VADBAY>((base + ".x").c_str(), WD_RARRAY);
  S_VASTAY* cs = newVariable<S_VASTAY>((base + ".s").c_str(), WD_SARRAY);
  cn->pt = NNEW0(int, rows + 1);
  cx->pt = NNEW0(double, rows + 1);
  cs->pt = NNEW0(char*, rows + 1);
  for (int i = 0; i < rows; i++) {
    cn->pt[i] = n[i];
    cx->pt[i] = x[i];
    cs->pt[i] = msncpy(s[i], -1);
  }
  cn->size = cx->size = cs->size = rows;
  r->tb[0] = cn, r->tbty[0] = WD_IARRAYCONST;
  r->tb[1] = cx, r->tbty[1] = WD_RARRAYCONST;
  r->tb[2] = cs, r->tbty[2] = WD_SARRAYCONST;
  r->nCol = 3;
  r->nRow = rows;
  return r;
}

// Rows of the table whose mask has bit b, 1-based.
inline std::vector<int> rowsWithBit(const S_VATB* t, int b) {
  std::vector<int> rows;
  for (int i = 0; i < t->nRow; i++)
    if ((t->ms[i] >> b) & 1) rows.push_back(i + 1);
  return rows;
}

// A user collection with one integer entry per key.
inline S_VAPTAY* collection(const char* name, std::vector<std::pair<const char*, int>> entries) {
  S_VAPTAY* p = newVariable<S_VAPTAY>(name, WD_PARRAY);
  p->pt = NNEW0(void*, 1);
  KivVariantMap* m = new KivVariantMap();
  for (const auto& e : entries) (*m)[e.first] = KivVariant(static_cast<int64_t>(e.second));
  p->pt[0] = m;
  p->size = 1;
  p->itemKind = PT_COLLECTION;
  return p;
}

// A user parray of the kind holding the items (null: an empty item),
// which it then owns.
inline S_VAPTAY* parray(const char* name, int kind, std::vector<void*> items) {
  S_VAPTAY* p = newVariable<S_VAPTAY>(name, WD_PARRAY);
  p->itemKind = kind;
  p->size = static_cast<int>(items.size());
  p->pt = NNEW0(void*, p->size + 1);
  for (int i = 0; i < p->size; i++) p->pt[i] = items[i];
  return p;
}

// Frees what the shell's release keeps of sequences.
inline void freeSequenceTexts() {
  for (int i = 0; sh && i < sh->nSequences; i++) {
    free(sh->vase[i].se);
    free(sh->vase[i].de);
    sh->vase[i].se = sh->vase[i].de = nullptr;
  }
}

}  // namespace exprvalues

#endif
