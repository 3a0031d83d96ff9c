// RD and RXN file texts into shell tables: the records of an RD file (a
// molecule or a reaction each, with data fields) one row each, and the
// reactions of RXN records in one reaction column or an array of handles.
#include <climits>
#include <cstring>
#include <string>
#include <vector>

#include "base/io/kivfd.h"
#include "base/values/kivstring.h"
#include "base/values/kivvariant.h"
#include "chem/model/chemdata.h"
#include "chem/model/chemical.h"
#include "chem/model/rdfile.h"
#include "chem/shell/chemhandles.h"  // installReactionItems, free_reaction
#include "chem/shell/chemtables.h"
#include "chem/shell/tablefields.h"
#include "engine/functions/objects/vekname.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/vars/vkvars.h"
#include "engine/util/rdots.h"
#include "engine/util/vkalloc.h"
#include "tables/shell/pitem.h"
#include "tables/shell/vektable.h"

namespace rxntables {

// Where the records of an RD text begin: each "$MFMT" and "$RFMT".
std::vector<long long> recordStarts(const char* text, long long length) {
  std::vector<long long> starts;
  const char* end = text + length;
  // Each hit is a byte offset into text, found wherever the marker stands, not just at a line
  // start. Anything before the first marker belongs to no record.
  for (const char* p = text; p < end;) {
    const char* d = static_cast<const char*>(std::memchr(p, '$', static_cast<size_t>(end - p)));
    if (!d) break;
    // The length test comes first so that the compare stays inside a text that need not end in a
    // NUL. "$RXN" passes the letter test on 'R' but fails on "FMT", so the reaction block inside a
    // record starts no new one.
    if (end - d >= 5 && (d[1] == 'M' || d[1] == 'R') && std::memcmp(d + 2, "FMT", 3) == 0)
      starts.push_back(d - text);
    // Moves one byte on, not past the marker, so that the second '$' of "$$MFMT" is still tried.
    p = d + 1;
  }
  return starts;
}

// The reactions of an RXN text; false when none was read.
bool readReactions(const char* text, long long length, GVector<Reaction>& out) {
  // KivString takes an int length, hence the upper bound.
  if (!text || length <= 0 || length > INT_MAX) return false;
  StringKivIn in(KivString(text, static_cast<int>(length)));
  return Reaction::fromMultipleRXN(in, out) && out.size() > 0;
}

}  // namespace rxntables

using namespace rxntables;

// Builds the table in three stages: the records are cut and counted to fix the row count, each is
// read into row-indexed buffers, and the columns are added at the end. Null comes back for missing
// input, a text without markers or a failed column; in the last case the table already made is
// removed again.
S_VATB* reactiontable_from_rdfile(const char* text, long long length, const char* name) {
  if (!text || length <= 0 || !name || !*name) return nullptr;
  std::vector<long long> starts = recordStarts(text, length);
  if (starts.empty() || starts.size() > static_cast<size_t>(INT_MAX)) return nullptr;
  int rows = static_cast<int>(starts.size());
  VekTable t;
  t.makeInShell(KivString(name), rows, false);
  if (t.isNull()) return nullptr;
  installReactionItems();
  rdots("Read", rows);
  FieldColumns fields(rows);
  int structureKind = 0;  // PT_MOL or PT_REACTION by the first record
  std::vector<Chemical> chemicals;
  std::vector<Reaction*> reactions;
  for (int i = 0; i < rows; i++) {
    long long from = starts[static_cast<size_t>(i)];
    // A record ends where the next begins, the last at the end of the text: starts 12 and 300 with
    // length 500 give bytes 12 to 299 and 300 to 499.
    long long to = i + 1 < rows ? starts[static_cast<size_t>(i) + 1] : length;
    if (to - from > INT_MAX) continue;
    KivVariant structure;
    GVector<KivPair<KivString, KivVariant>> data;
    RDFile::readRecord(KivString(text + from, static_cast<int>(to - from)), structure, data);
    // Record 0 alone settles the structure column. The buffer gets its full row count here, so a
    // row that is never filled keeps an empty chemical or a null reaction.
    if (i == 0) {
      if (structure.type() == KV_Chemical) {
        structureKind = PT_MOL;
        chemicals.resize(static_cast<size_t>(rows));
        fields.reserve("mol");
      } else if (structure.type() == KV_Reaction) {
        structureKind = PT_REACTION;
        reactions.assign(static_cast<size_t>(rows), nullptr);
        fields.reserve("rxn");
      }
    }
    // A structure of the other kind than the first record's has no column
    // to go to.
    if (structureKind == PT_MOL && structure.type() == KV_Chemical)
      chemicals[static_cast<size_t>(i)] = *structure.chemicalPtr();
    else if (structureKind == PT_REACTION && structure.type() == KV_Reaction)
      reactions[static_cast<size_t>(i)] = new Reaction(*structure.reactionPtr());
    // Data fields are stored even when the row's structure was not taken.
    for (int f = 0; f < data.size(); f++)
      fields.store(t.validColumnName(data[f].first).c_str(), i, data[f].second);
    if ((i + 1) % 10 == 0) rdots(".", i + 1);
  }
  rdots("\n", -1);
  bool ok = true;
  if (structureKind == PT_MOL) ok = t.addParrayColumn(KivString("mol"), chemicals, -1) != nullptr;
  if (structureKind == PT_REACTION) {
    S_VAPTAY* p = t.addParrayColumn(KivString("rxn"), PT_REACTION, -1);
    // The loop below indexes p->pt by row, so the column must have exactly that many cells.
    ok = p && p->size == rows;
    for (int i = 0; ok && i < rows; i++) {
      free_reaction(static_cast<Reaction*>(p->pt[i]));
      p->pt[i] = reactions[static_cast<size_t>(i)];
      // The cell owns the reaction now; clearing the pointer keeps the delete loop below from
      // freeing it a second time.
      reactions[static_cast<size_t>(i)] = nullptr;
    }
  }
  // Frees just the reactions not handed over: all of them when the column could not be made, none
  // after a full transfer.
  for (Reaction* r : reactions) delete r;
  if (ok) ok = fields.addTo(t);
  if (!ok) {
    VekTable::killInShell(t);
    return nullptr;
  }
  return t.record();
}

// The caller receives an array from NNEW whose entries are separate Reaction objects made with
// new. count is 0 on each failing path, and a non-null result has at least one entry.
Reaction** reaction_from_molfile_multi(const char* text, long long length, int* count) {
  if (count) *count = 0;
  GVector<Reaction> read;
  if (!readReactions(text, length, read)) return nullptr;
  Reaction** out = reinterpret_cast<Reaction**>(NNEW(void*, read.size()));
  if (!out) return nullptr;
  for (int i = 0; i < read.size(); i++) out[i] = new Reaction(read[i]);
  if (count) *count = read.size();
  return out;
}

S_VATB* reactiontable_from_molfile(const char* text, long long length, const char* name) {
  if (!name) return nullptr;
  GVector<Reaction> read;
  // Reading comes before the table is made, so a text without reactions leaves nothing to undo.
  if (!readReactions(text, length, read)) return nullptr;
  std::string table = makeVekName(name, -1, MKNAME_VALID);
  VekTable t;
  t.makeInShell(KivString(table.c_str()), read.size(), false);
  if (t.isNull()) return nullptr;
  installReactionItems();
  int index = -1;
  KivString column = t.validNewColumnName(KivString("rxn"), WD_PARRAYCONST, &index);
  S_VAPTAY* p = t.addParrayColumn(column, PT_REACTION, -1);
  if (!p || p->size != read.size()) {
    VekTable::killInShell(t);
    return nullptr;
  }
  for (int i = 0; i < read.size(); i++) {
    // The cell's previous content is released before the pointer is overwritten. The copy is
    // needed because read dies with this function.
    free_reaction(static_cast<Reaction*>(p->pt[i]));
    p->pt[i] = new Reaction(read[i]);
  }
  return t.record();
}
