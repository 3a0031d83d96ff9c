// The naming vocabulary: the group and retained-name tables, the element
// and stem tables, the per-molecule globals, and the helpers that compose
// stems, order branch names and name carbonic dihalides.
#include "chem/depict/namingtables.h"

#include <cstring>

#include "base/values/kivsort.h"
#include "chem/depict/namerecognisers.h"
#include "chem/model/chemrecords.h"

namespace {

// The group rows outside kinds 1 and 2 hold recognisers without a role;
// this lets every row be called the same way.
template <bool (*F)(S_KIV_AT*)>
bool anyRole(S_KIV_AT* a, int) {
  // F is a template argument, not a stored pointer, so each recogniser gets its own plain function
  // with the two-argument signature the table column holds. The role is dropped here, so the
  // answer for these rows cannot depend on it.
  return F(a);
}

}  // namespace

// Rows in order of seniority: a scan from the top meets the more senior
// group first. The end rows have kind 0.
S_UPAC_GROUP groups[] = {
    {"[O;H]C(=O).O=C([O;H])", "C([O;H])=O", 1, 1, "carboxy", "oic acid", "carboxylic acid", "benzoic acid", isCarboxy, 1, 0, {}, {}},
    {"[O;H]C(=S).S=C([O;H])", "C([O;H])=S", 1, 2, "thiocarboxy", "thioic O-acid", "carbothioic O-acid", "benzothioic O-acid", isThioCarboxyO, 1, 0, {}, {}},
    {"[S;H]C(=O).O=C([S;H])", "C([S;H])=O", 1, 3, "thiocarboxy", "thioic S-acid", "carbothioic S-acid", "benzothioic S-acid", isThioCarboxyS, 1, 0, {}, {}},
    {"[S;H]C(=S).S=C([S;H])", "C([S;H])=S", 1, 4, "dithiocarboxy", "dithioic acid", "carbodithioic acid", "benzodithioic acid", isDiThioCarboxy, 1, 0, {}, {}},
    {"[S;D3]([O;H])(=O)", "", 3, 5, "sulfino", "sulfinic acid", "", "", anyRole<isSulfino>, 1, 0, {}, {}},
    {"[S;D3]([O;H])(=S)", "", 3, 6, "sulfinothio", "sulfinothioic O-acid", "", "", anyRole<isSulfinoThioO>, 1, 0, {}, {}},
    {"[S;D3]([S;H])(=O)", "", 3, 7, "sulfinothio", "sulfinothioic S-acid", "", "", anyRole<isSulfinoThioS>, 1, 0, {}, {}},
    {"[S;D3]([S;H])(=S)", "", 3, 8, "sulfinodithio", "sulfinodithioic acid", "", "", anyRole<isSulfinoDiThio>, 1, 0, {}, {}},
    {"O(C=O)[C,c].O=CO[C,c]", "C(O[C,c])=O", 2, 9, "oxycarbonyl", "oate", "carboxylate", "benzoate", isOxyCarbonyl, 1, 0, {}, {}},
    {"FC(=O).O=C(F)", "C(F)=O", 1, 10, "fluorocarbonyl", "oyl fluoride", "carbonyl fluoride", "benzoyl fluoride", isFluoroCarbonyl, 1, 0, {}, {}},
    {"FC(=S).S=C(F)", "C(F)=S", 1, 11, "fluorocarbonothioyl", "thioyl fluoride", "carbothioyl fluoride", "benzothioyl fluoride", isFluoroCarbonoThioyl, 1, 0, {}, {}},
    {"ClC(=O).O=C(Cl)", "C(Cl)=O", 1, 12, "chlorocarbonyl", "oyl chloride", "carbonyl chloride", "benzoyl chloride", isChloroCarbonyl, 1, 0, {}, {}},
    {"ClC(=S).S=C(Cl)", "C(Cl)=S", 1, 13, "chlorocarbonothioyl", "thioyl chloride", "carbothioyl chloride", "benzothioyl chloride", isChloroCarbonoThioyl, 1, 0, {}, {}},
    {"BrC(=O).O=C(Br)", "C(Br)=O", 1, 14, "bromocarbonyl", "oyl bromide", "carbonyl bromide", "benzoyl bromide", isBromoCarbonyl, 1, 0, {}, {}},
    {"BrC(=S).S=C(Br)", "C(Br)=S", 1, 15, "bromocarbonothioyl", "thioyl bromide", "carbothioyl bromide", "benzothioyl bromide", isBromoCarbonoThioyl, 1, 0, {}, {}},
    {"IC(=O).O=C(I)", "C(I)=O", 1, 16, "iodocarbonyl", "oyl iodide", "carbonyl iodide", "benzoyl iodide", isIodoCarbonyl, 1, 0, {}, {}},
    {"IC(=S).S=C(I)", "C(I)=S", 1, 17, "iodocarbonothioyl", "thioyl iodide", "carbothioyl iodide", "benzothioyl iodide", isIodoCarbonoThioyl, 1, 0, {}, {}},
    {"S(=O)(=O)[O;H]", "", 3, 18, "sulfo", "sulfonic acid", "", "", anyRole<isSulfo>, 1, 0, {}, {}},
    {"S(=O)(=O)[S;H]", "", 3, 19, "sulfothio", "sulfonothioic acid", "", "", anyRole<isSulfoThio>, 1, 0, {}, {}},
    {"P([O;H])([O;H])=O", "", 3, 20, "phosphono", "phosphonic acid", "", "phenylphosphonic acid", anyRole<isPhosphono>, 1, 0, {}, {}},
    {"O([C,c])N(=O)O", "", 3, 21, "nitrooxy", "nitrate", "", "phenyl nitrate", anyRole<isNitrooxy>, 1, 0, {}, {}},
    {"[O;H0]([C,c])N=O", "", 3, 22, "nitrosooxy", "nitrite", "", "phenyl nitrite", anyRole<isNitrosooxy>, 1, 0, {}, {}},
    {"S(=O)(=O)F", "", 3, 23, "fluorosulfonyl", "sulfonyl fluoride", "", "", anyRole<isFluoroSulfonyl>, 1, 0, {}, {}},
    {"[S;D3](F)(=O)[C,c]", "", 3, 24, "fluorosulfinyl", "sulfinic fluoride", "", "", anyRole<isFluoroSulfinyl>, 1, 0, {}, {}},
    {"[S;D3](F)(=S)[C,c]", "", 3, 25, "fluorosulfinothioyl", "sulfinothioic fluoride", "", "", anyRole<isFluoroSulfinoThioyl>, 1, 0, {}, {}},
    {"S(=O)(=O)Cl", "", 3, 26, "chlorosulfonyl", "sulfonyl chloride", "", "", anyRole<isChloroSulfonyl>, 1, 0, {}, {}},
    {"[S;D3](Cl)(=O)[C,c]", "", 3, 27, "chlorosulfinyl", "sulfinic chloride", "", "", anyRole<isChloroSulfinyl>, 1, 0, {}, {}},
    {"[S;D3](Cl)(=S)[C,c]", "", 3, 28, "chlorosulfinothioyl", "sulfinothioic chloride", "", "", anyRole<isChloroSulfinoThioyl>, 1, 0, {}, {}},
    {"S(=O)(=O)Br", "", 3, 29, "bromosulfonyl", "sulfonyl bromide", "", "", anyRole<isBromoSulfonyl>, 1, 0, {}, {}},
    {"[S;D3](Br)(=O)[C,c]", "", 3, 30, "bromosulfinyl", "sulfinic bromide", "", "", anyRole<isBromoSulfinyl>, 1, 0, {}, {}},
    {"[S;D3](Br)(=S)[C,c]", "", 3, 31, "bromosulfinothioyl", "sulfinothioic bromide", "", "", anyRole<isBromoSulfinoThioyl>, 1, 0, {}, {}},
    {"S(=O)(=O)I", "", 3, 32, "iodosulfonyl", "sulfonyl iodide", "", "", anyRole<isIodoSulfonyl>, 1, 0, {}, {}},
    {"[S;D3](I)(=O)[C,c]", "", 3, 33, "iodosulfinyl", "sulfinic iodide", "", "", anyRole<isIodoSulfinyl>, 1, 0, {}, {}},
    {"[S;D3](I)(=S)[C,c]", "", 3, 34, "iodosulfinothioyl", "sulfinothioic iodide", "", "", anyRole<isIodoSulfinoThioyl>, 1, 0, {}, {}},
    {"[N;H2]C(=O).O=C([N;H2])", "C([N;H2])=O", 1, 35, "carbamoyl", "amide", "carboxamide", "benzamide", isCarbamoyl, 1, 0, {}, {}},
    {"[N;H2]C(=S).S=C([N;H2])", "C([N;H2])=S", 1, 36, "carbamothioyl", "thioamide", "carbothioamide", "benzothioamide", isCarbamoThioyl, 1, 0, {}, {}},
    {"[N;H2]C(=[N;H]).[N;H]=C([N;H2])", "C([N;H2])=[N;H]", 1, 37, "carbamimidoyl", "imidamide", "carboximidamide", "benzimidamide", isCarbamimidoyl, 1, 0, {}, {}},
    {"S(=O)(=O)[N;H2]", "", 3, 38, "sulfamoyl", "sulfonamide", "", "", anyRole<isSulfamoyl>, 1, 0, {}, {}},
    {"[S;D3]([N;H2])(=O)", "", 3, 39, "sulfinamoyl", "sulfinamide", "", "", anyRole<isSulfinamoyl>, 1, 0, {}, {}},
    {"[S;D3]([N;H2])(=S)", "", 3, 40, "sulfinamothioyl", "sulfinothioamide", "", "", anyRole<isSulfinamothioyl>, 1, 0, {}, {}},
    {"N#[C;H0]", "[C;H0]#N", 1, 41, "cyano", "nitrile", "carbonitrile", "benzonitrile", isCyano, 1, 0, {}, {}},
    {"O=[C;H]", "[C;H]=O", 1, 42, "formyl", "al", "carbaldehyde", "benzaldehyde", isFormyl, 1, 0, {}, {}},
    {"S=[C;H]", "[C;H]=S", 1, 43, "thioformyl", "thial", "thialdehyde", "benzothialdehyde", isThioFormyl, 1, 0, {}, {}},
    {"[O;D1]=[C,*&R1]", "", 3, 44, "oxo", "one", "", "", anyRole<isOxo>, 1, 0, {}, {}},
    {"[S;D1]=[C,*&R1]", "", 3, 45, "thioxo", "thione", "", "", anyRole<isThiOxo>, 1, 0, {}, {}},
    {"[O;D1][C,c,*&R1]", "", 3, 46, "hydroxy", "ol", "", "phenol", anyRole<isHydroxy>, 1, 0, {}, {}},
    {"[S;D1][C,c,*&R1]", "", 3, 47, "mercapto", "thiol", "", "benzenethiol", anyRole<isMercapto>, 1, 0, {}, {}},
    {"[N;H2][C,c,*&R1].[N;H1]([C,c,*&R1])[C,c,*&R1].[N;H0]([C,c,*&R1])([C,c,*&R1])[C,c,*&R1]", "", 6, 48, "amino", "amine", "", "aniline", anyRole<isAmino>, 1, 0, {}, {}},
    {"[N;H1]=[C,c]", "", 3, 49, "imino", "imine", "", "", anyRole<isImino>, 1, 0, {}, {}},
    {"[N;H1][N;H2]", "", 3, 50, "hydrazinyl", "hydrazine", "", "phenylhydrazine", anyRole<isHydrazinyl>, 1, 0, {}, {}},
    {"[P;H2][C,c,*&R1]", "", 3, 51, "phosphino", "phosphine", "", "phenylphosphine", anyRole<isPhosphino>, 1, 0, {}, {}},
    {"[F;D1][C,c]", "", 100, 0, "fluoro", "", "", "", anyRole<isFluoro>, 1, 0, {}, {}},
    {"[Cl;D1][C,c]", "", 100, 0, "chloro", "", "", "", anyRole<isChloro>, 1, 0, {}, {}},
    {"[Br;D1][C,c]", "", 100, 0, "bromo", "", "", "", anyRole<isBromo>, 1, 0, {}, {}},
    {"[I;D1][C,c]", "", 100, 0, "iodo", "", "", "", anyRole<isIodo>, 1, 0, {}, {}},
    {"N(=O)([C,c])O", "", 100, 0, "nitro", "", "", "", anyRole<isNitro>, 1, 0, {}, {}},
    {"S(C#N)[C,c]", "", 100, 0, "thiocyanato", "", "", "", anyRole<isThiocyanato>, 1, 0, {}, {}},
    {"N(=C=S)[C,c]", "", 100, 0, "isothiocyanato", "", "", "", anyRole<isIsothiocyanato>, 1, 0, {}, {}},
    {"N(=O)[C,c]", "", 100, 0, "nitroso", "", "", "", anyRole<isNitroso>, 1, 0, {}, {}},
    {"O(O)[C,c]", "", 100, 0, "hydroperoxy", "", "", "", anyRole<isHydroperoxy>, 1, 0, {}, {}},
    {"[N;H0]([C,c])=[N+]=[N-].[N;H0]([C,c])=N#N", "", 100, 0, "azido", "", "", "", anyRole<isAzido>, 1, 0, {}, {}},
    {"[S+;D3]([C,c])(=O)=O", "", 100, 0, "hydrosulfonyl", "", "", "", anyRole<isHydrosulfonyl>, 1, 0, {}, {}},
    {"[N+]([C,c])[C-]", "", 100, 0, "isocyano", "", "", "", anyRole<isIsocyano>, 1, 0, {}, {}},
    {"O([C,c])C#N", "", 100, 0, "cyanato", "", "", "", anyRole<isCyanato>, 1, 0, {}, {}},
    {"N([C,c])=C=O", "", 100, 0, "isocyanato", "", "", "", anyRole<isIsocyanato>, 1, 0, {}, {}},
    {"[Cl;D4](=O)(=O)(=O)[C,c]", "", 100, 0, "perchloryl", "", "", "", anyRole<isPerchloryl>, 1, 0, {}, {}},
    {"[Cl;D3](=O)(=O)[C,c]", "", 100, 0, "chloryl", "", "", "", anyRole<isChloryl>, 1, 0, {}, {}},
    {"[Cl;D2](=O)[C,c]", "", 100, 0, "chlorosyl", "", "", "", anyRole<isChlorosyl>, 1, 0, {}, {}},
    {"[I;D3](=O)(=O)[C,c]", "", 100, 0, "iodyl", "", "", "", anyRole<isIodyl>, 1, 0, {}, {}},
    {"[I;D2](=O)[C,c]", "", 100, 0, "iodosyl", "", "", "", anyRole<isIodosyl>, 1, 0, {}, {}},
    {"[N+;D2](=[N-;D1])=[C,c]", "", 100, 0, "diazo", "", "", "", anyRole<isDiazo>, 1, 0, {}, {}},
    {"[C;D3]([C;H3])([C;H3])~*", "", 101, 0, "isopropyl", "", "", "", nullptr, 1, 0, {}, {}},
    {"[C;H0]([C;H3])(=[C;H2])*", "", 100, 0, "isopropenyl", "", "", "", nullptr, 1, 0, {}, {}},
    {"[C;H2](*)[C;H]([C;H3])[C;H3]", "", 100, 0, "isobutyl", "", "", "", nullptr, 1, 0, {}, {}},
    {"[C;H](*)([C;H3])[C;H2][C;H3]", "", 100, 0, "sec-butyl", "", "", "", nullptr, 1, 0, {}, {}},
    {"[C,H0]([C;H3])([C;H3])([C;H3])*", "", 100, 0, "tert-butyl", "", "", "", nullptr, 1, 0, {}, {}},
    {"[C;H2](*)[C;H2][C;H]([C;H3])[C;H3]", "", 100, 0, "isopentyl", "", "", "", nullptr, 1, 0, {}, {}},
    {"[C;H0](*)([C;H3])([C;H3])[C;H2][C;H3]", "", 100, 0, "tert-pentyl", "", "", "", nullptr, 1, 0, {}, {}},
    {"[C;H2](*)[C;H0]([C;H3])([C;H3])[C;H3]", "", 100, 0, "neopentyl", "", "", "", nullptr, 1, 0, {}, {}},
    {"[C,c;D3]1=[C,c;D3]([C;H3])[C,c;D2]=[C,c;D2][C,c;D2]=[C,c;D2]1", "", 100, 0, "o-tolyl", "", "", "", nullptr, 1, 0, {}, {}},
    {"[C,c;D3]1=[C,c;D2][C,c;D3]([C;H3])=[C,c;D2][C,c;D2]=[C,c;D2]1", "", 100, 0, "m-tolyl", "", "", "", nullptr, 1, 0, {}, {}},
    {"[C,c;D3]1=[C,c;D2][C,c;D2]=[C,c;D3]([C;H3])[C,c;D2]=[C,c;D2]1", "", 100, 0, "p-tolyl", "", "", "", nullptr, 1, 0, {}, {}},
    {"[C,c;D3]1=[C,c;D3]([C;H3])[C,c;D2]=[C,c;D3]([C;H3])[C,c;D2]=[C,c;D3]([C;H3])1", "", 100, 0, "mesityl", "", "", "", nullptr, 1, 0, {}, {}},
    {"[C;D2](*)=[C;D2][C,c]1=[C,c][C,c]=[C,c][C,c]=[C,c]1", "", 103, 0, "styryl", "", "", "", nullptr, 1, 0, {}, {}},
    {"[C;D2](*)[C;D2][C,c]1=[C,c][C,c]=[C,c][C,c]=[C,c]1", "", 103, 0, "phenethyl", "", "", "", nullptr, 1, 0, {}, {}},
    {"[C;D2](*)[C;D2]=[C;D2][C,c]1=[C,c][C,c]=[C,c][C,c]=[C,c]1", "", 103, 0, "cinnamyl", "", "", "", nullptr, 1, 0, {}, {}},
    {"[C;H](*)([C,c;D3](=[C,c;D2][C,c;D2]=[C,c;D2][C,c;D2]1)[C,c;D2]=1)[C,c;D3]1=[C,c;D2][C,c;D2]=[C,c;D2][C,c;D2]=[C,c;D2]1", "", 100, 0, "benzhydryl", "", "", "", nullptr, 1, 0, {}, {}},
    {"[C;H0](*)([C,c;D3](=[C,c;D2][C,c;D2]=[C,c;D2][C,c;D2]1)[C,c;D2]=1)([C,c;D3](=[C,c;D2][C,c;D2]=[C,c;D2][C,c;D2]1)[C,c;D2]=1)[C,c;D3]1=[C,c;D2][C,c;D2]=[C,c;D2][C,c;D2]=[C,c;D2]1", "", 100, 0, "trityl", "", "", "", nullptr, 1, 0, {}, {}},
    {"[C;D2]([C,c](=[C,c][C,c]=[C,c][C,c]1)[C,c]=1)~*", "", 103, 0, "benzyl", "", "", "", nullptr, 1, 0, {}, {}},
    {"[S;D4](=[O;D1])(=[O;D1])([C,c;D3]1=[C,c;D2][C,c;D2]=[C,c;D3]([C;H3])[C,c;D2]=[C,c;D2]1)*", "", 100, 0, "tosyl", "", "", "", nullptr, 1, 0, {}, {}},
    {"[O;D2](*)*", "", 7, 0, "ether", "oxy", "", "", anyRole<isEther>, 1, 0, {}, {}},
    {"S(=[O;D1])(=[O;D1])(*)*", "", 9, 0, "sulfonyl", "sulfonyl", "", "", anyRole<isSulfonyl>, 1, 0, {}, {}},
    {"S(=[O;D1])(*)*", "", 10, 0, "sulfinyl", "sulfinyl", "", "", anyRole<isSulfinyl>, 1, 0, {}, {}},
    {"S(~*)~*", "", 8, 0, "sulfanyl", "sulfanyl", "", "", anyRole<isSulfanyl>, 1, 0, {}, {}},
    {"", "", 0, 0, "", "", "", "", nullptr, 1, 0, {}, {}},
};

// A row is matched either by a pattern or by a recogniser function: where the recogniser is
// nullptr, every row but the last carries pattern text. The isCarbonicHalogene row cannot hold one
// fixed name, because the two halogens vary; getCarbonicHalogeneName composes names of that shape.
// The row whose second column is 0 closes the table and has to stay last.
S_UPAC_RETAIN retains[] = {
    {"", 2, "isobutane", isIsobutane, 1, {}},
    {"", 2, "isopentane", isIsopentane, 1, {}},
    {"", 2, "neopentane", isNeopentane, 1, {}},
    {"", 2, "isoprene", isIsoprene, 1, {}},
    {"[C,c;D2]1=[C,c;D3]([C;H3])[C,c;D2]=[C,c;D2][C,c;D2]=[C,c;D2]1", 2, "toluene", nullptr, 1, {}},
    {"[C,c;D2]1=[C,c;D3]([C;H]=[C;H2])[C,c;D2]=[C,c;D2][C,c;D2]=[C,c;D2]1", 2, "styrene", nullptr, 1, {}},
    {"[C,c;D2]1=[C,c;D3]([C;H]([C;H3])[C;H3])[C,c;D2]=[C,c;D2][C,c;D2]=[C,c;D2]1", 2, "cumene", nullptr, 1, {}},
    {"[C,c;D2]1=[C,c;D3]([C;H3])[C,c;D3]([C;H3])=[C,c;D2][C,c;D2]=[C,c;D2]1", 2, "o-xylene", nullptr, 1, {}},
    {"[C,c;D2]1=[C,c;D3]([C;H3])[C,c;D2]=[C,c;D3]([C;H3])[C,c;D2]=[C,c;D2]1", 2, "m-xylene", nullptr, 1, {}},
    {"[C,c;D2]1=[C,c;D3]([C;H3])[C,c;D2]=[C,c;D2][C,c;D3]([C;H3])=[C,c;D2]1", 2, "p-xylene", nullptr, 1, {}},
    {"[C,c;D2]1=[C,c;D3]([C;H3])[C,c;D3]([C;H]([C;H3])[C;H3])=[C,c;D2][C,c;D2]=[C,c;D2]1", 2, "o-cymene", nullptr, 1, {}},
    {"[C,c;D2]1=[C,c;D3]([C;H3])[C,c;D2]=[C,c;D3]([C;H]([C;H3])[C;H3])[C,c;D2]=[C,c;D2]1", 2, "m-cymene", nullptr, 1, {}},
    {"[C,c;D2]1=[C,c;D3]([C;H3])[C,c;D2]=[C,c;D2][C,c;D3]([C;H]([C;H3])[C;H3])=[C,c;D2]1", 2, "p-cymene", nullptr, 1, {}},
    {"[C,c;D2]1=[C,c;D3]([C;H3])[C,c;D2]=[C,c;D3]([C;H3])[C,c;D2]=[C,c;D3]([C;H3])1", 2, "mesitylene", nullptr, 1, {}},
    {"[C,c;D2]1=[C,c;D2][C,c;D3](=[C;H2])[C,c;D2]=[C,c;D2]1", 2, "fulvene", nullptr, 1, {}},
    {"[C,c;D2]1=[C,c;D3]([O;D2][C;H3])[C,c;D2]=[C,c;D2][C,c;D2]=[C,c;D2]1", 2, "anisole", nullptr, 1, {}},
    {"[C,c;D2]1=[C,c;D3]([O;D1])[C,c;D3]([C;H3])=[C,c;D2][C,c;D2]=[C,c;D2]1", 2, "o-cresol", nullptr, 1, {}},
    {"[C,c;D2]1=[C,c;D3]([O;D1])[C,c;D2]=[C,c;D3]([C;H3])[C,c;D2]=[C,c;D2]1", 2, "m-cresol", nullptr, 1, {}},
    {"[C,c;D2]1=[C,c;D3]([O;D1])[C,c;D2]=[C,c;D2][C,c;D3]([C;H3])=[C,c;D2]1", 2, "p-cresol", nullptr, 1, {}},
    {"[C,c;D2]1=[C,c;D3]([O;D1])[C,c;D3]([O;D1])=[C,c;D2][C,c;D2]=[C,c;D2]1", 2, "pyrocatechol", nullptr, 1, {}},
    {"[C,c;D2]1=[C,c;D3]([O;D1])[C,c;D2]=[C,c;D3]([O;D1])[C,c;D2]=[C,c;D2]1", 2, "resorcinol", nullptr, 1, {}},
    {"[C,c;D2]1=[C,c;D3]([O;D1])[C,c;D2]=[C,c;D2][C,c;D3]([O;D1])=[C,c;D2]1", 2, "hydroquinone", nullptr, 1, {}},
    {"[C,c;D2]1=[C,c;D3]([C;H3])[C,c;D3]([O;D1])=[C,c;D2][C,c;D3]([C;H2][C;H3])=[C,c;D2]1", 2, "carvacrol", nullptr, 1, {}},
    {"[C,c;D2]1=[C,c;D3]([C;H3])[C,c;D2]=[C,c;D3]([O;D1])[C,c;D3]([C;H2][C;H3])=[C,c;D2]1", 2, "thymol", nullptr, 1, {}},
    {"[C,c;D3]1(=[O;D1])[C,c;D2]=[C,c;D2][C,c;D3](=[O;D1])[C,c;D2]=[C,c;D2]1", 2, "benzoquinone", nullptr, 1, {}},
    {"[C,c;D2]1=[C,c;D2][C,c;D3]([C;H0](=[O;D1])[C;H3])=[C,c;D2][C,c;D2]=[C,c;D2]1", 2, "acetophenone", nullptr, 1, {}},
    {"[C,c;D2]1=[C,c;D2][C,c;D3]([C;H0](=[O;D1])[C;H2][C;H3])=[C,c;D2][C,c;D2]=[C,c;D2]1", 2, "propiophenone", nullptr, 1, {}},
    {"[C;H3][C;H0](=[O;D1])[C;H0](=[O;D1])[C;H3]", 2, "biacetyl", nullptr, 1, {}},
    {"[C,c;D2]1=[C,c;D3]([N+;D3](=[O;D1])[O-;D1])[C,c;D3]([O;D1])=[C,c;D3]([N+;D3](=[O;D1])[O-;D1])[C,c;D2]=[C,c;D3]([N+;D3](=[O;D1])[O-;D1])1", 2, "picric acid", nullptr, 1, {}},
    {"[C,c;D2]1=[C,c;D2][C,c;D2]=[C,c;D2][C,c;D2]=[C,c;D3]([C;H0](=[O;D1])[C,c;D3]2=[C,c;D2][C,c;D2]=[C,c;D2][C,c;D2]=[C,c;D2]2)1", 2, "benzophenone", nullptr, 1, {}},
    {"[C,c;D2]1=[C,c;D2][C,c;D2]=[C,c;D2][C,c;D2]=[C,c;D3]([C;H0](=[O;D1])[C;H0](=[O;D1])[C,c;D3]2=[C,c;D2][C,c;D2]=[C,c;D2][C,c;D2]=[C,c;D2]2)1", 2, "benzil", nullptr, 1, {}},
    {"[C,c;D2]1=[C,c;D2][C,c;D2]=[C,c;D2][C,c;D2]=[C,c;D3]([C;H0](=[O;D1])[C;H1]=[C;H1][C,c;D3]2=[C,c;D2][C,c;D2]=[C,c;D2][C,c;D2]=[C,c;D2]2)1", 2, "chalcone", nullptr, 1, {}},
    {"[C;H0](=[O;D1])([O;D1])[C;H0](=[O;D1])[O;D1]", 2, "oxalic acid", nullptr, 1, {}},
    {"[C;H3][C;H2][C;H0](=[O;D1])[O;D1]", 2, "propionic acid", nullptr, 1, {}},
    {"[C;H1]#[C;H0][C;H0](=[O;D1])[O;D1]", 2, "propiolic acid", nullptr, 1, {}},
    {"[C;H3][C;H2][C;H2][C;H0](=[O;D1])[O;D1]", 2, "butyric acid", nullptr, 1, {}},
    {"[C;H1](=[O;D1])[O;D1]", 2, "formic acid", nullptr, 1, {}},
    {"[C;H1]([C;H3])([C;H3])[C;H0](=[O;D1])[O;D1]", 2, "isobutyric acid", nullptr, 1, {}},
    {"[C;H2]=[C;H0]([C;H3])[C;H0](=[O;D1])[O;D1]", 2, "methacrylic acid", nullptr, 1, {}},
    {"[C;H2]([C;H2][C;H2][C;H0](=[O;D1])[O;D1])[C;H0](=[O;D1])[O;D1]", 2, "glutaric acid", nullptr, 1, {}},
    {"[C;H2]([C;H2][C;H2][C;H2][C;H0](=[O;D1])[O;D1])[C;H0](=[O;D1])[O;D1]", 2, "adipic acid", nullptr, 1, {}},
    {"[C;H3][C;H2][C;H2][C;H2][C;H2][C;H2][C;H2][C;H2][C;H2][C;H2][C;H2][C;H2][C;H2][C;H2][C;H2][C;H0](=[O;D1])[O;D1]", 2, "palmitic acid", nullptr, 1, {}},
    {"[C;H3][C;H2][C;H2][C;H2][C;H2][C;H2][C;H2][C;H2][C;H2][C;H2][C;H2][C;H2][C;H2][C;H2][C;H2][C;H2][C;H2][C;H0](=[O;D1])[O;D1]", 2, "stearic acid", nullptr, 1, {}},
    {"[C;H3][C;H2][C;H2][C;H2][C;H2][C;H2][C;H2][C;H2][C;H]=[C;H][C;H2][C;H2][C;H2][C;H2][C;H2][C;H2][C;H2][C;H0](=[O;D1])[O;D1]", 2, "oleic acid", nullptr, 1, {}},
    {"[C,c;D2]1=[C,c;D3]([C;H1]=[C;H1][C;H0](=[O;D1])[O;D1])[C,c;D2]=[C,c;D2][C,c;D2]=[C,c;D2]1", 2, "cinnamic acid", nullptr, 1, {}},
    {"[C,c;D2]1=[C,c;D3]([N;D1])[C,c;D3]([C;H3])=[C,c;D2][C,c;D2]=[C,c;D2]1", 2, "o-toluidine", nullptr, 1, {}},
    {"[C,c;D2]1=[C,c;D3]([N;D1])[C,c;D2]=[C,c;D3]([C;H3])[C,c;D2]=[C,c;D2]1", 2, "m-toluidine", nullptr, 1, {}},
    {"[C,c;D2]1=[C,c;D3]([N;D1])[C,c;D2]=[C,c;D2][C,c;D3]([C;H3])=[C,c;D2]1", 2, "p-toluidine", nullptr, 1, {}},
    {"[C;H]([F;D1])([F;D1])[F;D1]", 2, "fluoroform", nullptr, 1, {}},
    {"[C;H]([Cl;D1])([Cl;D1])[Cl;D1]", 2, "chloroform", nullptr, 1, {}},
    {"[C;H]([Br;D1])([Br;D1])[Br;D1]", 2, "bromoform", nullptr, 1, {}},
    {"[C;H]([I;D1])([I;D1])[I;D1]", 2, "iodoform", nullptr, 1, {}},
    {"[C;H0]([Cl;D1])([Cl;D1])=[O;D1]", 2, "phosgene", nullptr, 1, {}},
    {"[C;H0]([Cl;D1])([Cl;D1])=[S;D1]", 2, "thiophosgene", nullptr, 1, {}},
    {"[C;H2]=[O;D1]", 2, "formaldehyde", nullptr, 1, {}},
    {"[C;H3][C;H2][C;H1]=[O;D1]", 2, "propionaldehyde", nullptr, 1, {}},
    {"[C;H3][C;H2][C;H2][C;H1]=[O;D1]", 2, "butyraldehyde", nullptr, 1, {}},
    {"[C;H3][C;H1]([C;H3])[C;H1]=[O;D1]", 2, "isobutyraldehyde", nullptr, 1, {}},
    {"[C;H3][C;H0]([C;H3])([C;H3])[C;H1]=[O;D1]", 2, "pivalaldehyde", nullptr, 1, {}},
    {"[C;H1](=[O;D1])[F;D1]", 2, "formyl fluoride", nullptr, 1, {}},
    {"[C;H3][C;H2][C;H0](=[O;D1])[F;D1]", 2, "propionyl fluoride", nullptr, 1, {}},
    {"[C;H3][C;H2][C;H2][C;H0](=[O;D1])[F;D1]", 2, "butyryl fluoride", nullptr, 1, {}},
    {"[C;H3][C;H1]([C;H3])[C;H0](=[O;D1])[F;D1]", 2, "isobutyryl fluoride", nullptr, 1, {}},
    {"[C;H3][C;H0]([C;H3])([C;H3])[C;H0](=[O;D1])[F;D1]", 2, "pivaloyl fluoride", nullptr, 1, {}},
    {"[C;H1](=[O;D1])[Cl;D1]", 2, "formyl chloride", nullptr, 1, {}},
    {"[C;H3][C;H2][C;H0](=[O;D1])[Cl;D1]", 2, "propionyl chloride", nullptr, 1, {}},
    {"[C;H3][C;H2][C;H2][C;H0](=[O;D1])[Cl;D1]", 2, "butyryl chloride", nullptr, 1, {}},
    {"[C;H3][C;H1]([C;H3])[C;H0](=[O;D1])[Cl;D1]", 2, "isobutyryl chloride", nullptr, 1, {}},
    {"[C;H3][C;H0]([C;H3])([C;H3])[C;H0](=[O;D1])[Cl;D1]", 2, "pivaloyl chloride", nullptr, 1, {}},
    {"[C;H1](=[O;D1])[Br;D1]", 2, "formyl bromide", nullptr, 1, {}},
    {"[C;H3][C;H2][C;H0](=[O;D1])[Br;D1]", 2, "propionyl bromide", nullptr, 1, {}},
    {"[C;H3][C;H2][C;H2][C;H0](=[O;D1])[Br;D1]", 2, "butyryl bromide", nullptr, 1, {}},
    {"[C;H3][C;H1]([C;H3])[C;H0](=[O;D1])[Br;D1]", 2, "isobutyryl bromide", nullptr, 1, {}},
    {"[C;H3][C;H0]([C;H3])([C;H3])[C;H0](=[O;D1])[Br;D1]", 2, "pivaloyl bromide", nullptr, 1, {}},
    {"[C;H1](=[O;D1])[I;D1]", 2, "formyl iodide", nullptr, 1, {}},
    {"[C;H3][C;H2][C;H0](=[O;D1])[I;D1]", 2, "propionyl iodide", nullptr, 1, {}},
    {"[C;H3][C;H2][C;H2][C;H0](=[O;D1])[I;D1]", 2, "butyryl iodide", nullptr, 1, {}},
    {"[C;H3][C;H1]([C;H3])[C;H0](=[O;D1])[I;D1]", 2, "isobutyryl iodide", nullptr, 1, {}},
    {"[C;H3][C;H0]([C;H3])([C;H3])[C;H0](=[O;D1])[I;D1]", 2, "pivaloyl iodide", nullptr, 1, {}},
    {"", 1001, "vinyl", isVinyl, 1, {}},
    {"", 1001, "allyl", isAllyl, 1, {}},
    {"", 100, "acetic acid", isAceticAcid, 1, {}},
    {"", 100, "malonic acid", isMalonicAcid, 1, {}},
    {"", 100, "acrylic acid", isAcrylicAcid, 1, {}},
    {"", 100, "succinic acid", isSuccinicAcid, 1, {}},
    {"", 100, "acetaldehyde", isAcetaldehyde, 1, {}},
    {"", 100, "acrylaldehyde", isAcrylaldehyde, 1, {}},
    {"", 100, "acetyl fluoride", isAcetylFluoride, 1, {}},
    {"", 100, "acetyl chloride", isAcetylChloride, 1, {}},
    {"", 100, "acetyl bromide", isAcetylBromide, 1, {}},
    {"", 100, "acetyl iodide", isAcetylIodide, 1, {}},
    {"", 100, "carbamic acid", isCarbamicAcid, 0, {}},
    {"", 10, "", isCarbonicHalogene, 1, {}},
    {"[C;H2]=[S;D1]", 3, "methanethial", nullptr, 1, {}},
    {"", 0, "", nullptr, 0, {}},
};

// Atomic numbers in the Hantzsch-Widman order of seniority, oxygen first. The place in this list
// plus one is the heteroatom index used elsewhere, so oxygen is 1 and nitrogen is 5. The closing 0
// stops the scans and is no element. Adding or moving an entry means changing
// Heterocycle_atoms_valency and Heterocycles_suffix in step.
const int Heterocycle_atoms_list[] = {8, 16, 34, 52, 7, 15, 33, 51, 83, 14, 32, 50, 82, 5, 80, 0};
// Runs parallel to Heterocycle_atoms_list: entry k is the valency of the element at entry k there.
// Nitrogen sits at place 4 in both, which gives 3.
const int Heterocycle_atoms_valency[] = {2, 2, 2, 2, 3, 3, 3, 3, 3, 4, 4, 4, 4, 3, 2, 0};
// Direct lookup from atomic number to the one-based heteroatom index, with 0 for elements that are
// not listed. It holds nothing but zeros until initialization has run, whereas heteroIndex scans
// the list and works without that call.
int Heterocycle_atoms_cklist[kHeteroIndexSize] = {};

// Entry n - 1 is the stem for n carbons, from 1 to 29. These are spelled out because many do not
// follow the rule used for longer chains; get_alkanes_prefix composes the stems from 30 on.
const char* const Alkanes_prefix[] = {
    "meth",     "eth",      "prop",     "but",      "pent",     "hex",     "hept",    "oct",
    "non",      "dec",      "undec",    "dodec",    "tridec",   "tetradec", "pentadec", "hexadec",
    "heptadec", "octadec",  "nonadec",  "icos",     "henicos",  "docos",   "tricos",  "tetracos",
    "pentacos", "hexacos",  "heptacos", "octacos",  "nonacos",  nullptr};
// Entry n - 1 multiplies by n, so a single copy gets the empty first entry.
const char* const Multi_prefix[] = {"", "di", "tri", "tetra", "penta", "hexa", nullptr};
// Indexed by a decimal digit. Entries 1 and 2 are the unit forms, as in hentriacont and
// dotriacont, while 3 to 9 serve both as units and as tens. There is no closing nullptr, so this
// table must not be handed to countNames.
const char* const Digit_prefix[] = {"",      "hen",  "do",    "tri",   "tetra",
                                    "penta", "hexa", "hepta", "octa",  "nona"};
// Indexed by the number of hundreds. The empty entry 0 lets get_alkanes_prefix append the result
// without a test. Like Digit_prefix, it has no closing nullptr.
const char* const Hundred[] = {"",       "hect",   "dict",    "trict",  "tetract",
                               "pentact", "hexact", "heptact", "octact", "nonact"};
// Hantzsch-Widman ring-size stems: entry k belongs to a ring of k + 3 atoms, from "ir" for three
// (oxirane) and "ol" for five (oxazole) to "ec" for ten.
const char* const Heterocycles_prefix[] = {"ir", "et", "ol", "in", "ep", "oc", "on", "ec", nullptr};
// Runs parallel to Heterocycle_atoms_list, one entry per element. Despite the name, these parts
// stand in front of the ring-size stem: "ox" and "ir" open oxirane. They are kept without the
// final "a" of oxa, thia or aza, which is dropped before a vowel.
const char* const Heterocycles_suffix[] = {"ox",   "thi",  "selen", "tellur", "az",
                                           "phosph", "ars", "stib",  "bism",   "sil",
                                           "germ", "stann", "plumb", "bor",    "mercur", nullptr};
// Indexed by the number of carbons, the carbonyl carbon included: 1 gives "form" as in formyl, 2
// gives "acet", 4 gives "butyr".
const char* const Oxo_cnbr_prefix[] = {"", "form", "acet", "propion", "butyr", nullptr};

// This and the next two variables are shared by the whole process, not held per call. Values set
// for one molecule stay until something overwrites them, and initialization does not reset them.
int structtype = 0;
int ig_min = 0;
int ig_max = -1;

// Fills the element lookup and sets the working state of the group rows. A second call gives the
// same lookup, but it discards whatever was written to the state of a group in between, because
// each row is set back from its enabled value.
void initialization() {
  for (int i = 0; Heterocycle_atoms_list[i]; ++i) {
    int e = Heterocycle_atoms_list[i];
    // The index is stored one-based so that 0 can mean "not a heteroatom": sulfur, at place 1 of
    // the list, is stored as 2 under 16. The bound keeps an element beyond the size of the lookup
    // from being written past its end.
    if (e > 0 && e < kHeteroIndexSize) Heterocycle_atoms_cklist[e] = i + 1;
  }
  // The row of kind 0 ends the walk and is itself left untouched, so a group row placed below it
  // would never be initialised.
  for (S_UPAC_GROUP* g = groups; g->kind; ++g) g->state = g->enabled;
}

// Returns the one-based place of an atomic number in Heterocycle_atoms_list, or 0 when it is
// absent: 8 gives 1, 7 gives 5, carbon (6) gives 0. An argument of 0 also gives 0, since the loop
// stops at the terminator before comparing it.
int heteroIndex(int element) {
  for (int i = 0; Heterocycle_atoms_list[i]; ++i)
    if (Heterocycle_atoms_list[i] == element) return i + 1;
  return 0;
}

// Gives the tabulated valency of a heteroatom, not the bonds the atom has in the molecule. A null
// atom and an element outside the list both give -1, so a caller has to test for that before using
// the result in arithmetic.
int ha_valency(S_KIV_AT* atom) {
  if (!atom) return -1;
  int k = heteroIndex(atom->element());
  // The index is one-based, hence k - 1: sulfur has k = 2 and reads entry 1, which is 2.
  return k ? Heterocycle_atoms_valency[k - 1] : -1;
}

// An index outside the array gives the same -1 as a null entry or a carbon, so a caller can step
// past either end of a chain without a check of its own.
int ha_valency(Array<S_KIV_AT*>& atoms, int i) {
  if (i < 0 || i >= atoms.count) return -1;
  return ha_valency(atoms[i]);
}

// Returns the stem without an ending, such as "hex" for 6, so that the caller can add "ane", "yl"
// or the like. Stems from 30 to 99 are built as units, then tens, then "cont": 47 becomes "hepta"
// + "tetra" + "cont".
KivString get_alkanes_prefix(int n) {
  // Lengths outside 1 to 100 give a default-constructed string, which get_multi_prefix detects
  // with isNull. A caller that appends the result unchecked would lose the stem without notice.
  if (n < 1 || n > 100) return KivString();
  // The table has exactly 29 stems, so this bound and the length of Alkanes_prefix belong
  // together.
  if (n <= 29) return KivString(Alkanes_prefix[n - 1]);
  // Splits the number into its decimal digits: 47 gives h = 0, t = 4, u = 7, and 100 gives h = 1,
  // t = 0, u = 0.
  int h = n / 100, t = (n % 100) / 10, u = n % 10;
  KivString part;
  if (t == 0) {
    // Only 100 comes this way, because 1 to 9 were answered from the table. Its unit digit is 0,
    // so the part is empty and the name comes wholly from Hundred.
    part = KivString(Digit_prefix[u]);
  } else if (t <= 2) {
    part = KivString(Alkanes_prefix[n % 100 - 1]);
    if (h) part += "a";
  } else {
    // The unit goes in front of the ten, the reverse of the written number: 42 starts with "do"
    // and continues with "tetra". For round tens the unit entry is empty, so 40 is simply
    // "tetracont".
    part = KivString(Digit_prefix[u]);
    part += Digit_prefix[t];
    // "tri" is the one tens form that does not already end in "a". The extra letter gives
    // "triacont" for 30 and "hentriacont" for 31, where 40 needs nothing added.
    if (t == 3) part += "a";
    part += "cont";
    if (h) part += "a";
  }
  // Adds nothing below 100, where h is 0, and "hect" for 100 itself.
  part += Hundred[h];
  return part;
}

// Gives the multiplying prefix for n copies: empty for 1, "di" for 2, "penta" for 5, "dodeca" for
// 12. Numbers below 1, and those get_alkanes_prefix refuses (above 100), give a
// default-constructed string.
KivString get_multi_prefix(int n) {
  if (n < 1) return KivString();
  // Up to four the multipliers differ from the chain stems ("di" against "eth", "tetra" against
  // "but"), so they need a table of their own.
  if (n <= 4) return KivString(Multi_prefix[n - 1]);
  // From five on the multiplier is the chain stem plus "a": "pent" gives "penta", "icos" gives
  // "icosa", "triacont" gives "triaconta".
  KivString s = get_alkanes_prefix(n);
  // Returned before the "a" is added, so that the caller can still recognise the failure as a null
  // string.
  if (s.isNull()) return s;
  s += "a";
  return s;
}

// Matches lower-case letters only, and counts j and y along with the usual five. A digit, hyphen,
// parenthesis or capital is never a vowel here, so a name that starts with a locant has to be
// tested at its first letter.
bool isVowel(char c) {
  return c == 'a' || c == 'e' || c == 'i' || c == 'j' || c == 'o' || c == 'u' || c == 'y';
}

// Counts the entries in front of the closing nullptr; a null table counts as empty. The table must
// have that terminator, which Digit_prefix and Hundred lack, or the loop would read past its end.
int countNames(const char* const* table) {
  int n = 0;
  if (table)
    while (table[n]) ++n;
  return n;
}

namespace {

// The next lower-case letter of s at or after i; 0 at the end.
char nextLetter(const char* s, int n, int& i) {
  // Moves the caller's position past the letter it returns, so repeated calls walk the name letter
  // by letter. Digits, commas, hyphens, parentheses and capitals are skipped: "2-methylpropyl"
  // yields m first. The length bounds every read, so the walk does not rely on a closing zero.
  for (; i < n; ++i)
    if (s[i] >= 'a' && s[i] <= 'z') return s[i++];
  return 0;
}

}  // namespace

// Orders branch names alphabetically by their lower-case letters alone, since locants and
// punctuation do not count in the order of prefixes. "3-ethyl" comes before "2-methyl" because e
// precedes m. A result of 0 therefore does not mean equal text: "2-methylpropyl" and
// "3-methylpropyl" also compare as 0.
int br_name_cmp(const KivString& a, const KivString& b) {
  if (a.isNull() && b.isNull()) return 0;
  int na = a.length(), nb = b.length();
  // A shortcut for identical text, where the letter walk would end in 0 as well.
  if (na == nb && std::memcmp(a.c_str(), b.c_str(), na) == 0) return 0;
  const char* pa = a.c_str();
  const char* pb = b.c_str();
  int ia = 0, ib = 0;
  for (;;) {
    char ca = nextLetter(pa, na, ia);
    // Leaves before taking a letter from b, so that the final line can still see whether b has any
    // left.
    if (!ca) break;
    char cb = nextLetter(pb, nb, ib);
    // b ran out while a still has a letter, so a is the longer name and sorts after it.
    if (!cb) return 1;
    if (ca != cb) return ca > cb ? 1 : -1;
  }
  // All letters of a matched. If b goes on, a is a prefix of it and comes first, as "methyl" does
  // before "methylamino"; otherwise the two rank as equal.
  return nextLetter(pb, nb, ib) ? -1 : 0;
}

// Sort comparator over S_UPAC_BR elements passed as untyped pointers, for putting branches in the
// order the name lists them. Branches with an order key of -1 come first, then the letters of the
// name decide, then the position, then the order key.
int cmp_br(const void* a, const void* b) {
  const S_UPAC_BR& x = *static_cast<const S_UPAC_BR*>(a);
  const S_UPAC_BR& y = *static_cast<const S_UPAC_BR*>(b);
  bool xf = x.orderKey == -1, yf = y.orderKey == -1;
  // When just one of the two has the key -1 it wins outright and its name is not looked at. When
  // both have it, they are ordered between themselves by the steps below.
  if (xf != yf) return xf ? -1 : 1;
  int c = br_name_cmp(x.name, y.name);
  if (c) return c;
  // Reached when the letters agree, which brings equal branches together with rising positions:
  // "chloro" at 4 and at 2 come out as 2, 4.
  if (x.pos != y.pos) return x.pos - y.pos;
  return x.orderKey - y.orderKey;
}

// Orders by position alone and ignores the third argument. Branches on the same position compare
// as equal, whatever their names.
int cmp(const S_UPAC_BR& x, const S_UPAC_BR& y, bool) { return x.pos - y.pos; }

// Compares two lists of names entry by entry, and the first difference decides. Unlike br_name_cmp
// it compares whole strings byte by byte, so locants and punctuation count: "2-methylpropyl" and
// "3-methylpropyl" differ here. Both lists should be in the same sorted order, as get_brna_onpos
// delivers them, or equal sets could compare as different.
int star_cmp(const KivStringVector& a, const KivStringVector& b) {
  int na = a.size(), nb = b.size();
  for (int i = 0; i < na && i < nb; ++i) {
    int c = std::strcmp(a[i].c_str(), b[i].c_str());
    if (c) return c;
  }
  // Every shared entry matched, so the shorter list sorts first: one "methyl" comes before two.
  // Two empty lists are equal.
  if (na == nb) return 0;
  return na > nb ? 1 : -1;
}

// Collects the names of the branches on one position, keeping duplicates, so two methyl groups
// give two entries. A position without branches gives an empty list.
KivStringVector get_brna_onpos(Array<S_UPAC_BR>& branches, int pos) {
  KivStringVector names;
  for (int i = 0; i < branches.count; ++i)
    if (branches[i].pos == pos) names.append(branches[i].name);
  // Sorting removes the influence of the order in which the branches were recorded, so two
  // positions that carry the same groups give the same list.
  if (names.size() >= 2) kivSort(names, 1);
  return names;
}

// Names a single carbon that carries one double-bonded oxygen or sulfur and two halogens: Cl2C=O
// gives "carbonic dichloride", BrClC=S gives "carbonothioic bromide chloride". Any other shape
// gives an empty string. The one atom passed must be the carbon, as the tests here cover its
// neighbours and not its own element.
KivString getCarbonicHalogeneName(Array<S_KIV_AT*>& atoms) {
  if (atoms.count != 1 || !atoms[0] || atoms[0]->nNbr != 3) return KivString("");
  S_KIV_AT* c = atoms[0];
  int chalcogen = 0, nHal = 0;
  int count[4] = {0, 0, 0, 0};  // Br, Cl, F, I: the order the name lists them
  for (int k = 0; k < 3; ++k) {
    S_KIV_AT* n = c->nbr[k];
    // Each neighbour must be terminal, with the centre as its only neighbour. An oxygen that leads
    // on to another atom, as in an ester, ends the attempt.
    if (!n || n->nNbr != 1) return KivString("");
    int t = bondBetween(c, n), e = n->element();
    // The element alone is not enough: a single-bonded oxygen or sulfur, as in a hydroxy group,
    // falls through to the rejection below.
    if ((e == 8 || e == 16) && t == 2) {
      // A second double-bonded oxygen or sulfur does not fit the pattern, since the name has room
      // for one.
      if (chalcogen) return KivString("");
      chalcogen = e;
    } else if (t == 1 && (e == 9 || e == 17 || e == 35 || e == 53)) {
      // The slot follows the alphabetical order of the halide words, not the atomic number:
      // bromine 0, chlorine 1, fluorine 2, iodine 3. It has to match the order of the names array
      // below.
      ++count[e == 35 ? 0 : e == 17 ? 1 : e == 9 ? 2 : 3];
      ++nHal;
    } else {
      return KivString("");
    }
  }
  // Three halogens with no double-bonded partner pass every test in the loop and are turned away
  // here.
  if (!chalcogen || nHal != 2) return KivString("");
  static const char* const names[4] = {"bromide", "chloride", "fluoride", "iodide"};
  // The double-bonded atom picks the first word: oxygen gives "carbonic", sulfur "carbonothioic".
  KivString s(chalcogen == 8 ? "carbonic" : "carbonothioic");
  // Walking the slots in order lists mixed halides alphabetically, whatever the order of the
  // neighbours: a chlorine found before a bromine still gives "bromide chloride".
  for (int h = 0; h < 4; ++h) {
    if (!count[h]) continue;
    s += " ";
    // The counts add up to 2, so one slot holds either both halogens and takes "di", or just one
    // and stands without a multiplier.
    if (count[h] == 2) s += "di";
    s += names[h];
  }
  return s;
}
