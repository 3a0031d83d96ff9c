// Readable texts of dictionary fragments and the names of a fingerprint's
// bits, by which the prediction models name their input columns; the
// dictionary listing and the property texts rebuilt from the masks.
#include <cstdio>

#include "base/values/kivstringvector.h"
#include "chem/fingerprints/fpdefinition.h"
#include "chem/fingerprints/propmaps.h"

namespace fpdictnames_cpp {

// The rows of a bond letter under mask, without brackets.
KivString bondText(unsigned letter, uint32_t mask) {
  KivString out;
  // Fields are packed with the first selected row in the lowest bits, and a row outside the mask
  // takes up no bits. With selected rows of widths 2 and 3, letter 13 gives 1 (13 & 3) and then 3
  // (13 >> 2).
  for (const S_BOND_MAP_PROP* p = bond_properties; p->name; ++p) {
    if (!(p->mask & mask)) continue;
    unsigned v = p->width >= 32 ? letter : letter & ((1u << p->width) - 1);
    if (out.length() > 1 && out[out.length() - 1] != ';') out += ";";
    out += p->text((unsigned short)v);
    // A 32-bit value may not be shifted by 32 in C++, so a full-width row empties the letter
    // instead.
    letter = p->width >= 32 ? 0 : letter >> p->width;
  }
  return out;
}

template <class P>
KivString maskCodes(const P* table, uint32_t mask) {
  KivString out;
  for (const P* p = table; p->name; ++p)
    if (p->mask & mask) {
      if (!out.isEmpty()) out += ",";
      out += p->code;
    }
  return out;
}

void appendName(KivString& name, const KivString& text) {
  if (!name.isEmpty()) name += ",";
  name += text;
}

}  // namespace fpdictnames_cpp

// r supplies only the star flag and may be null; the text comes from letters.
KivString S_FP_STAT::print_fpstat_chain(const mol_fpchain_stat_t* r, const unsigned short* letters,
                                        int n) const {
  using namespace fpdictnames_cpp;
  KivString out;
  if (!letters || n <= 0) return out;
  // Six letters mean a triplet of atom and number pairs, as a chain that starts and ends with an
  // atom has an odd length.
  if (n == 6) {
    out += "{";
    for (int i = 0; i < 3; ++i) {
      out += AtomPropHandler::prop2str(letters[2 * i], tripletMask);
      char bin[16];
      std::snprintf(bin, sizeof bin, "%d", int(letters[2 * i + 1]));
      out += bin;
    }
    out += "}";
    return out;
  }
  const bool star = r && (r->flags & 2);
  // Five letters are three atoms, so slot 3 at index 2. Chains of more than eight atoms share the
  // last slot.
  const int k = (n + 1) / 2;
  const int slotK = k < 8 ? k : 8;
  for (int i = 0; i < n; ++i) {
    if (i & 1) {
      out += bondText(letters[i], star ? bondMasks[0] : bondMasks[slotK - 1]);
      continue;
    }
    uint32_t mask;
    if (star) mask = atomMasks[0];
    else if (options & FP_DEPTH_MASKS) mask = atomMasks[LV(slotK, (i / 2 + 1) < slotK ? i / 2 + 1 : slotK) - 1];
    else mask = atomMasks[slotK - 1];
    KivString atom = AtomPropHandler::prop2str(letters[i], mask);
    if (star && i > 0) {
      out += "(";
      out += atom;
      out += ")";
    } else {
      out += atom;
    }
  }
  return out;
}

KivString S_FP_STAT::print_fpstat_chain(const mol_fpchain_stat_t* r) const {
  if (!r) return KivString();
  return print_fpstat_chain(r, r->block, r->nLetters());
}

// The first record of a bucket names the bucket's own bit whatever its bit field says; later ones
// use that field. If bucket 3 holds A and B, and B has bit 7, A goes to 3 and B to 7. Texts
// sharing a bit are joined by commas, and a later record with a bit out of range is left out.
KivStringVector S_FP_STAT::build_fpstr() const {
  using namespace fpdictnames_cpp;
  const int nb = nbits();
  KivStringVector names(nb, KivString(""));
  for (int i = 0; i < nb; ++i) {
    const S_FP_BUCKET* b = buckets[i];
    if (!b || b->count == 0) continue;
    appendName(names.r(i), print_fpstat_chain(b->block[0]));
    for (int k = 1; k < b->count; ++k) {
      int bit = b->block[k]->bit;
      if (bit >= 0 && bit < nb) appendName(names.r(bit), print_fpstat_chain(b->block[k]));
    }
  }
  return names;
}

// Keeps one text per bit instead of joining them: a record with bit -1 names its bucket only while
// that is unnamed, but one with a bit in range overwrites.
KivStringVector S_FP_STAT::chain_names() const {
  const int nb = nbits();
  KivStringVector names(nb, KivString(""));
  for (int i = 0; i < nb; ++i) {
    const S_FP_BUCKET* b = buckets[i];
    for (int k = 0; b && k < b->count; ++k) {
      const mol_fpchain_stat_t* r = b->block[k];
      if (r->bit == -1) {
        if (names[i].isEmpty()) names.r(i) = print_fpstat_chain(r);
      } else if (r->bit >= 0 && r->bit < nb) {
        names.r(r->bit) = print_fpstat_chain(r);
      }
    }
  }
  return names;
}

// bucket counts from 0, with -1 for all, while the printed position starts at 1.
void S_FP_STAT::print_fpstat(int bucket) const {
  for (int i = 0; i < nbits(); ++i) {
    const S_FP_BUCKET* b = buckets[i];
    if (!b || (bucket != -1 && bucket != i)) continue;
    std::printf("%-5d: ", i + 1);
    for (int k = 0; k < b->count; ++k) {
      if (k) std::printf(" , ");
      const mol_fpchain_stat_t* r = b->block[k];
      std::printf("%s", print_fpstat_chain(r).c_str());
      std::printf(" %d ", r->molCount);
      std::printf("(%d)", r->bit);
    }
    std::printf("\n");
  }
}

KivStringVector S_FP_STAT::print_fpms() const {
  using namespace fpdictnames_cpp;
  KivString atoms, bonds;
  // maxLen 3 gives four slots; a negative maxLen still lists the first.
  const int slots = maxLen < 0 ? 1 : (maxLen < 8 ? maxLen + 1 : 8);
  for (int i = 0; i < slots; ++i) {
    if (i) {
      atoms += ";";
      bonds += ";";
    }
    atoms += maskCodes(atom_properties, atomMasks[i]);
    bonds += maskCodes(bond_properties, bondMasks[i]);
  }
  KivStringVector out(3, KivString(""));
  out.r(0) = atoms;
  out.r(1) = bonds;
  return out;
}
