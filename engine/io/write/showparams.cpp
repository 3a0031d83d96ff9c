// Listings of the parameter tables: atom codes, the covalent, van der
// Waals and hydrogen-bond types, residue types, the restraint types, the
// comparison matrices, the MMFF type descriptions, preferences and the
// potential-of-mean-force table. Each reads the shell's tables and
// changes nothing but the paging flag and i_out.
#include "engine/forcefield/energy/libraries.h"  // ffNeedVrestraintTypes
#include "engine/io/write/showparams.h"

#include <cctype>
#include <cmath>
#include <string>

#include "base/io/kivregex.h"  // check_wildcard
#include "engine/forcefield/energy/compmatrix.h"
#include "engine/forcefield/energy/forcefield_services.h"
#include "engine/forcefield/energy/nbtypes.h"
#include "engine/forcefield/energy/restrainty.h"
#include "engine/forcefield/energy/vdw.h"
#include "engine/forcefield/energy/vrestrainty.h"
#include "engine/objects/model/objtree.h"
#include "engine/objects/model/restype.h"
#include "engine/shell/interp/cmwords.h"
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/objloops.h"  // vknolb
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/vars/exprwords.h"  // unlinkWord
#include "engine/shell/vars/vkvars.h"

const char* const mmffTypeLines_[] = {
    "CR    1 [4] alkyl carbon with four single bonds",
    "C=C   2 [3] vinylic carbon in a C=C double bond",
    "CSP2  2 [3] generic trigonal carbon",
    "C=O   3 [3] generic carbonyl carbon",
    "C=N   3 [3] imine carbon",
    "CGD   3 [3] guanidine central carbon",
    "C=OR  3 [3] carbonyl carbon of a ketone or aldehyde",
    "C=ON  3 [3] carbonyl carbon of an amide",
    "CONN  3 [3] carbonyl carbon of a urea",
    "COO   3 [3] carbonyl carbon of an acid or ester",
    "COON  3 [3] carbonyl carbon of a carbamate",
    "COOO  3 [3] carbonyl carbon of a carbonic acid or ester",
    "C=OS  3 [3] carbonyl carbon of a thioester",
    "C=S   3 [3] thione carbon",
    "C=SN  3 [3] thioamide carbon",
    "CSO2  3 [3] carbon double bonded to sulfonyl sulphur",
    "CS=O  3 [3] carbon double bonded to a sulfinyl group",
    "CSS   3 [3] thiocarboxylic acid or ester carbon",
    "C=P   3 [3] carbon double bonded to phosphorus",
    "CSP   4 [2] acetylenic carbon",
    "=C=   4 [2] allenic middle carbon",
    "HC    5 [1] hydrogen on carbon",
    "HSI   5 [1] hydrogen on silicon",
    "OR    6 [2] ether or alcohol oxygen",
    "OC=O  6 [2] single-bonded oxygen of an acid or ester",
    "OC=C  6 [2] enol or phenol oxygen",
    "OC=N  6 [2] single-bonded oxygen on an imine carbon",
    "OC=S  6 [2] single-bonded oxygen of a thioacid or thioester",
    "ONO2  6 [2] single-bonded oxygen of a nitrate",
    "ON=O  6 [2] single-bonded oxygen of a nitrite",
    "OSO3  6 [2] divalent oxygen of a sulfate group",
    "OSO2  6 [2] divalent oxygen of a sulfonate group",
    "OSO   6 [2] divalent oxygen of a sulfite or sulfinate",
    "OS=O  6 [2] divalent oxygen of a sulfoxide ester",
    "-OS   6 [2] other divalent oxygen on sulphur",
    "OPO3  6 [2] divalent oxygen of a phosphate",
    "OPO2  6 [2] divalent oxygen of a phosphonate",
    "OPO   6 [2] divalent oxygen of a phosphinate",
    "-OP   6 [2] other divalent oxygen on phosphorus",
    "-O-   6 [2] generic divalent oxygen",
    "O=C   7 [1] generic carbonyl oxygen",
    "O=CN  7 [1] carbonyl oxygen of an amide",
    "O=CR  7 [1] carbonyl oxygen of a ketone or aldehyde",
    "O=CO  7 [1] carbonyl oxygen of an acid or ester",
    "O=N   7 [1] nitroso oxygen",
    "O=S   7 [1] oxygen double bonded to sulphur",
    "O=S=  7 [1] sulfoxide oxygen",
    "NR    8 [3] amine nitrogen with single bonds only",
    "N=C   9 [2] imine nitrogen",
    "N=N   9 [2] azo nitrogen",
    "NC=O 10 [3] amide nitrogen",
    "NC=S 10 [3] thioamide nitrogen",
    "NN=C 10 [3] nitrogen next to an imine N=C",
    "NN=N 10 [3] nitrogen next to an azo N=N",
    "F    11 [1] fluorine",
    "CL   12 [1] chlorine",
    "BR   13 [1] bromine",
    "I    14 [1] iodine",
    "S    15 [2] thiol, sulfide or disulfide sulphur",
    "S=C  16 [1] thione sulphur, terminal",
    "S=O  17 [3] sulfoxide sulphur",
    ">S=N 17 [3] trivalent sulphur double bonded to nitrogen",
    "SO2  18 [4] sulfone sulphur",
    "SO2N 18 [4] sulfonamide sulphur",
    "SO3  18 [4] sulfonate sulphur",
    "SO4  18 [4] sulfate sulphur",
    "=SO2 18 [4] sulfone sulphur double bonded to carbon",
    "SNO  18 [4] sulphur of an N-sulfinyl group",
    "SI   19 [4] silicon",
    "CR4R 20 [4] carbon of a four-membered ring",
    "HOR  21 [1] hydrogen on an alcohol oxygen",
    "HO   21 [1] generic hydrogen on oxygen",
    "HOM  21 [1] hydrogen on the oxygen of a hydroxide",
    "CR3R 22 [4] carbon of a three-membered ring",
    "HNR  23 [1] hydrogen on an amine nitrogen",
    "H3N  23 [1] hydrogen on ammonia nitrogen",
    "HPYL 23 [1] hydrogen on a pyrrole-type nitrogen",
    "HNOX 23 [1] hydrogen on an N-oxide nitrogen",
    "HNM  23 [1] hydrogen on a deprotonated nitrogen",
    "HN   23 [1] generic hydrogen on nitrogen",
    "HOCO 24 [1] hydrogen on the oxygen of a carboxylic acid",
    "HOP  24 [1] hydrogen on an oxygen bound to phosphorus",
    "PO4  25 [4] phosphate phosphorus",
    "PO3  25 [4] phosphorus with three oxygens",
    "PO2  25 [4] phosphorus with two oxygens",
    "PO   25 [4] phosphorus with one oxygen",
    "PTET 25 [4] generic tetracoordinate phosphorus",
    "P    26 [3] tricoordinate phosphorus",
    "HN=N 27 [1] hydrogen on an azo nitrogen",
    "HN=C 27 [1] hydrogen on an imine nitrogen",
    "HNCO 28 [1] hydrogen on an amide nitrogen",
    "HNCS 28 [1] hydrogen on a thioamide nitrogen",
    "HNCC 28 [1] hydrogen on an enamine nitrogen",
    "HNCN 28 [1] hydrogen on the nitrogen of an N-C=N group",
    "HNNC 28 [1] hydrogen on the nitrogen of an N-N=C group",
    "HNNN 28 [1] hydrogen on the nitrogen of an N-N=N group",
    "HNSO 28 [1] hydrogen on a sulfonamide nitrogen",
    "HNPO 28 [1] hydrogen on a phosphonamide nitrogen",
    "HNC% 28 [1] hydrogen on a nitrogen next to a triple bond",
    "HSP2 28 [1] generic hydrogen on a trigonal nitrogen",
    "HOCC 29 [1] hydrogen on an enol or phenol oxygen",
    "HOCN 29 [1] hydrogen on the oxygen of an O-C=N group",
    "CE4R 30 [3] olefinic carbon of a four-membered ring",
    "HOH  31 [1] water hydrogen",
    "O2CM 32 [1] carboxylate oxygen",
    "OXN  32 [1] N-oxide oxygen",
    "O2N  32 [1] nitro group oxygen",
    "O2NO 32 [1] nitro oxygen of a nitrate",
    "O3N  32 [1] nitrate anion oxygen",
    "O-S  32 [1] single terminal oxygen on sulphur",
    "O2S  32 [1] terminal oxygen of a sulfone or sulfonamide",
    "O3S  32 [1] terminal oxygen of a sulfonate",
    "O4S  32 [1] terminal oxygen of a sulfate",
    "OSMS 32 [1] terminal oxygen of a thiosulfinate",
    "OP   32 [1] generic terminal oxygen on phosphorus",
    "O2P  32 [1] terminal oxygen of a phosphinate",
    "O3P  32 [1] terminal oxygen of a phosphonate",
    "O4P  32 [1] terminal oxygen of a phosphate",
    "O4CL 32 [1] perchlorate oxygen",
    "HOS  33 [1] hydrogen on an oxygen bound to sulphur",
    "NR+  34 [4] quaternary ammonium nitrogen {FC=+1}",
    "OM   35 [1] alkoxide oxygen anion {FC=-1}",
    "OM2  35 [1] oxide oxygen on a trigonal carbon {FC=-1}",
    "HNR+ 36 [1] hydrogen on a quaternary nitrogen",
    "HIM+ 36 [1] hydrogen on an imidazolium nitrogen",
    "HPD+ 36 [1] hydrogen on a pyridinium nitrogen",
    "HNN+ 36 [1] hydrogen on an amidinium nitrogen",
    "HNC+ 36 [1] hydrogen on an iminium nitrogen",
    "HGD+ 36 [1] hydrogen on a guanidinium nitrogen",
    "HN5+ 36 [1] hydrogen on a positive nitrogen of a five-membered ring",
    "CB   37 [3] aromatic carbon of a benzene or pyridine ring",
    "NPYD 38 [2] aromatic nitrogen of a pyridine ring",
    "NPYL 39 [3] aromatic nitrogen of a pyrrole ring",
    "NC=C 40 [3] enamine or aniline nitrogen",
    "NC=N 40 [3] nitrogen of an N-C=N group",
    "NC=P 40 [3] nitrogen of an N-C=P group",
    "NC%C 40 [3] nitrogen on an acetylenic carbon",
    "CO2M 41 [3] carboxylate carbon",
    "CS2M 41 [3] thiocarboxylate carbon",
    "NSP  42 [1] nitrogen of a triple bond",
    "NSO2 43 [3] sulfonamide nitrogen",
    "NSO3 43 [3] nitrogen of a sulfamate",
    "NPO2 43 [3] phosphonamide nitrogen",
    "NPO3 43 [3] nitrogen of a phosphoramidate",
    "NC%N 43 [3] nitrogen on a cyano carbon",
    "STHI 44 [2] aromatic sulphur of a thiophene ring",
    "NO2  45 [3] nitro group nitrogen",
    "NO3  45 [3] nitrate group nitrogen",
    "N=O  46 [2] nitroso nitrogen",
    "NAZT 47 [1] terminal nitrogen of an azide",
    "NSO  48 [2] divalent nitrogen double bonded to sulphur",
    "O+   49 [3] oxonium oxygen with three bonds {FC=+1}",
    "HO+  50 [1] hydrogen on an oxonium oxygen",
    "O=+  51 [2] oxenium oxygen with a double bond {FC=+1}",
    "HO=+ 52 [1] hydrogen on an oxenium oxygen",
    "=N=  53 [2] middle nitrogen of an azide or diazo group",
    "N+=C 54 [3] iminium nitrogen {FC=+1}",
    "N+=N 54 [3] positive azo nitrogen {FC=+1}",
    "NCN+ 55 [3] nitrogen of an amidinium group {FC=1/2}",
    "NGD+ 56 [3] nitrogen of a guanidinium group {FC=1/3}",
    "CGD+ 57 [3] central carbon of a guanidinium group",
    "CNN+ 57 [3] central carbon of an amidinium group",
    "NPD+ 58 [3] aromatic nitrogen of a pyridinium ring {FC=+1}",
    "OFUR 59 [2] aromatic oxygen of a furan ring",
    "C%   60 [1] isonitrile carbon",
    "NR%  61 [2] isonitrile nitrogen",
    "NM   62 [2] deprotonated sulfonamide nitrogen {FC=-1}",
    "C5A  63 [3] alpha carbon of a five-membered heteroaromatic ring",
    "C5B  64 [3] beta carbon of a five-membered heteroaromatic ring",
    "N5A  65 [2] alpha nitrogen of a five-membered heteroaromatic ring",
    "N5B  66 [2] beta nitrogen of a five-membered heteroaromatic ring",
    "N2OX 67 [3] nitrogen of an imine N-oxide",
    "N3OX 68 [4] nitrogen of an amine N-oxide",
    "NPOX 69 [3] nitrogen of a pyridine N-oxide",
    "OH2  70 [2] water oxygen",
    "HS   71 [1] hydrogen on sulphur",
    "HS=N 71 [1] hydrogen on sulphur of an S=N group",
    "HP   71 [1] hydrogen on phosphorus",
    "S-P  72 [1] terminal sulphur on phosphorus",
    "S2CM 72 [1] terminal sulphur of a thiocarboxylate {FC=-1/2}",
    "SM   72 [1] anionic terminal sulphur {FC=-1}",
    "SSMO 72 [1] terminal sulphur of a thiosulfinate {FC=-1/2}",
    "SO2M 73 [3] sulphur of a sulfinate anion",
    "SSOM 73 [3] tricoordinate sulphur of a thiosulfinate",
    "=S=O 74 [2] sulfinyl sulphur double bonded to carbon",
    "-P=C 75 [2] phosphorus double bonded to carbon",
    "N5M  76 [2] nitrogen of a five-membered anionic ring {FC=-1/3}",
    "CLO4 77 [4] perchlorate chlorine",
    "C5   78 [3] generic carbon of a five-membered heteroaromatic ring",
    "N5   79 [2] generic nitrogen of a five-membered heteroaromatic ring",
    "CIM+ 80 [3] carbon between the nitrogens of an imidazolium ring",
    "NIM+ 81 [3] nitrogen of an imidazolium ring {FC=1/2}",
    "N5A+ 81 [3] alpha nitrogen of a positive five-membered ring {FC=+1}",
    "N5B+ 81 [3] beta nitrogen of a positive five-membered ring {FC=+1}",
    "N5+  81 [3] nitrogen of a positive five-membered ring {FC=+1}",
    "N5AX 82 [3] alpha nitrogen N-oxide of a five-membered ring",
    "N5BX 82 [3] beta nitrogen N-oxide of a five-membered ring",
    "N5OX 82 [3] generic nitrogen N-oxide of a five-membered ring",
    "FE+2 87 [0] iron cation, two positive charges {FC=+2}",
    "FE+3 88 [0] iron cation, three positive charges {FC=+3}",
    "F-   89 [0] fluoride anion {FC=-1}",
    "CL-  90 [0] chloride anion {FC=-1}",
    "BR-  91 [0] bromide anion {FC=-1}",
    "LI+  92 [0] lithium cation {FC=+1}",
    "NA+  93 [0] sodium cation {FC=+1}",
    "K+   94 [0] potassium cation {FC=+1}",
    "ZINC 95 [0] zinc cation {FC=+2}",
    "ZN+2 95 [0] zinc cation {FC=+2}",
    "CA+2 96 [0] calcium cation {FC=+2}",
    "CU+1 97 [0] copper cation, one positive charge {FC=+1}",
    "CU+2 98 [0] copper cation, two positive charges {FC=+2}",
    "MG+2 99 [0] magnesium cation {FC=+2}",
    "UNK 100 [0] undefined",
    "Pt-2 101 [6] hexavalent platinum, VEK extended MMFF",
    "Pt-2 102 [4] tetravalent platinum, VEK extended MMFF",
};
const int nMmffTypeLines_ = static_cast<int>(sizeof mmffTypeLines_ / sizeof mmffTypeLines_[0]);

namespace showparams {

const double kDegree = 57.29577951308232;

void setIout(long long v) {
  int type = 0;
  S_VAII* out = static_cast<S_VAII*>(fnimnaValue("i_out", &type));
  if (out && type == WD_INTEGER) out->value = v;
}

void paged() { sh->pageRequest = 1; }

// The type number of a description line: the digits after the symbol.
int lineType(const char* line) {
  const char* p = line;
  while (*p && *p != ' ') p++;
  return std::atoi(p);
}

std::string lower(const char* s) {
  std::string r(s ? s : "");
  for (char& c : r) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return r;
}

// Writes a listed line; a blank line goes before each new type group.
void mmffLine(const char* line, int* lastType) {
  int t = lineType(line);
  wrou(t != *lastType ? "\n  %s\n" : "  %s\n", line);
  *lastType = t;
}

// The defined local residue types of every molecule; the count listed.
int localTypes() {
  int listed = 0;
  bool bug = settingOn("l_bug");
  for (S_OB* o = sh->firstObject; o; o = o->next)
    for (S_ML* m = o->firstMol; m; m = m->next)
      for (const S_RETY* t = m->ownTypes; t; t = t->next) {
        if (!listed++) wrou("---------- local residue types ----------\n#> name code sort   surf  comment\n");
        if (bug) wrou("%7d %7d", t->entry, t->entry + t->length);
        int c = t->classIndex >= 0 && t->classIndex <= RETY_UNKNOWN_CLASS ? t->classIndex : RETY_UNKNOWN_CLASS;
        wrou("  %-4s  %c  %-8s %4.0f  %s  a_%s.%s\n", t->name, t->code, reso_[c], t->referenceArea,
             t->description ? t->description : "", o->name, m->name);
      }
  return listed;
}

// Wraps a negative matrix value in reverse video.
void matrixCell(float v) {
  if (v < 0) wrou("\033[7m%5.2f\033[m", v);
  else wrou("%5.2f", v);
}

}  // namespace showparams

using namespace showparams;

int sh_atcd() {
  if (!sh->atomCodes || sh->natcd <= 0) return wrer("[2703] atom codes not loaded");
  paged();
  wrou("------------- atom codes -------------\n");
  wrou("#   \n#     icd   vw   hb   hd      wt      sf na\n#   \n");
  for (int i = 0; i < sh->natcd && !sh->pagerStop; i++) {
    const S_ATCD_& c = sh->atomCodes[i];
    if (!c.defined) continue;
    wrou("atcd %4d %4d %4d %4d %7.3f %7.2f %-4s\n", i, c.vdwType, c.hbondType, c.hydrationType, c.weight, c.surface,
         c.element);
  }
  wrou("end\n");
  return 1;
}

int sh_bsty() {
  if (!sh->bsty || sh->nbsty <= 0) return wrer("[2705] bond stretching types not loaded");
  paged();
  wrou("------------ bond stretching types ------------\n");
  wrou("#   \n#>     ity   eybsty    blbsty\n#   \n");
  for (int i = 0; i < sh->nbsty && !sh->pagerStop; i++)
    if (sh->bsty[i].defined) wrou("bsty %4d %9.4f %9.4f\n", i, sh->bsty[i].fc, sh->bsty[i].r0);
  wrou("end\n");
  return 1;
}

int sh_bbty() {
  if (!sh->bbty || sh->nbbty <= 0) return wrer("[2704] bond bending types not loaded");
  paged();
  wrou("------------- bond bending types -------------\n");
  wrou("#   \n#      ity   eybbty    apbbty\n#   \n");
  for (int i = 0; i < sh->nbbty && !sh->pagerStop; i++)
    if (sh->bbty[i].defined) wrou("bbty %4d %9.4f %9.4f\n", i, sh->bbty[i].fc, sh->bbty[i].th0 * kDegree);
  wrou("end\n");
  return 1;
}

int sh_toty() {
  if (!sh->toty || sh->ntoty <= 0) return wrer("[2706] torsion energy types not loaded");
  paged();
  wrou("------------ torsion energy types ------------\n");
  wrou("#   \n#>   num  energy     fold     sign phase\n#   \n");
  for (int i = 0; i < sh->ntoty && !sh->pagerStop; i++) {
    const S_TOTY& t = sh->toty[i];
    // t1 and t2 hold the phase's cosine and sine.
    if (t.defined) wrou("toty%3d %7.2f %8d %8d %.1f\n", i, t.a, t.fold, t.sign, std::atan2(t.t2, t.t1) * kDegree);
  }
  wrou("end\n");
  return 1;
}

int sh_vwty() {
  int n = sh->nvwty;
  const S_VWSQ* pairs = vwsqPairs();
  if (!sh->vwty || !pairs || n <= 0) return wrer("[2707] van der Waals types not loaded");
  paged();
  wrou("------------ van der Waals types ------------\n");
  wrou("#   \n#>   type pzat   n_el  energy   Deq     Rvw  Rvwel\n#   \n");
  for (int i = 0; i < n && !sh->pagerStop; i++) {
    const S_VWTY& t = sh->vwty[i];
    if (t.defined) wrou("vwty%3d %6.2f %6.2f %7.4f %6.2f %6.2f %6.2f\n", i, t.alpha, t.electrons, t.eps, t.deq, t.rvw, t.rel);
  }
  wrou("end\n");
  // The well depth and the radius of the minimum of a type's own pair.
  auto own = [&](int i, double* e, double* r) {
    const S_VWSQ& p = pairs[i * (n + 1)];
    *e = p.a > 0 ? p.b * p.b / (24 * p.a) : -sh->vwty[i].eps;
    double f = *e + 0.6;
    *r = 0.5 * std::pow((std::sqrt(p.b * p.b + 4 * f * p.a) - p.b) / (2 * f), 1.0 / 6.0);
  };
  if (settingOn("l_bug"))
    for (int j = 0; j < n && !sh->pagerStop; j++) {
      if (!sh->vwty[j].defined) continue;
      for (int i = 0; i <= j; i++) {
        if (!sh->vwty[i].defined) continue;
        const S_VWSQ& p = pairs[j * n + i];
        if (i < j) {
          wrou("i,j= %4d %4d  A= %-16.6lf B= %-10.2lf\n", j, i, p.a / 6, p.b / 6);
        } else {
          double e, r;
          own(j, &e, &r);
          wrou("i,j= %4d %4d  A= %-16.6lf B= %-10.2lf R= %-8.3lf ***\n", j, j, p.a / 6, p.b / 6, r);
        }
      }
    }
  for (int i = 0; i < n && !sh->pagerStop; i++) {
    if (!sh->vwty[i].defined) continue;
    const S_VWSQ& p = pairs[i * (n + 1)];
    double e, r;
    own(i, &e, &r);
    wrou("i=%4d  A= %-16.6lf B= %-10.2lf E= %-10.4lf R= %-8.3lf Ra= %-8.3lf\n", i, p.a / 6, p.b / 6, e, r,
         sh->vwty[i].rvw);
  }
  return 1;
}

int sh_hbty() {
  int n = sh->nhbty;
  if (!sh->hbsq || n <= 0) return wrer("[2709] hydrogen bonding types not loaded");
  paged();
  wrou("--------- hydrogen bonding types ---------\n");
  wrou("#   \n#>   type1 type2    B      A\n#   \n");
  for (int i = 0; i < n && !sh->pagerStop; i++)
    for (int k = 0; k <= i; k++) {
      const S_HBSQ& p = sh->hbsq[i * n + k];
      if (p.defined) wrou("hbty %3d %3d %9.1lf %9.1lf\n", i, k, p.ba * p.a, p.a);
    }
  return 1;
}

int sh_hdty() {
  wrer("[2710] sh_hdty() not active");
  return 1;
}

int sh_krcd() {
  wrer("[2711] sh_krcd() not active");
  return 1;
}

int sh_rety() {
  int local = localTypes();
  // The chain always holds the unknown type; the count says what was read.
  if (!sh->retys || sh->nretys <= 0) {
    if (local) return 1;
    return wrer("[2708] residue codes not loaded");
  }
  wrou("------------- residue types -------------\n#> name code sort   surf  comment\n");
  for (const S_RETY* t = sh->retys; t; t = t->next) {
    int c = t->classIndex >= 0 && t->classIndex <= RETY_UNKNOWN_CLASS ? t->classIndex : RETY_UNKNOWN_CLASS;
    wrou("  %-4s  %c  %-8s %4.0f  %s\n", t->name, t->code, reso_[c], t->referenceArea,
         t->description ? t->description : "");
    if (c == RETY_UNKNOWN_CLASS) break;
  }
  return 1;
}

int sh_cnty() {
  if (vknolb(0, 0)) return 0;
  wrou("#-------- distance restraint types -------\n");
  wrou("># type code   weight    lower    upper target sharpness\n");
  for (int k = 0; k < sh->ncnty && sh->cnty; k++) {
    const S_CNTY& t = sh->cnty[k];
    if (!t.defined) continue;
    bool global = t.kind == CN_GLOBAL;
    wrou("%s%4d %8.3f %8.3f %8.3f %8.3f", global ? "global " : "local  ", k, t.w, t.lo, t.up, std::sqrt(t.target2));
    if (!global) wrou(" %8.2f", t.sharp);
    wrou("\n");
  }
  for (int k = 0; k < FF_BRIDGE_TYPES && sh->sscnty; k++) {
    const S_CNTY& t = sh->sscnty[k];
    if (!t.defined) continue;
    const char* name = t.name ? t.name : sscntyna_[k];
    if (k < 4)
      wrou("%-8s    %8.3f %8.3f %8.3f %8.3f %8.2f\n", name, t.w, t.lo, t.up, std::sqrt(t.target2), t.sharp);
    else
      wrou("%-8s    %8.3f %8.3f %8.3f %8.3f\n", name, t.w, t.lo, t.up, std::sqrt(t.target2));
  }
  return 1;
}

int sh_rsty() {
  if (vknolb(0, 0)) return 0;
  ffNeedVrestraintTypes();
  static const char* const kinds[3] = {"rse", "rs ", "rsr"};
  wrou("--------- multidimensional variable restraint types -------\n");
  wrou("rs  name size flatRatio prob.  # WELL: size<0.;   BUMP: size>0.\n");
  wrou("va  mol res var center radius\n.......\n");
  for (int k = 0; k < sh->nrsty && sh->rsty; k++) {
    const S_RSTY& t = sh->rsty[k];
    if (t.kind > 2) {
      wrer("[2741] unrecognized or vrestraint #%d (legal types: rse, rs and rsr)", k);
      continue;
    }
    wrou("--------- %s ---------\n", t.vars ? t.vars[0].pattern : "");
    wrou("%s %-7s %10.3f %6.3f %6.3f\n", kinds[t.kind], t.name, t.energy, std::sqrt(t.w2), t.prob);
    for (const S_ONTY* v = t.vars; v && v->position != 0; v++) {
      double f = v->name[0] == 'b' ? 1.0 : kDegree;  // bond lengths stay in Angstrom
      wrou("va %4s %d %s %10.3f %10.3f\n", v->pattern, v->position, v->name, v->centre * f, v->width * f);
    }
  }
  return 1;
}

int sh_aacmmt() {
  if (sh->ncmmt <= 0) return wrer("[2736] residue comparison matrices not loaded");
  paged();
  for (int i = 0; i < sh->ncmmtpa && sh->cmmtpa; i++) {
    const S_CMMTPA& p = sh->cmmtpa[i];
    if (std::string(p.name) != sh->cmmtName) continue;
    const double* s = p.stat;
    wrou("#MATGAP %s %.2f %.2f  %.2f %.4f %.2f %.4f  %.2f %.4f %.2f %.4f  %.3f %.4f %.3f %.4f\n", p.name, p.open,
         p.extend, s[0], s[1], s[2], s[3], s[4], s[5], s[6], s[7], s[8], s[9], s[10], s[11]);
  }
  wrou("\n# penalties (negative substitution scores) are \033[7mhighlighted\033[m\n\n");
  for (int k = 0; k < sh->ncmmt && !sh->pagerStop; k++) {
    const S_CMMT* m = sh->cmmt[k];
    if (!m) continue;
    for (int l = 0; l < 26; l++)
      if (sh->aaLetters[l]) wrou("  %c  ", 'A' + l);
    wrou("..\n");
    for (int l = 0; l < 26; l++) {
      if (!sh->aaLetters[l]) continue;
      for (int c = 0; c < l; c++)
        if (sh->aaLetters[c]) wrou("     ");
      for (int c = l; c < 26; c++)
        if (sh->aaLetters[c]) matrixCell(m->m[l][c]);
      wrou("  %c\n", 'A' + l);
    }
  }
  return 1;
}

int sh_atcdMMFF() {
  paged();
  wrou("----------- MMFF atom codes ----------\n");
  wrou(" Symb.Typ.[V] Description  {formal charge} \n");
  int last = -1;
  for (S_CMWD* w = sh->command ? sh->command->next : nullptr; w && !sh->pagerStop;) {
    S_CMWD* next = w->type == WD_OPTION && w->next ? w->next->next : w->next;
    if ((w->type | 1) == WD_INTEGER) {
      long long n = w->type == WD_INTEGER && w->value ? static_cast<const S_VAII*>(w->value)->value : w->code;
      unlinkWord(w);
      if (n >= 200) return wrer("[2702] there are only %d MMFF atom codes", 199);
      for (int i = 0; i < nMmffTypeLines_; i++)
        if (lineType(mmffTypeLines_[i]) == n) mmffLine(mmffTypeLines_[i], &last);
    } else if ((w->type | 1) == WD_STRING || w->type == WD_UNKNOWN) {
      const char* text = w->type == WD_UNKNOWN ? static_cast<const char*>(w->value)
                                               : (w->value ? static_cast<const S_VAST*>(w->value)->vu : nullptr);
      std::string pattern = "*" + lower(text) + "*";
      unlinkWord(w);
      for (int i = 0; i < nMmffTypeLines_; i++)
        if (check_wildcard(lower(mmffTypeLines_[i]).c_str(), pattern.c_str())) mmffLine(mmffTypeLines_[i], &last);
    }
    w = next;
  }
  return 1;
}

int shPref(const S_VAPREF* p) {
  if (!p) return 1;
  auto item = [p](int i) { return i >= 0 && i < p->nItems && i < PREF_MAX_ITEMS && p->items[i] ? p->items[i] : ""; };
  wrou("  %-16s = \"%s\"\n", p->name, item(p->current));
  for (int i = 0; i < p->nItems && i < PREF_MAX_ITEMS; i++)
    wrou("       %2d = \"%s\"%s", i + 1, item(i), i == p->current ? " <-- current choice\n" : "\n");
  return 1;
}

int shPmf(unsigned long long flags) {
  setIout(0);
  int t = sh->npmfty;
  if (!sh->pmf || t <= 0) return 1;
  if (!(flags & 0x40000)) {
    int points = sh->npmfpt + 1;
    wrou("npt=%d nty=%d (i_out), midi=%.1f mxdi=%.1f\n", points, t, sh->pmfd0, sh->pmfd0 + sh->npmfpt * sh->pmfdd);
    for (int i = 0; i < t * t && !sh->pagerStop; i++) {
      wrou("%d i=%d j=%d | ", i, i % t, i / t);
      const float* row = sh->pmf[i];
      for (int k = 0; row && k < points; k++) wrou("%.1f ", row[k]);
      wrou("\n");
    }
  }
  setIout(t);
  return 1;
}
