// Least form of the site drawer's bounding box. The drawer of the site
// list stores each site's box in its first record while it compiles the
// list; until it is built the box is worked out here from the same points
// whenever it is asked for. Left out: the stored copy and everything the
// drawer places (labels, arrows, label counts).
#include "graphics/decorlabels_services.h"

#include <cstring>
#include <vector>

#include "engine/objects/objtree.h"
#include "engine/objects/selslots.h"

namespace decorlabels_services {

// Bit 3 of a site's position count: the next record continues the site.
const unsigned char kContinued = 8;

// The molecule's amino-acid and nucleotide residues as 1..n; entry 0
// repeats entry 1.
std::vector<const S_RE*> chainResidues(const S_ML* ml) {
  std::vector<const S_RE*> table(1, nullptr);
  for (const S_RE* re = ml->firstRes; re; re = re->next)
    if (isSequenceResidue(re)) table.push_back(re);
  if (table.size() > 1) table[0] = table[1];
  return table;
}

const S_AT* referenceAtom(const S_RE* re) { return re->labelAtom ? re->labelAtom : re->firstAtom; }

struct Box {
  float* b;
  int points = 0;
  void add(const S_RE* re) {
    const S_AT* a = re ? referenceAtom(re) : nullptr;
    if (!a) return;
    const double p[3] = {a->x, a->y, a->z};
    for (int k = 0; k < 3; k++) {
      const float v = static_cast<float>(p[k]);
      if (!points || v < b[k]) b[k] = v;
      if (!points || v > b[3 + k]) b[3 + k] = v;
    }
    points++;
  }
};

bool inRange(int number, size_t n) { return number >= 0 && static_cast<size_t>(number) <= n; }

// The points of one record: range ends (one when they are the same
// residue), the third and fourth residues by its position count.
void addRecord(Box& box, const S_SWFT* s, const std::vector<const S_RE*>& table) {
  const size_t n = table.size() - 1;
  const S_RE* first = table[static_cast<size_t>(s->first)];
  const S_RE* last = table[static_cast<size_t>(s->last)];
  box.add(first);
  if (last != first) box.add(last);
  const int kind = s->nPos & 7;
  if (kind > 2 && s->third >= 1 && static_cast<size_t>(s->third) <= n) box.add(table[static_cast<size_t>(s->third)]);
  if (kind > 3 && s->fourth >= 1 && static_cast<size_t>(s->fourth) <= n) box.add(table[static_cast<size_t>(s->fourth)]);
}

}  // namespace decorlabels_services

using namespace decorlabels_services;

int siteBox(const S_ML_* ml, const S_SWFT* site, float box[6]) {
  if (!ml || !site) return 0;
  const std::vector<const S_RE*> table = chainResidues(ml);
  const size_t n = table.size() - 1;
  if (!n || !inRange(site->first, n) || !inRange(site->last, n)) return 0;
  Box b{box};
  addRecord(b, site, table);
  for (const S_SWFT* s = site; (s->nPos & kContinued) && s->next; s = s->next) {
    const S_SWFT* t = s->next;
    if (std::strncmp(t->key, s->key, sizeof t->key) || !inRange(t->first, n) || !inRange(t->last, n)) break;
    addRecord(b, t, table);
  }
  return b.points;
}
