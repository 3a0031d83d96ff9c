// Residue helpers: atom lookup, element symbols, backbone hydrogen-bond
// partners (the electrostatic bond energy of Kabsch and Sander) and
// consensus marks.
#include "engine/util/reshelp.h"

#include <cctype>
#include <cmath>
#include <cstring>

#include "engine/objects/model/objtree.h"

S_AT* fnnaat(S_RE* residue, const char* name) {
  if (!residue || !name) return nullptr;
  for (S_AT* at = residue->firstAtom; at && at->re == residue; at = at->next)
    if (!std::strcmp(at->name, name)) return at;
  return nullptr;
}

const char* mendName(const S_AT* atom) {
  static char symbol[4];
  symbol[0] = 0;
  if (atom && atom->code) {
    std::strncpy(symbol, atom->code->element, 3);
    symbol[3] = 0;
    symbol[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(symbol[0])));
  }
  return symbol;
}

namespace reshelp {

// The atom an atom is bonded from: its nitrogen for an amide hydrogen, its
// carbon for a carbonyl oxygen, the previous carbon for a residue's first
// atom.
S_AT* bondedFrom(const S_AT* at) {
  if (at->vk) return at->vk->parent;
  return at->nb ? at->nb[0] : nullptr;
}

S_RE* residueBefore(const S_RE* re) {
  if (!re || !re->firstAtom) return nullptr;
  S_AT* from = bondedFrom(re->firstAtom);
  return from && from->re != re ? from->re : nullptr;
}

double distance2(const S_AT* a, const S_AT* b) {
  double dx = a->x - b->x, dy = a->y - b->y, dz = a->z - b->z;
  return dx * dx + dy * dy + dz * dz;
}

double distance(const S_AT* a, const S_AT* b) { return std::sqrt(distance2(a, b)); }

// A hydrogen bond from oxygen o (bonded from its carbon) to hydrogen h
// (bonded from its nitrogen): energy below -0.5 within 4 Angstrom.
bool hbond(const S_AT* o, const S_AT* h) {
  if (distance2(o, h) >= 16) return false;
  const S_AT* c = bondedFrom(o);
  const S_AT* n = bondedFrom(h);
  if (!c || !n) return false;
  double e = 27.888 * (1 / distance(o, n) + 1 / distance(c, h) - 1 / distance(o, h) - 1 / distance(c, n));
  return e < -0.5;
}

// Both bonds of a pair: o to h2, o2 to h.
bool pairBonds(const S_AT* h, const S_AT* o, const S_AT* h2, const S_AT* o2) {
  return hbond(o, h2) && hbond(o2, h);
}

S_AT* moleculeStart(const S_RE* re) {
  return re->ml && re->ml->firstRes ? re->ml->firstRes->firstAtom : nullptr;
}

bool named(const S_AT* at, const char* name) { return !std::strcmp(at->name, name); }

}  // namespace reshelp

S_RE* fnhbre(S_AT* h, S_AT* o, int direction) {
  using namespace reshelp;
  if (!h || !o || !h->re || !o->re) return nullptr;
  S_RE* r = h->re;
  if (direction == 1 ? !r->next : !residueBefore(r)) return nullptr;
  S_AT* from;
  S_AT* stop;
  if (r == o->re) {
    from = direction == 1 ? r->next->firstAtom : moleculeStart(r);
    stop = direction == 1 ? nullptr : r->firstAtom;
    S_AT* h2 = nullptr;
    for (S_AT* at = from; at && at != stop; at = at->next) {
      if (named(at, "hn")) h2 = at;
      else if (named(at, "o") && h2 && at->re == h2->re && pairBonds(h, o, h2, at))
        return direction == 1 ? h2->re->next : residueBefore(h2->re);
    }
    return nullptr;
  }
  from = direction == 1 ? r->next->firstAtom : moleculeStart(r);
  stop = direction == 1 ? nullptr : o->re->firstAtom;
  S_AT* older = nullptr;
  S_AT* last = nullptr;
  for (S_AT* at = from; at && at != stop; at = at->next) {
    if (named(at, "o")) {
      older = last;
      last = at;
    } else if (named(at, "hn") && older && older->re->next && at->re == older->re->next->next &&
               pairBonds(h, o, at, older)) {
      return direction == 1 ? at->re : older->re;
    }
  }
  return nullptr;
}

char cons2Char(char a, char b) {
  if (a == b) return a;
  auto both = [a, b](const char* set) { return a && b && std::strchr(set, a) && std::strchr(set, b); };
  if (both("AGS")) return '^';
  if (both("DE")) return '-';
  if (both("KR")) return '+';
  if (both("AFILMPVW")) return '#';
  if (both("CDEGHNQSTY")) return '~';
  return '.';
}
