// Freeing the contents of variable records: each operation releases the
// blocks one record owns and resets its members; sequences and alignments
// also keep the links of molecules, profiles and alignments consistent.
#include "engine/shell/vars/varfree.h"

#include <cstdlib>
#include <cstring>

#include "chem/shell/autoobjects.h"  // rmAutoObjects
#include "engine/objects/grob/grob.h"
#include "engine/objects/grob/stla.h"
#include "engine/objects/model/objtree.h"
#include "engine/sequence/align/njtree.h"  // freeNJTree
#include "engine/sequence/align/seqdistance.h"
#include "engine/shell/interp/fieldcmds.h"  // freeAlignmentFields
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/vars/sequence_services.h"
#include "engine/shell/vars/vardelete.h"
#include "engine/shell/vars/vkvars.h"
#include "tables/indexed/inxread.h"  // freeIndexHeader
#include "tables/shell/parray.h"  // freeParray

namespace {


template <class T>
void freeNull(T*& p) {
  free(p);
  p = nullptr;
}

template <class T>
void freeRows(T**& rows) {
  free_mt(rows);
  rows = nullptr;
}

// Calls f for every molecule of every object.
template <class F>
void eachMolecule(F f) {
  for (S_OB* o = sh->firstObject; o; o = o->next)
    for (S_ML* m = o->firstMol; m; m = m->next) f(m);
}

// Removes member `k` of the alignment: later members and the contents of
// their rows move up (the rows stay where they are, so that a single row
// block keeps its first row).
void dropMember(S_VAAL* a, int k) {
  for (int i = k; i < a->nseq; i++) {
    a->se[i] = a->se[i + 1];
    if (a->al && a->al[i] && a->al[i + 1] && a->length > 0)
      memcpy(a->al[i], a->al[i + 1], sizeof(int) * static_cast<size_t>(a->length));
  }
  a->se[a->nseq] = nullptr;
}

bool gapInAllRows(const S_VAAL* a, int column) {
  for (int i = 0; i < a->nseq; i++)
    if (!a->al[i] || a->al[i][column] != -1) return false;
  return true;
}

// Columns that are gaps in every remaining row, from the last to the first.
void dropGapColumns(S_VAAL* a) {
  if (!a->al || a->nseq <= 0) return;
  for (int c = a->length - 1; c >= 0; c--) {
    if (!gapInAllRows(a, c)) continue;
    for (int i = 0; i < a->nseq; i++)
      memmove(a->al[i] + c, a->al[i] + c + 1, sizeof(int) * static_cast<size_t>(a->length - c - 1));
    a->length--;
  }
}

// The common part of freeAlignment; `storeCompacts` when the record leaves
// its store afterwards, so that molecules' links to later alignments move
// down with them.
void releaseAlignment(S_VAAL* a, bool storeCompacts) {
  S_VAAL* end = sh->vaal + sh->nAlignments;
  eachMolecule([&](S_ML* m) {
    if (m->ali == a)
      m->ali = nullptr;
    else if (storeCompacts && m->ali > a && m->ali < end)
      m->ali = m->ali - 1;
  });
  freeRows(a->m1);
  freeRows(a->m2);
  dropDueDistances(a);
  for (int i = 0; sh->vapf && i < sh->nProfiles; i++)
    if (sh->vapf[i].shared == a) {
      sh->vapf[i].shared = nullptr;
      freeNull(sh->vapf[i].values);
    }
  a->nseq = 0;
  a->length = 0;
  freeNull(a->se);
  freeRows(a->al);
  freeNull(a->de);
  freeNull(a->text1);
  freeNull(a->text2);
  freeNull(a->text3);
  freeNull(a->mask);
  freeNull(a->title);
  freeNull(a->consensus);
  freeNull(a->columnMarks);
  freeNull(a->sourceFile);
  freeAlkrList(a->colors);
  a->colors = nullptr;
  freeAlignmentFields(a);
  freeNJTree(static_cast<S_NJTREE*>(a->tree));
  a->tree = nullptr;
}

}  // namespace

int free_mt(void* rows) {
  if (!rows) return 0;
  void** r = static_cast<void**>(rows);
  free(r[0]);
  free(r);
  return 1;
}

int freeMatrix(S_VAMT* m) {
  if (!m) return 0;
  if (m->mt) free(m->mt[0]);
  freeNull(m->mt);
  freeNull(m->aux);
  freeNull(m->sourceFile);
  m->rows = m->cols = 0;
  return 1;
}

int freeMap(S_VAMP* m) {
  if (!m) return 0;
  freeNull(m->fi);
  m->grid = nullptr;  // it pointed into fi
  freeNull(m->buffer1);
  freeNull(m->buffer2);
  freeNull(m->sourceFile);
  m->bytes = 0;
  m->layers = 0;
  return 1;
}

int freeSarray(S_VASTAY* a) {
  if (!a) return 0;
  for (int i = 0; a->pt && i < a->size; i++)
    if (a->pt[i] != sh->emptyText) free(a->pt[i]);
  freeNull(a->pt);
  freeNull(a->sourceFile);
  a->size = 0;
  return 1;
}

int freeProfile(S_VAPF* p) {
  if (!p) return 0;
  freeRows(p->mx);
  p->shared = nullptr;
  freeNull(p->values);  // belongs to the alignment link, freed also without it
  p->length = 0;
  freeNull(p->buffer);
  freeNull(p->sourceFile);
  return 1;
}

int freeGrob(S_VAGROB* g) {
  if (!g) return 0;
  g->npoints = g->nll = g->ntr = 0;
  freeNull(g->points);
  freeNull(g->norm);
  freeNull(g->kr);
  freeNull(g->ll);
  freeNull(g->tr);
  g->lineCodes = 0;
  g->flags = 0;
  g->display[0] = 0;
  if (g->stla) {
    // A label without text owns its record too; its fonts hold references.
    stla_free_fonts(g->stla);
    stla_free_data(g->stla, 0);
    freeNull(g->stla);
  }
  freeNull(g->filename);
  freeNull(g->comment);
  freeMtllib(g, false);
  freeGrobGraph(g, false);
  return 1;
}

int freeTable(S_VATB* t, int withObjects) {
  if (!t) return 0;
  if (withObjects) {
    rmAutoObjects(t);
    // Each column deletion also takes the column out of this table.
    unsigned char saved = sh->shellTeardown;
    sh->shellTeardown = 1;
    for (int c = t->nCol + t->nHeader - 1; c >= 0; c--)
      if (t->tb && t->tbty && c < t->nCol + t->nHeader) dtAll(t->tb[c], t->tbty[c]);
    sh->shellTeardown = saved;
  }
  freeNull(t->tb);
  freeNull(t->tbty);
  freeNull(t->ms);
  freeNull(t->rowex);
  freeNull(t->sourceFile);
  if (t->flags & TB_OWNS_INDEX) freeIndexHeader(t->indexHeader);
  t->indexHeader = nullptr;
  t->nCol = t->nHeader = t->nRow = 0;
  // The protected bit stays: a system table emptied for reuse is still one.
  t->flags &= VA_PROTECTED;
  return 1;
}

int freeSeex(S_VASE* s) {
  if (!s) return 0;
  // Null is the shell's default extras; a private record is the sequence's.
  freeSeexRecord(s->seex);
  s->seex = nullptr;
  return 1;
}

int freeSequence(S_VASE* s) {
  if (!s) return 0;
  eachMolecule([&](S_ML* m) {
    if (m->seq == s) {
      m->seq = nullptr;
      m->ali = nullptr;
    }
  });
  for (int i = 0; i < sh->nAlignments; i++) dtSeqFromAlignment(s, &i);
  freeNull(s->se);
  freeNull(s->de);
  s->length = 0;
  return freeSeex(s);
}

int freeAlignment(S_VAAL* a) {
  if (!a) return 0;
  releaseAlignment(a, true);
  return 1;
}

int dtSeqFromAlignment(S_VASE* s, int* index) {
  if (!index || *index < 0 || *index >= sh->nAlignments) return 1;
  S_VAAL* a = &sh->vaal[*index];
  int k = 0;
  while (k < a->nseq && (!a->se || a->se[k] != s)) k++;
  if (k >= a->nseq) return 1;
  a->nseq--;
  if (a->nseq <= 1) {
    if (settingOn("l_warn")) wrwarn(" Warning> [149] alignment  %s  removed\n", a->name);
    int result = dtAlignment(*index);
    --*index;
    return result;
  }
  dropMember(a, k);
  freeRows(a->m1);  // the scores no longer fit the members
  dropDueDistances(a);
  freeRows(a->m2);
  dropGapColumns(a);
  checkALKR(a);  // colour blocks within the rows and columns left
  eachMolecule([&](S_ML* m) {
    if (m->seq == s && m->ali == a) m->ali = nullptr;
  });
  if (settingOn("l_warn"))
    wrwarn(" Warning> [150] sequence  %s  removed from alignment  %s\n", s->name, a->name);
  return 1;
}

int dtSeqsFromAlignment(int index, S_VASE* const* list, int selected) {
  if (!list && !selected)
    return wrer(" wrong arguments in dtSeqsFromAlignment/n%s", " Syntax: delete only ali { seq | selection }");
  if (index < 0 || index >= sh->nAlignments) return 1;
  const S_VAAL* a = &sh->vaal[index];
  int i = index;
  if (list) {
    for (; *list && i == index && a->nseq > 0; list++) dtSeqFromAlignment(*list, &i);
    return 1;
  }
  for (int k = 0; k < sh->nSequences && i == index && a->nseq > 0; k++) {
    S_VASE* s = &sh->vase[k];
    if (s->name[0] && (s->flags & VA_SELECTED)) dtSeqFromAlignment(s, &i);
  }
  return 1;
}

int releaseVarContent(void* record, int type) {
  switch (type | 1) {
    case WD_MATRIX: return freeMatrix(static_cast<S_VAMT*>(record));
    case WD_MAP: return freeMap(static_cast<S_VAMP*>(record));
    case WD_PROFILE: return freeProfile(static_cast<S_VAPF*>(record));
    case WD_GROB: return freeGrob(static_cast<S_VAGROB*>(record));
    case WD_TABLE: return freeTable(static_cast<S_VATB*>(record), 0);
    // The callers fill a reused array anew: its texts and items go here.
    case WD_SARRAY: return freeSarray(static_cast<S_VASTAY*>(record));
    case WD_PARRAY: return freeParray(static_cast<S_VAPTAY*>(record));
    case WD_SEQUENCE: return freeSequence(static_cast<S_VASE*>(record));
    case WD_ALIGNMENT:
      if (!record) return 0;
      releaseAlignment(static_cast<S_VAAL*>(record), false);  // the record stays in place
      return 1;
    default: return 1;
  }
}
