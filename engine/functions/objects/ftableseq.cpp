// Table of a sequence or an alignment: the letter counts of a sequence with
// the background frequencies, its sites, the residue number of every
// sequence along the alignment columns, and residue numbers or labels of
// chosen alignment positions.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "base/values/kivstring.h"
#include "base/values/kivstringvector.h"
#include "base/values/numvector.h"
#include "engine/functions/objects/ftable.h"
#include "engine/objects/model/objtree.h"
#include "engine/sequence/align/alitext.h"
#include "engine/sequence/align/sitelist.h"
#include "engine/sequence/analysis/seqfnroutines.h"
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/vars/vkvars.h"
#include "tables/shell/vektable.h"

namespace ftableseq {

// The site kind is a three-bit field that starts at bit 2 of the flags, so it ranges from 0 to 7.
// Flags of 20 (binary 10100) give 20 >> 2 = 5, and 5 & 7 = 5.
enum { SITE_KIND_SHIFT = 2, SITE_KIND_MASK = 7 };

// The site's text form; empty when it cannot be had.
KivString siteText(const S_SWFT* site) {
  // The buffer belongs to this function and is released below, after the string has been built
  // from it. A null result becomes an empty string, and free accepts null.
  char* text = siteToString(site);
  KivString out(text ? text : "");
  std::free(text);
  return out;
}

// Sequence column name: its own name, or its number from 1.
KivString memberName(const S_VAAL* a, int i, bool numbered) {
  if (numbered) return KivString(std::to_string(i + 1).c_str());
  // A missing sequence array or entry gives an empty name, so the column or row is still made.
  const S_VASE* s = a->se ? a->se[i] : nullptr;
  return KivString(s ? s->name : "");
}

// Position in the sequence from 1 at column p of member i, 0 at a gap.
int positionAt(const S_VAAL* a, int i, int p) {
  // The alignment stores positions from 0 and a negative number at a gap. Adding 1 frees 0 to mean
  // "no residue": a stored 0 becomes 1 and a stored -1 becomes 0. A member without a row reads as
  // all gaps.
  return a->al && a->al[i] && a->al[i][p] >= 0 ? a->al[i][p] + 1 : 0;
}

}  // namespace ftableseq

int tableOfComposition(S_CMWD* w, const S_VASE* s) {
  KivStringVector letters;
  NumVector<int> counts(26, 0);
  NumVector<double> freq;
  for (int k = 0; k < 26; ++k) {
    const char c = static_cast<char>('A' + k);
    // The length is passed because c is a single character with no terminating zero after it.
    letters.append(KivString(&c, 1));
    freq.append(static_cast<double>(sh->fqaa[k]));
  }
  // Counting ends at the stated length or at the first zero byte, whichever comes first. Only
  // capitals are counted, 'C' in slot 2 for instance. A null sequence still gives 26 rows, with
  // all counts 0.
  for (int i = 0; s && s->se && i < s->length && s->se[i]; ++i)
    if (s->se[i] >= 'A' && s->se[i] <= 'Z') counts.r(s->se[i] - 'A')++;
  VekTable t;
  t.makeInBuffer(26);
  if (t.isNull() || !t.addSarrayColumn("name", letters, -1, 0) || !t.addIarrayColumn("n", counts, -1, 0) ||
      !t.addRarrayColumn("freq", freq, -1, 0))
    return tableWrongArguments();
  return tableResult(w, t.record());
}

int tableOfSites(S_CMWD* w, const S_VASE* s) {
  using namespace ftableseq;
  KivStringVector keys, lists, descriptions;
  NumVector<int> from, to;
  for (const S_SWFT* site = siteFirst(s); site; site = siteNext(site)) {
    const int kind = (site->flags >> SITE_KIND_SHIFT) & SITE_KIND_MASK;
    // Both ends stay 0 when the site is described by its text in the list column instead of by a
    // range.
    int fr = 0, tt = 0;
    KivString list("");
    if (site->from == site->to) {
      fr = tt = site->from;
      // A one-position site keeps its number in both ends, and kinds above 2 carry the text as
      // well.
      if (kind > 2) list = siteText(site);
    } else if (site->kind == 's' || site->kind == 't' || site->kind == 'e' || !site->kind || kind > 1) {
      // These sites are not treated as one continuous range, so only the text is given and both
      // ends remain 0.
      list = siteText(site);
    } else {
      // Left here are sites of kind 0 or 1 with some other letter: from 5 to 9 gives fr 5, to 9
      // and an empty list.
      fr = site->from;
      tt = site->to;
    }
    // The key is a fixed-size array that may be filled to its last byte, so its length is bounded
    // by the array size.
    keys.append(KivString(site->key, static_cast<int>(strnlen(site->key, sizeof site->key))));
    descriptions.append(KivString(site->de ? site->de : ""));
    lists.append(list);
    from.append(fr);
    to.append(tt);
  }
  VekTable t;
  // Every site appends one entry to each of the five vectors, so the size of any of them is the
  // row count.
  t.makeInBuffer(keys.size());
  if (t.isNull() || !t.addSarrayColumn("key", keys, -1, 0) || !t.addIarrayColumn("fr", from, -1, 0) ||
      !t.addIarrayColumn("to", to, -1, 0) || !t.addSarrayColumn("list", lists, -1, 0) ||
      !t.addSarrayColumn("desc", descriptions, -1, 0))
    return tableWrongArguments();
  return tableResult(w, t.record());
}

int tableOfAlignment(S_CMWD* w, const S_VAAL* a, bool numbered) {
  using namespace ftableseq;
  const int n = a && a->length > 0 ? a->length : 0;
  // The line is zero filled and one byte longer than the alignment, so a column left unwritten
  // reads as zero and becomes an empty string below.
  std::vector<char> line(static_cast<size_t>(n) + 1, '\0');
  if (n > 0) trseal(0, a, line.data(), -1, 0, n + 1, 0, n + 1);
  KivStringVector consensus;
  for (int p = 0; p < n; ++p) consensus.append(KivString(&line[static_cast<size_t>(p)], line[p] ? 1 : 0));
  VekTable t;
  t.makeInBuffer(n);
  if (t.isNull() || !t.addSarrayColumn("cons", consensus, -1, 0)) return tableWrongArguments();
  for (int i = 0; a && i < a->nseq; ++i) {
    NumVector<int> column(n, 0);
    // Table rows are alignment columns and each sequence is a table column. Stored positions 0, 1,
    // -1, 2 become 1, 2, 0, 3.
    for (int p = 0; p < n; ++p) column.r(p) = positionAt(a, i, p);
    if (!t.addIarrayColumn(memberName(a, i, numbered), column, -1, 0)) return tableWrongArguments();
  }
  return tableResult(w, t.record());
}

int tableOfPositions(S_CMWD* w, const S_VAAL* a, const S_VAIIAY* positions, bool labels) {
  using namespace ftableseq;
  const int length = a ? a->length : 0;
  const int nseq = a ? a->nseq : 0;
  const int np = positions && positions->pt ? positions->size : 0;
  // All positions are checked before anything is built. A null alignment has length 0, so it
  // refuses any position.
  for (int k = 0; k < np; ++k)
    if (positions->pt[k] < 1 || positions->pt[k] > length)
      return wrer("[3901] alignment position '%d' outside the range [1:%d]", positions->pt[k], length);
  KivStringVector names;
  std::vector<const S_ML_*> molecules;
  for (int i = 0; i < nseq; ++i) {
    names.append(memberName(a, i, false));
    // The molecule is looked up once per sequence, not once per cell. The null entries keep this
    // list in step with the sequence index.
    molecules.push_back(labels && a->se && a->se[i] ? fnseml(a->se[i]) : nullptr);
  }
  VekTable t;
  t.makeInBuffer(nseq);
  if (t.isNull() || !t.addSarrayColumn("seq", names, -1, 0)) return tableWrongArguments();
  for (int k = 0; k < np; ++k) {
    const int p = positions->pt[k] - 1;
    const KivString name(std::to_string(p + 1).c_str());
    if (!labels) {
      NumVector<int> column(nseq, 0);
      for (int i = 0; i < nseq; ++i) column.r(i) = positionAt(a, i, p);
      if (!t.addIarrayColumn(name, column, -1, 0)) return tableWrongArguments();
      continue;
    }
    KivStringVector column;
    for (int i = 0; i < nseq; ++i) {
      // A gap comes back as 0 and so turns into -1 here, which the test below catches.
      const int at = positionAt(a, i, p) - 1;
      const S_VASE* s = a->se ? a->se[i] : nullptr;
      if (at < 0 || !s || !s->se || at >= s->length) {
        column.append(KivString("-"));
        continue;
      }
      // Without a molecule or a matching residue the label falls back to the sequence letter and
      // position alone.
      const S_RE_* r = molecules[static_cast<size_t>(i)] ? rebynum(molecules[static_cast<size_t>(i)], at) : nullptr;
      char text[96];
      // Letter K at index 41, in molecule "a" with residue number 57 and insertion character B,
      // reads "K42,a/57B"; without a residue it is "K42". Longer text is cut to fit the buffer.
      if (r)
        std::snprintf(text, sizeof text, "%c%d,%s/%d%c", s->se[at], at + 1, molecules[static_cast<size_t>(i)]->name,
                      r->number, r->ins);
      else
        std::snprintf(text, sizeof text, "%c%d", s->se[at], at + 1);
      column.append(KivString(text));
    }
    if (!t.addSarrayColumn(name, column, -1, 0)) return tableWrongArguments();
  }
  return tableResult(w, t.record());
}
