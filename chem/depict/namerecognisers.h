// The recognisers of the systematic name generator: small graph tests on
// the atom records that tell whether an atom belongs to a characteristic
// group (in which role, for the groups with a carbon of their own), whether
// an array of atoms is a skeleton with a retained name, the bond and
// neighbour tests they share, markSpecific (group atoms kept out of chain
// searches) and matchStringFromAtom (a group row's SMARTS anchored at an
// atom). All are pure reads of the chemical; only matchStringFromAtom fills
// the cache it is given.
#ifndef VKB_CHEM_DEPICT_NAMERECOGNISERS_H
#define VKB_CHEM_DEPICT_NAMERECOGNISERS_H

#include "base/values/gvector.h"
#include "base/values/kivarray.h"

struct S_KIV_AT;
class ChemicalData;
class Chemical;
class KivBitSet;
class KivString;
template <class T> class NumVector;

// Role bits of the recognisers with a carbon of their own: the carbon C,
// the doubly bonded terminal atom X, the singly bonded atom Y; 0 any.
enum : int { kRoleC = 1, kRoleX = 2, kRoleY = 4 };

// ---- shared tests ----
// The bond type a stores for b (1..4, codes above 4 read minus 4); 0 when
// b is not a neighbour of a.
int bondBetween(S_KIV_AT* a, S_KIV_AT* b);
bool areNeighbours(S_KIV_AT* a, S_KIV_AT* b);
// Carbon, or an atom in one ring or more.
bool isCarbonLikeConnectable(S_KIV_AT* a);

// ---- atom recognisers taking a role (group kinds 1 and 2) ----
bool isCarboxy(S_KIV_AT* a, int role);
bool isThioCarboxyO(S_KIV_AT* a, int role);
bool isThioCarboxyS(S_KIV_AT* a, int role);
bool isDiThioCarboxy(S_KIV_AT* a, int role);
bool isFluoroCarbonyl(S_KIV_AT* a, int role);
bool isFluoroCarbonoThioyl(S_KIV_AT* a, int role);
bool isChloroCarbonyl(S_KIV_AT* a, int role);
bool isChloroCarbonoThioyl(S_KIV_AT* a, int role);
bool isBromoCarbonyl(S_KIV_AT* a, int role);
bool isBromoCarbonoThioyl(S_KIV_AT* a, int role);
bool isIodoCarbonyl(S_KIV_AT* a, int role);
bool isIodoCarbonoThioyl(S_KIV_AT* a, int role);
bool isCarbamoyl(S_KIV_AT* a, int role);
bool isCarbamoThioyl(S_KIV_AT* a, int role);
bool isCarbamimidoyl(S_KIV_AT* a, int role);
bool isOxyCarbonyl(S_KIV_AT* a, int role);
bool isFormyl(S_KIV_AT* a, int role);
bool isThioFormyl(S_KIV_AT* a, int role);
bool isCyano(S_KIV_AT* a, int role);

// ---- atom recognisers of the other rows ----
bool isSulfino(S_KIV_AT* a);
bool isSulfinoThioO(S_KIV_AT* a);
bool isSulfinoThioS(S_KIV_AT* a);
bool isSulfinoDiThio(S_KIV_AT* a);
bool isSulfinamoyl(S_KIV_AT* a);
bool isSulfinamothioyl(S_KIV_AT* a);
bool isFluoroSulfinyl(S_KIV_AT* a);
bool isFluoroSulfinoThioyl(S_KIV_AT* a);
bool isChloroSulfinyl(S_KIV_AT* a);
bool isChloroSulfinoThioyl(S_KIV_AT* a);
bool isBromoSulfinyl(S_KIV_AT* a);
bool isBromoSulfinoThioyl(S_KIV_AT* a);
bool isIodoSulfinyl(S_KIV_AT* a);
bool isIodoSulfinoThioyl(S_KIV_AT* a);
bool isSulfo(S_KIV_AT* a);
bool isSulfoThio(S_KIV_AT* a);
bool isFluoroSulfonyl(S_KIV_AT* a);
bool isChloroSulfonyl(S_KIV_AT* a);
bool isBromoSulfonyl(S_KIV_AT* a);
bool isIodoSulfonyl(S_KIV_AT* a);
bool isSulfamoyl(S_KIV_AT* a);
bool isOxo(S_KIV_AT* a);
bool isThiOxo(S_KIV_AT* a);
bool isImino(S_KIV_AT* a);
bool isFluoro(S_KIV_AT* a);
bool isChloro(S_KIV_AT* a);
bool isBromo(S_KIV_AT* a);
bool isIodo(S_KIV_AT* a);
bool isPerchloryl(S_KIV_AT* a);
bool isChloryl(S_KIV_AT* a);
bool isChlorosyl(S_KIV_AT* a);
bool isIodyl(S_KIV_AT* a);
bool isIodosyl(S_KIV_AT* a);
bool isPhosphono(S_KIV_AT* a);
bool isNitrooxy(S_KIV_AT* a);
bool isNitrosooxy(S_KIV_AT* a);
bool isHydrazinyl(S_KIV_AT* a);
bool isHydroxy(S_KIV_AT* a);
bool isMercapto(S_KIV_AT* a);
bool isAmino(S_KIV_AT* a);
bool isPhosphino(S_KIV_AT* a);
bool isEther(S_KIV_AT* a);
bool isSulfanyl(S_KIV_AT* a);
bool isSulfonyl(S_KIV_AT* a);
bool isSulfinyl(S_KIV_AT* a);
bool isNitro(S_KIV_AT* a);
bool isNitroso(S_KIV_AT* a);
bool isHydroperoxy(S_KIV_AT* a);
bool isThiocyanato(S_KIV_AT* a);
bool isIsothiocyanato(S_KIV_AT* a);
bool isAzido(S_KIV_AT* a);
bool isHydrosulfonyl(S_KIV_AT* a);
bool isIsocyano(S_KIV_AT* a);
bool isDiazo(S_KIV_AT* a);
bool isCyanato(S_KIV_AT* a);
bool isIsocyanato(S_KIV_AT* a);
// A terminal halogen on a single bond; the prefix of the first of the
// nitro ... isocyano recognisers that accepts the atom ("" when none).
bool isHalogene(S_KIV_AT* a);
const char* isHalogeneLike(S_KIV_AT* a);

// ---- skeleton recognisers (positions in the array matter) ----
bool isIsobutane(Array<S_KIV_AT*>& atoms);
bool isNeopentane(Array<S_KIV_AT*>& atoms);
bool isIsopentane(Array<S_KIV_AT*>& atoms);
bool isIsoprene(Array<S_KIV_AT*>& atoms);
bool isAceticAcid(Array<S_KIV_AT*>& atoms);
bool isMalonicAcid(Array<S_KIV_AT*>& atoms);
bool isSuccinicAcid(Array<S_KIV_AT*>& atoms);
bool isAcrylicAcid(Array<S_KIV_AT*>& atoms);
bool isAcetaldehyde(Array<S_KIV_AT*>& atoms);
bool isAcrylaldehyde(Array<S_KIV_AT*>& atoms);
bool isAcetylFluoride(Array<S_KIV_AT*>& atoms);
bool isAcetylChloride(Array<S_KIV_AT*>& atoms);
bool isAcetylBromide(Array<S_KIV_AT*>& atoms);
bool isAcetylIodide(Array<S_KIV_AT*>& atoms);
bool isCarbamicAcid(Array<S_KIV_AT*>& atoms);
bool isCarbonicHalogene(Array<S_KIV_AT*>& atoms);
bool isVinyl(Array<S_KIV_AT*>& atoms);
bool isAllyl(Array<S_KIV_AT*>& atoms);

// Sets in mask the atoms of the acid-like groups (group rows of kind 1 that
// are on, from ig_min to ig_max): every such atom in substituent mode, only
// nitrile atoms of a molecule whose principal group is not the nitrile in
// parent mode.
void markSpecific(ChemicalData* chem, KivBitSet& mask, bool parent);

// True when one of the first count alternatives of smarts (all with -1)
// matches chem with its first atom on atom; compiled alternatives are
// appended to cache and reused.
bool matchStringFromAtom(ChemicalData* chem, S_KIV_AT* atom, unsigned flags,
                         const KivString& smarts, unsigned matchFlags, NumVector<int>* mapping,
                         NumVector<int>* mapping2, GVector<Chemical>& cache, int count);

#endif
