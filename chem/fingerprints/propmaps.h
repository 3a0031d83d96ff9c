// Atom and bond property maps of the fingerprints: the two constant tables
// of properties a fingerprint letter may carry, the packing of an atom's or
// a bond's selected properties into one 16-bit letter, the parsing of
// property texts ("cd,h,a,sp;cd,sp,h;cd,h") into per-slot
// masks, the readable text of a letter, and the value functions reading
// each property from an atom record. Stored fingerprints and models depend
// on every order, width and code here.
#ifndef VKB_CHEM_FINGERPRINTS_PROPMAPS_H
#define VKB_CHEM_FINGERPRINTS_PROPMAPS_H

#include <cstdint>

#include "base/values/kivstring.h"

struct S_KIV_AT;

// One row of the atom property table.
struct S_ATOM_MAP_PROP {
  uint32_t mask;      // the row's selection bit
  uint32_t width;     // bits the value takes in a letter
  const char* name;   // "element number"; null ends the table
  const char* code;   // "cd", as written in property texts
  uint8_t required;   // selected and 0: the whole letter is 0
  uint8_t final;      // selected and not 0: packing stops after the row
  unsigned short (*value)(const S_KIV_AT* a);
  KivString (*text)(unsigned short v);
};

// One row of the bond property table; value reads the bond's order code,
// its in-ring flag and its two atoms.
struct S_BOND_MAP_PROP {
  uint32_t mask;
  uint32_t width;
  const char* name;
  const char* code;
  unsigned short (*value)(int order, int inRing, const S_KIV_AT* a1, const S_KIV_AT* a2);
  KivString (*text)(unsigned short v);
};

// 19 rows and the null-named end row; 4 rows and the end row.
extern const S_ATOM_MAP_PROP atom_properties[20];
extern const S_BOND_MAP_PROP bond_properties[5];

// The widest letter a selection may fill.
const int kMaxLetterBits = 16;

// The packed letter of an atom under a property mask (callers use the low
// 16 bits); a selection reaching past 32 bits packs no further.
uint32_t atpropmap(const S_KIV_AT* a, uint32_t mask);
// The packed letter of the bond of order code order from a1 to a2.
uint32_t bopropmap(int order, int inRing, const S_KIV_AT* a1, const S_KIV_AT* a2, uint32_t mask);

// Property texts and readable letters over one property table.
template <class P, const P* Table>
struct PropHandler {
  // Parses text into eight slot masks ("," joins properties, ";" slots;
  // empty parts dropped; later slots repeat the last); codes match by
  // prefix in table order. starMask (may be null) gets the starred ones.
  static void str2propms(const char* text, uint32_t masks[8], uint32_t* starMask = nullptr);
  // "[" the texts of the selected properties of letter, ";"-separated "]".
  static KivString prop2str(unsigned letter, uint32_t mask);
};
typedef PropHandler<S_ATOM_MAP_PROP, atom_properties> AtomPropHandler;
typedef PropHandler<S_BOND_MAP_PROP, bond_properties> BondPropHandler;

// The group code of an element: B, Al 1; C, Si 3; N, P 4; O, S 5;
// halogens 6; all others, hydrogen included, 7.
int period_map(int element);

// ---- value and text functions of the table rows, in table order ----
unsigned short prop_atcd(const S_KIV_AT* a);
unsigned short prop_athyb(const S_KIV_AT* a);
unsigned short prop_atar(const S_KIV_AT* a);
unsigned short prop_athyd(const S_KIV_AT* a);
unsigned short prop_atrng(const S_KIV_AT* a);
unsigned short prop_atp(const S_KIV_AT* a);
unsigned short prop_atnbo(const S_KIV_AT* a);
unsigned short prop_atchi(const S_KIV_AT* a);
unsigned short prop_atsybyl(const S_KIV_AT* a);
unsigned short prop_atrsz(const S_KIV_AT* a);
unsigned short prop_atq(const S_KIV_AT* a);
unsigned short prop_atconst(const S_KIV_AT* a);
unsigned short prop_atx(const S_KIV_AT* a);
unsigned short prop_atpolhyd(const S_KIV_AT* a);
unsigned short prop_hbd(const S_KIV_AT* a);
unsigned short prop_aa(const S_KIV_AT* a);
// The element code with carbon as 0; no property text selects it.
unsigned short prop_qatcd(const S_KIV_AT* a);

KivString prop_atcd_rev(unsigned short v);
KivString prop_athyb_rev(unsigned short v);
KivString prop_atar_rev(unsigned short v);
KivString prop_athyd_rev(unsigned short v);
KivString prop_atrng_rev(unsigned short v);
KivString prop_atp_rev(unsigned short v);
KivString prop_atnbo_rev(unsigned short v);
KivString prop_atchi_rev(unsigned short v);
KivString prop_atsybyl_rev(unsigned short v);
KivString prop_atrsz_rev(unsigned short v);
KivString prop_atq_rev(unsigned short v);
KivString prop_atconst_rev(unsigned short v);
KivString prop_atx_rev(unsigned short v);
KivString prop_hbda_rev(unsigned short v);
KivString prop_hbd_rev(unsigned short v);
KivString prop_hba_rev(unsigned short v);
KivString prop_aa_rev(unsigned short v);
KivString prop_ph4_rev(unsigned short v);
KivString prop_qatcd_rev(unsigned short v);

unsigned short prop_bobt(int order, int inRing, const S_KIV_AT* a1, const S_KIV_AT* a2);
unsigned short prop_borng(int order, int inRing, const S_KIV_AT* a1, const S_KIV_AT* a2);
unsigned short prop_borot(int order, int inRing, const S_KIV_AT* a1, const S_KIV_AT* a2);
unsigned short prop_boany(int order, int inRing, const S_KIV_AT* a1, const S_KIV_AT* a2);
KivString prop_bobt_rev(unsigned short v);
KivString prop_borng_rev(unsigned short v);
KivString prop_borot_rev(unsigned short v);
KivString prop_boany_rev(unsigned short v);

#endif
