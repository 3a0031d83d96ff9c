// The space-group settings table (entry 0 "no", the 230 groups with their
// settings, the further settings 231 to 534, the empty end), the lookups of
// a name and of a group number, and the decoding of a setting's operators.
#include "engine/maps/spacegroups.h"

#include <cctype>
#include <cstdio>
#include <cstring>

#include "engine/objects/model/objtree.h"
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/nametable.h"

namespace spacegroups {

// Turns a space-group name into its number and a setting number into symmetry operators. Names are
// matched against the text table below, where an entry's position is the number handed out, so
// inserting or moving an entry would shift the numbers after it. A lookup walks the entries and
// passes one alternative at a time to the matcher, which also reports where the next one begins.
// Operators take a separate path: the letter text of a setting is fetched and its letters become
// rows in one static buffer. The table stays constant, while each decoding overwrites the buffer.
const char* const kSpaceGroups[536] = {
    "no", "P1;A1", "P-1,P1-", "P121,P2;P112;P211", "P1211,P21;P1121;P2111;I1211,I21",
    "C121,C2;A121,A2;I121;A112;B112,B2;I112;B211;C211;C1211;I211", "P1m1;P11m;Pm11",
    "P1c1;P1n1;P1a1;P11a;P11n;P11b;Pb11;Pn11;Pc11", "C1m1;A1m1;I1m1;A11m;B11m;I11m;Bm11;Cm11;Im11",
    "C1c1;A1n1;I1a1;A1a1;C1n1;I1c1;A11a;B11n;I11b;B11b;A11n;I11a;Bb11;Cn11;Ic11;Cc11;Bn11;Ib11",
    "P12/m1;P112/m;P2/m11", "P121/m1;P1121/m;P21/m11",
    "C12/m1;A12/m1;I12/m1;A112/m;B112/m;I112/m;B2/m11;C2/m11;I2/m11",
    "P12/c1;P12/n1;P12/a1;P112/a;P112/n;P112/b;P2/b11;P2/n11;P2/c11",
    "P121/c1;P121/n1;P121/a1;P1121/a;P1121/n;P1121/b;P21/b11;P21/n11;P21/c11",
    "C12/c1;A12/n1;I12/a1;A12/a1;C12/n1;I12/c1;A112/a;B112/n;I112/b;B112/b;A112/n;I112/a;B2/b11;C2/n11;I2/c11;C2/c11;B2/n11;I2/b11",
    "P222", "P2221;P2122;P2212", "P21212;P22121;P21221;P21212A", "P212121", "C2221;A2122;B2212",
    "C222;A222;B222", "F222", "I222", "I212121", "Pmm2;P2mm;Pm2m",
    "Pmc21;Pcm21;P21ma;P21am;Pb21m;Pm21b", "Pcc2;P2aa;Pb2b", "Pma2;Pbm2;P2mb;P2cm;Pc2m;Pm2a",
    "Pca21;Pbc21;P21ab;P21ca;Pc21b;Pb21a", "Pnc2;Pcn2;P2na;P2an;Pb2n;Pn2b",
    "Pmn21;Pnm21;P21mn;P21nm;Pn21m;Pm21n", "Pba2;P2cb;Pc2a", "Pna21;Pbn21;P21nb;P21cn;Pc21n;Pn21a",
    "Pnn2;P2nn;Pn2n", "Cmm2;A2mm;Bm2m", "Cmc21;Ccm21;A21ma;A21am;Bb21m;Bm21b", "Ccc2;A2aa;Bb2b",
    "Amm2;Bmm2;B2mm;C2mm;Cm2m;Am2m", "Abm2;Bma2;B2cm;C2mb;Cm2a;Ac2m",
    "Ama2;Bbm2;B2mb;C2cm;Cc2m;Am2a", "Aba2;Bba2;B2cb;C2cb;Cc2a;Ac2a", "Fmm2;F2mm;Fm2m",
    "Fdd2;F2dd;Fd2d", "Imm2;I2mm;Im2m", "Iba2;I2cb;Ic2a", "Ima2;Ibm2;I2mb;I2cm;Ic2m;Im2a", "Pmmm",
    "Pnnn:2;Pnnn:1", "Pccm;Pmaa;Pbmb", "Pban:2;Pban:1;Pncb:1;Pncb:2;Pcna:1;Pcna:2",
    "Pmma;Pmmb;Pbmm;Pcmm;Pmcm;Pmam", "Pnna;Pnnb;Pbnn;Pcnn;Pncn;Pnan",
    "Pmna;Pnmb;Pbmn;Pcnm;Pncm;Pman", "Pcca;Pccb;Pbaa;Pcaa;Pbcb;Pbab", "Pbam;Pmcb;Pcma",
    "Pccn;Pnaa;Pbnb", "Pbcm;Pcam;Pmca;Pmab;Pbma;Pcmb", "Pnnm;Pmnn;Pnmn",
    "Pmmn:2;Pmmn:1;Pnmm:1;Pnmm:2;Pmnm:1;Pmnm:2", "Pbcn;Pcan;Pnca;Pnab;Pbna;Pcnb", "Pbca;Pcab",
    "Pnma;Pmnb;Pbnm;Pcmn;Pmcn;Pnam", "Cmcm;Ccmm;Amma;Amam;Bbmm;Bmmb",
    "Cmca;Ccmb;Abma;Acam;Bbcm;Bmab", "Cmmm;Ammm;Bmmm", "Cccm;Amaa;Bbmb",
    "Cmma;Cmmb;Abmm;Acmm;Bmcm;Bmam",
    "Ccca:2;Ccca:1;Cccb:1;Cccb:2;Abaa:1;Abaa:2;Acaa:1;Acaa:2;Bbcb:1;Bbcb:2;Bbab:1;Bbab:2", "Fmmm",
    "Fddd:2;Fddd:1", "Immm", "Ibam;Imcb;Icma", "Ibca;Icab", "Imma;Immb;Ibmm;Icmm;Imcm;Imam", "P4",
    "P41", "P42", "P43", "I4", "I41", "P-4", "I-4", "P4/m", "P42/m", "P4/n:2;P4/n:1",
    "P42/n;P42/n:2;P42/n:1", "I4/m", "I41/a:2;I41/a:1", "P422", "P4212", "P4122", "P41212",
    "P4222", "P42212", "P4322", "P43212", "I422", "I4122", "P4mm", "P4bm", "P42cm", "P42nm",
    "P4cc", "P4nc", "P42mc", "P42bc", "I4mm", "I4cm", "I41md", "I41cd", "P-42m", "P-42c", "P-421m",
    "P-421c", "P-4m2", "P-4c2", "P-4b2", "P-4n2", "I-4m2", "I-4c2", "I-42m", "I-42d", "P4/mmm",
    "P4/mcc", "P4/nbm:2;P4/nbm:1", "P4/nnc:2;P4/nnc:1", "P4/mbm", "P4/mnc", "P4/nmm:2;P4/nmm:1",
    "P4/ncc:2;P4/ncc:1", "P42/mmc", "P42/mcm", "P42/nbc:2;P42/nbc:1", "P42/nnm:2;P42/nnm:1",
    "P42/mbc", "P42/mnm", "P42/nmc:2;P42/nmc:1", "P42/ncm:2;P42/ncm:1", "I4/mmm", "I4/mcm",
    "I41/amd:2;I41/amd:1", "I41/acd:2;I41/acd:1", "P3", "P31", "P32", "R3:H,H3;R3:R;R3", "P-3",
    "R-3:H;R-3:R;R-3", "P312", "P321", "P3112", "P3121", "P3212", "P3221", "R32:H,H32;R32:R;R32",
    "P3m1", "P31m", "P3c1", "P31c", "R3m:H;R3m:R", "R3c:H;R3c:R", "P-31m", "P-31c", "P-3m1",
    "P-3c1", "R-3m:H;R-3m:R", "R-3c:H;R-3c:R", "P6", "P61", "P65", "P62", "P64", "P63", "P-6",
    "P6/m", "P63/m", "P622", "P6122", "P6522", "P6222", "P6422", "P6322", "P6mm", "P6cc", "P63cm",
    "P63mc", "P-6m2", "P-6c2", "P-62m", "P-62c", "P6/mmm", "P6/mcc", "P63/mcm", "P63/mmc", "P23",
    "F23", "I23", "P213", "I213", "Pm-3", "Pn-3:2;Pn-3:1", "Fm-3", "Fd-3:2;Fd-3:1", "Im-3", "Pa-3",
    "Ia-3", "P432", "P4232", "F432", "F4132", "I432", "P4332", "P4132", "I4132", "P-43m", "F-43m",
    "I-43m", "P-43n", "F-43c", "I-43d", "Pm-3m", "Pn-3n:2;Pn-3n:1", "Pm-3n", "Pn-3m:2;Pn-3m:1",
    "Fm-3m", "Fm-3c", "Fd-3m:2;Fd-3m:1", "Fd-3c:2;Fd-3c:1", "Im-3m", "Ia-3d", "P112", "P211",
    "P1121", "P2111", "A121,A2", "I121,I2", "A112", "B112,B2", "I112", "B211", "C211", "I211",
    "P11m", "Pm11", "P1n1", "P1a1", "P11a", "P11n", "P11b", "Pb11", "Pn11", "Pc11", "A1m1", "I1m1",
    "A11m", "B11m", "I11m", "Bm11", "Cm11", "Im11", "A1n1", "I1a1", "A1a1", "C1n1", "I1c1", "A11a",
    "B11n", "I11b", "B11b", "A11n", "I11a", "Bb11", "Cn11", "Ic11", "Cc11", "Bn11", "Ib11",
    "P112/m", "P2/m11", "P1121/m", "P21/m11", "A12/m1", "I12/m1", "A112/m", "B112/m", "I112/m",
    "B2/m11", "C2/m11", "I2/m11", "P12/n1", "P12/a1", "P112/a", "P112/n", "P112/b", "P2/b11",
    "P2/n11", "P2/c11", "P121/n1", "P121/a1", "P1121/a", "P1121/n", "P1121/b", "P21/b11",
    "P21/n11", "P21/c11", "A12/n1", "I12/a1", "A12/a1", "C12/n1", "I12/c1", "A112/a", "B112/n",
    "I112/b", "B112/b", "A112/n", "I112/a", "B2/b11", "C2/n11", "I2/c11", "C2/c11", "B2/n11",
    "I2/b11", "P2122", "P2212", "P22121", "P21221", "A2122", "B2212", "A222", "B222", "P2mm",
    "Pm2m", "Pcm21", "P21ma", "P21am", "Pb21m", "Pm21b", "P2aa", "Pb2b", "Pbm2", "P2mb", "P2cm",
    "Pc2m", "Pm2a", "Pbc21", "P21ab", "P21ca", "Pc21b", "Pb21a", "Pcn2", "P2na", "P2an", "Pb2n",
    "Pn2b", "Pnm21", "P21mn", "P21nm", "Pn21m", "Pm21n", "P2cb", "Pc2a", "Pbn21", "P21nb", "P21cn",
    "Pc21n", "Pn21a", "P2nn", "Pn2n", "A2mm", "Bm2m", "Ccm21", "A21ma", "A21am", "Bb21m", "Bm21b",
    "A2aa", "Bb2b", "Bmm2", "B2mm", "C2mm", "Cm2m", "Am2m", "Bma2", "B2cm", "C2mb", "Cm2a", "Ac2m",
    "Bbm2", "B2mb", "C2cm", "Cc2m", "Am2a", "Bba2", "B2cb", "C2cb", "Cc2a", "Ac2a", "F2mm", "Fm2m",
    "F2dd", "Fd2d", "I2mm", "Im2m", "I2cb", "Ic2a", "Ibm2", "I2mb", "I2cm", "Ic2m", "Im2a",
    "Pnnn:1", "Pmaa", "Pbmb", "Pban:1", "Pncb:1", "Pncb:2", "Pcna:1", "Pcna:2", "Pmmb", "Pbmm",
    "Pcmm", "Pmcm", "Pmam", "Pnnb", "Pbnn", "Pcnn", "Pncn", "Pnan", "Pnmb", "Pbmn", "Pcnm", "Pncm",
    "Pman", "Pccb", "Pbaa", "Pcaa", "Pbcb", "Pbab", "Pmcb", "Pcma", "Pnaa", "Pbnb", "Pcam", "Pmca",
    "Pmab", "Pbma", "Pcmb", "Pmnn", "Pnmn", "Pmmn:1", "Pnmm:1", "Pnmm:2", "Pmnm:1", "Pmnm:2",
    "Pcan", "Pnca", "Pnab", "Pbna", "Pcnb", "Pcab", "Pmnb", "Pbnm", "Pcmn", "Pmcn", "Pnam", "Ccmm",
    "Amma", "Amam", "Bbmm", "Bmmb", "Ccmb", "Abma", "Acam", "Bbcm", "Bmab", "Ammm", "Bmmm", "Amaa",
    "Bbmb", "Cmmb", "Abmm", "Acmm", "Bmcm", "Bmam", "Ccca:1", "Cccb:1", "Cccb:2", "Abaa:1",
    "Abaa:2", "Acaa:1", "Acaa:2", "Bbcb:1", "Bbcb:2", "Bbab:1", "Bbab:2", "Fddd:1", "Imcb", "Icma",
    "Icab", "Immb", "Ibmm", "Icmm", "Imcm", "Imam", "P4/n:1", "P42/n:1", "I41/a:1", "P4/nbm:1",
    "P4/nnc:1", "P4/nmm:1", "P4/ncc:1", "P42/nbc:1", "P42/nnm:1", "P42/nmc:1", "P42/ncm:1",
    "I41/amd:1", "I41/acd:1", "R3:R,R3", "R-3:R,R-3", "R32:R,R32", "R3m:R", "R3c:R", "R-3m:R",
    "R-3c:R", "Pn-3:1", "Fd-3:1", "Pn-3n:1", "Pn-3m:1", "Fd-3m:1", "Fd-3c:1", "A1", "C1211",
    "I1211,I21", "P21212A", "",
};

// The cast to unsigned char matters where char is signed: tolower is undefined for negative values
// other than EOF, which a name with non-ASCII bytes would produce.
char lower(char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); }

// Whether the query (blanks skipped) ends exactly where the alternative at
// p ends (",", ";" or the end); *after is where p's alternative ended.
bool matchesAlternative(const char* query, const char* p, const char** after) {
  const char* q = query;
  while (true) {
    while (*q && std::isspace(static_cast<unsigned char>(*q))) q++;
    // The end of the alternative is tested before any characters are compared, so a separator in
    // the query never matches one in the table: the query "P121,P2" finds nothing, although entry
    // 3 begins with that text.
    bool altEnd = !*p || *p == ',' || *p == ';';
    if (altEnd) {
      *after = p;
      // Blanks were skipped just above, so trailing ones do not spoil a match. A longer query
      // fails here: "P21" against "P2" still has its "1" left.
      return !*q;
    }
    // A query that runs out early lands here too, so "P2" does not match "P21". The rest of the
    // alternative is skipped before returning, because the caller continues from *after and needs
    // it on a separator or on the end of the entry.
    if (!*q || lower(*q) != lower(*p)) {
      while (*p && *p != ',' && *p != ';') p++;
      *after = p;
      return false;
    }
    q++;
    p++;
  }
}

// An empty string counts as blank, since the loop then finds nothing to reject.
bool blank(const char* s) {
  for (; *s; s++)
    if (!std::isspace(static_cast<unsigned char>(*s))) return false;
  return true;
}

// Rows of the letters A to Z: coefficients of x, y, z and the translation.
// A lower-case letter negates the coefficients and keeps the translation.
const double kLetters[26][4] = {
    {1, 0, 0, 0.5},  // A
    {0, 1, 0, 0.5},  // B
    {0, 0, 1, 0.5},  // C
    {1, 0, 0, 0.333333333333},  // D
    {0, 1, 0, 0.333333333333},  // E
    {0, 0, 1, 0.333333333333},  // F
    {1, 0, 0, 0.25},  // G
    {0, 1, 0, 0.25},  // H
    {0, 0, 1, 0.25},  // I
    {0, 0, 1, 0.166666666667},  // J
    {1, 0, 0, 0.666666666667},  // K
    {0, 1, 0, 0.666666666667},  // L
    {0, 0, 1, 0.666666666667},  // M
    {0, 0, 0, 0},  // N
    {0, 0, 0, 0},  // O
    {1, 0, 0, 0.75},  // P
    {0, 0, 0, 0},  // Q
    {0, 1, 0, 0.75},  // R
    {0, 0, 1, 0.75},  // S
    {0, 0, 1, 0.833333333333},  // T
    {1, -1, 0, 0.333333333333},  // U
    {1, -1, 0, 0.666666666667},  // V
    {1, -1, 0, 0},  // W
    {1, 0, 0, 0},  // X
    {0, 1, 0, 0},  // Y
    {0, 0, 1, 0},  // Z
};

// The operator buffer: no setting has more than 192 operators, so one
// block of 200 serves every request without allocating.
constexpr int kCapacity = 200;
// Twelve doubles per operator, three rows of four, 2400 in all. Decoding starts at the front every
// time, so a caller that needs two settings at once must copy the first before asking for the
// second.
double buffer[kCapacity * 12];

// Row of one letter into out[4]; 0 for a character that is no letter.
int letterRow(char c, double* out) {
  const bool upper = c >= 'A' && c <= 'Z';
  if (!upper && !(c >= 'a' && c <= 'z')) return 0;
  // Both cases of a letter share one table row, found by the distance from "A" or "a".
  const double* row = kLetters[upper ? c - 'A' : c - 'a'];
  // With "A" the row is 1 0 0 0.5, that is x + 1/2; with "a" it is -1 0 0 0.5, that is -x + 1/2.
  // Subtracting from 0.0 keeps the zero coefficients positive, where a plain minus sign would give
  // -0.0, which printf shows as -0.00.
  for (int k = 0; k < 3; k++) out[k] = upper ? row[k] : 0.0 - row[k];  // no negative zeros
  out[3] = row[3];
  return 1;
}

}  // namespace spacegroups

const char* spaceGroupEntry(int n) { return n >= 0 && n < 536 ? spacegroups::kSpaceGroups[n] : ""; }

int fnSymGroup(const char* name, int byGroup) {
  // The null test has to come first, because the matcher reads through the pointer. A blank name
  // could match no entry in the searched range, so it skips the scan.
  if (!name || spacegroups::blank(name)) return 0;
  int last = byGroup ? 230 : 534;
  // The scan starts at entry 0, so the name "no" returns 0, the same result as a name that is not
  // found. The lowest matching position wins.
  for (int n = 0; n <= last && spacegroups::kSpaceGroups[n][0]; n++) {
    const char* p = spacegroups::kSpaceGroups[n];
    while (true) {
      const char* after = nullptr;
      // Example: "p 21" fails on "P121" and "P2" of entry 3, then on "P1211" of entry 4, and
      // matches its synonym "P21", giving 4.
      if (spacegroups::matchesAlternative(name, p, &after)) return n;
      // A comma leads on to a synonym in both modes, a semicolon to a further setting only when
      // searching by group. So "P112" gives 3 by group, but by setting the search leaves entry 3
      // at its first semicolon and finds 231.
      if (!*after || (*after == ';' && !byGroup)) break;
      p = after + 1;
    }
  }
  return 0;
}

const char* fnnaSymGroup230(S_SY* sy) {
  // The cast turns a negative number into a very large one, so one comparison rejects both ends of
  // the range. Number 0 passes and yields the name "no".
  if (!sy || static_cast<unsigned>(sy->number) > 230) return nullptr;
  const char* entry = spacegroups::kSpaceGroups[sy->number];
  // The cut is at the semicolon only, so synonyms stay in the name: group 3 gives "P121,P2".
  size_t n = std::strcspn(entry, ";");
  // Clearing the whole field first leaves no bytes of a longer earlier name behind the new
  // terminator.
  std::memset(sy->group, 0, sizeof sy->group);
  std::snprintf(sy->group, sizeof sy->group, "%.*s", static_cast<int>(n < 15 ? n : 15), entry);
  if (sy->z == 0) sy->z = 1;
  // The group number can serve as the setting number because entries 1 to 230 stand for the first
  // setting of their group. A setting already chosen is kept.
  if (sy->setting == 0) sy->setting = sy->number;
  return entry;
}

int Nsym(int setting, const double** ops) {
  // Entries 0 and 535 are in the table but are no settings, so both are refused here.
  if (setting < 1 || setting > 534) return 0;
  const char* text = spaceGroupOperators(setting);
  const int letters = static_cast<int>(std::strlen(text));
  // The identity is not part of the text, hence the added one: 9 letters give 9 / 3 + 1 = 4
  // operators, and an empty text gives 1.
  const int count = letters / 3 + 1;
  // Asking for the count alone returns before the buffer is touched, so operators from an earlier
  // call stay valid.
  if (!ops) return count;
  if (count > spacegroups::kCapacity) return 0;  // never: the table's largest is 192
  double* b = spacegroups::buffer;
  const double identity[12] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0};
  std::memcpy(b, identity, sizeof identity);
  const bool bug = settingOn("l_bug");
  // The bound is a whole number of triples and never exceeds the text length, so the loop does not
  // read past the terminator.
  for (int i = 0; i < count * 3 - 3; i++) {
    // One letter fills one row of four doubles behind the identity's twelve: letter 0 goes to
    // offset 12, and letter 3, the first row of the next operator, to offset 24.
    double* row = b + 12 + 4 * i;
    // A character that is no letter ends the decoding with 0 and leaves *ops unset, but the rows
    // before it have already replaced the previous setting's operators.
    if (!spacegroups::letterRow(text[i], row)) return 0;
    // The printed number counts operators after the identity from 1, so the three rows of one
    // operator carry the same number.
    if (bug) wrou(" %d> %5.2f %5.2f %5.2f %5.2f\n", i / 3 + 1, row[0], row[1], row[2], row[3]);
  }
  *ops = b;
  return count;
}
