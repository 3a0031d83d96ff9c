// The make command: the dispatcher on its noun, the make bond and make grob
// argument orders, and the small forms it does itself (index, number,
// pseudo). Nouns whose makers belong to subsystems not built here answer
// "not supported".
#include "engine/objects/commands/makecmd.h"

#include <cstring>
#include <initializer_list>

#include "chem/commands/chemedit.h"   // vkMakeFlat
#include "chem/commands/enumcmds.h"   // vkEnumLibrary
#include "chem/commands/reactcmd.h"   // vkMakeReaction
#include "chem/commands/sartable.h"    // vkMakeSARTable
#include "chem/commands/shapeprint.h"  // vkShapeFingerprint
#include "chem/smiles/objsearch.h"
#include "engine/maps/mapfactor.h"   // vkMkMapFactor, vkMkTransform
#include "engine/maps/mkfactor.h"    // vkMkFactor
#include "engine/objects/commands/alignnum.h"  // vkAlign
#include "engine/objects/commands/bgjobs.h"    // vkMkJobBg
#include "engine/objects/commands/bondcmd.h"
#include "learn/cluster/vkcluster.h"  // vkMakeTree, vkMakeClustering, vkMakePCA, vkMakeWeights
#include "engine/objects/commands/bondtype.h"
#include "engine/objects/commands/grobmake.h"  // vkMkGrobMt, vkMkGrobSkin
#include "engine/maps/merit.h"        // vkMkFom
#include "engine/objects/commands/mapcmds.h"
#include "engine/objects/commands/mkseq.h"     // vkMkSequence
#include "engine/objects/commands/movemol.h"
#include "engine/objects/commands/restraintcmds.h"
#include "engine/objects/model/selslots.h"
#include "engine/objects/commands/stackcmds.h"
#include "engine/objects/commands/unique.h"
#include "engine/objects/grob/contour.h"
#include "engine/shell/interp/cmwords.h"
#include "engine/shell/interp/dircmds.h"
#include "engine/projectfile/imagefiles.h"  // vkMakeImage
#include "engine/projectfile/scene_services.h"  // vkMkGrobImage
#include "engine/shell/interp/interp_pending.h"
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/interp/vocabulary.h"
#include "tables/shell/tableplots.h"  // vkMakePlot
#include "tables/indexed/zdbcmds.h"     // vkMakeZdb
#include "sql/dravex/vksql_commands.h"  // vkMakeDravex

namespace makecmd {

// The adjacent literals form one string, and each line brings its own line end. It is printed as
// an argument of %s and not as a format, so a percent sign added to the text would do no harm.
const char kSyntax[] =
    "Syntax:\n"
    " make angle|distance|torsion <as1> <as2> .. [name=<s>]\n"
    " make background <s_external cmds> [ command= <s_vekCmdsUponCompletion] [ info= <s_Message>] [name=<s_jobName>]\n"
    " make bond  <as_1>  <as_2> [ type= <i> ]  | <as_chain>\n"
    " make bond auto <ms_moleculesToBond>\n"
    " make born [boundary] <as> #default - surface Born\n"
    " make boundary [ <as_> ] \n"
    " make directory  <s_Directory> \n"
    " make disulfide bond [ only ] <as_Sg1> <as_Sg2> \n"
    " make drestraint <as1> <as2> <r_LowerBound>  <r_UpperBound> <r_LowerCorrection> <r_UpperCorrection> [ <s_fileNameRoot> ] \n"
    " make factor <map_Source>  { <I_3Maximal_hkl> |  <r_resolution> } [ <s_factorTableName> [ <s_ReName> [ <s_ImName> ] ] ] \n"
    " make flat <X> \n"
    " make function [stack] vs1 vs2 #dependent vars\n"
    " make grob <args> # type 'make grob' to see details\n"
    " make hbond <as1> <as2> [display]\n"
    " make image [library=<s_albumName>] name=<s>\n"
    " make key { <s_smiles> | <as_> } [ <S_fragmentSmiles> ] \n"
    " make library  <chem_scaffold_R1R2> .. <X_R1> <X_R2> .. [name=s]\n"
    " make map factor [ <T_factor> ] [ m_map] \n"
    " make map potential [simple|occupancy] [ <s_terms> | name=<s> ] [ <as_> ] [ <R_6box> ] [ <r_grid> ] \n"
    " make map potential <s_terms> [R_box] [<as>]\n"
    " make map potential <map_Xray> [ <as_> ] [ <R_6box> ] [ <r_gridCellSize> ]  [smooth] [name= <s> ]\n"
    " make map cell <R_6cellParameters> <I_3NofSteps> [ <R_6box> | <I_6box> ] [\"zxy\"] [ <as_> ] [ name= <s_mapName> ] \n"
    " make merit t_strFactors # compute <cos(Phase_calc-Phase_obs)>    \n"
    " make dravex table t|<s_sdfFile> name=<s> # insert a new table into SQL.\n"
    " make pirtal <t_chem> <X_scaffoldR1R2..> [name=<s>]\n"
    " make number # protect existing shell objects\n"
    " make pca [append] <T> [<i_nPC=3>] [<r_tradeoff=0.01>] [<options>] # adds n PCA columns\n"
    " make peptide bond  <as_C>  <as_N_or_S> \n"
    " make plot <T> [name=<s_handle> [append]] <s_plotArgs> [output=<s_file>]\n"
    " make reaction <XR_R1R2..> <chem_R1> <chem_R2> ..  [ name=<s_table> | output=<s_file>] [filter=<s_expression>] [all|only]\n"
    " make sequence <ali_range>  \n"
    " make sequence <ms_> [name={<s>|<S>}] [resolution]\n"
    " make slide [name=<s>]\n"
    " make transform\n"
    " make tree <ali> [<s_epsFile>]  \n"
    " make tree <M_squareDistanceMatrixNxN> [<S_objectNamesN>] [ <s_epsFile>] \n"
    " make tree <table> [<type>] [<s_name>] [<options>]\n"
    " make weight   \n";

// This is shown only when "make grob" has no further arguments and the shell holds no map; in
// other cases the makers check their arguments themselves.
const char kGrobSyntax[] =
    "Syntax:\n"
    " make grob g_existingContourGrob add <r_sigmaIncrement> \n"
    " make grob image [ name= <s_grobName> ] \n"
    " make grob <m_map> [solid] [box] [<I_indexBox>[1:6]] [[exact] [field=]<r_sigma>|<r_absValue>] [<as_> margin=<r_(3.)>] [name=<s_>] \n"
    " make grob potential [solid] [<as_1> [ <as_2>]] [grid=<r_gridCellSize(0.5)>] [ margin=<r_(5.)>] [ field=<r_value(0.)> ] [[name=]<s_contourGrobName>] \n"
    " make grob skin [ <as_1> [ <as_2> ] ] [wire|smooth] [[name=<s>|delete]  <s_grobName>] [r_transparency]\n"
    " make grob <M_matrixName> [ solid ] [ bar [ box ] ] [ color ] [ <r_istep> <r_jstep>] [ [ name= ] <s_grobName> ] \n"
    " make grob surface [color] [ wire | smooth ] [ <as_1> [ <as_2> ] ] [ [ name= ]  <s_grobName>] [r_transparency]\n";

// The nouns of the make command; those without a maker here belong to
// subsystems not built yet.
const char* const kNouns[] = {
    "enumerate", "library", "group", "plot", "print", "transform", "alignment", "angle", "hbond", "hydrogen",
    "torsion", "distance", "background", "bond", "born", "boundary", "directory", "disulfide", "peptide",
    "drestraint", "factor", "function", "grid", "map", "grob", "zdb", "image", "index", "key", "merit", "dravex",
    "pirtal", "reaction", "sequence", "slide", "stack", "tree", "weight", "flat", "number", "pca", "pseudo",
    "unique"};

bool isNoun(long code) {
  // The range is tested first because the code indexes commands_ below; the lower bound also keeps
  // out negative codes. A new noun therefore needs three things: a code within these limits, its
  // word in kNouns and a case in vkMake.
  if (code < 13 || code > 318 || code >= VK_N_COMMANDS) return false;
  // The comparison is by spelling and not by code, so an entry of kNouns must match the word in
  // commands_ letter for letter.
  for (const char* n : kNouns)
    if (std::strcmp(commands_[code], n) == 0) return true;
  return false;
}

// make bond: the kind keywords, pairs and chains, else bonding by distance.
int makeBond() {
  // The three kind words are tried in this order and the first one present decides. They come
  // before any look at the selections, which vkMkSSBond is left to deal with.
  if (gecmop(cm_disulfide)) return vkMkSSBond(cm_disulfide);
  if (gecmop(cm_peptide)) return vkMkSSBond(cm_peptide);
  if (gecmop(cm_simple)) return vkMkSSBond(cm_simple);
  unsigned long long pairFlags = gecmo_(cm_mute) | BF_MAKE;
  // A chain goes straight to the bond maker, so the counting of marked atoms below does not apply
  // to it.
  if (gecmop(cm_chain)) return vkMkDtBond(pairFlags);
  bool automatic = gecmop(cm_auto) != 0;
  S_CMWD* w = fncmar(WD_ASELCONST, 0);
  // Only the first selection is counted. With none on the line the count is 0, so the tests below
  // check w as well to tell "no selection" from "an empty one".
  int marked = w ? n_slat(LEVEL_ATOM, static_cast<int>(w->code)) : 0;
  // Two layouts count as an explicit pair: one selection of exactly two atoms, or exactly two
  // selections of which the first is not empty. A single selection of five atoms is neither and
  // goes on to bonding by distance.
  if (w && (marked == 2 || (marked >= 1 && n_cmar(WD_ASELCONST) == 2))) return vkMkDtBond(pairFlags);
  // An empty selection is not an error: the command reports it if l_info is on and returns 1, so a
  // script that makes bonds for a selection that may be empty goes on.
  if (w && !marked) {
    gecmsl(-1);
    if (settingOn("l_info")) wrou(" Info> empty selection in make bond\n");
    return 1;
  }
  // Without a selection and without auto the command asks for one.
  if (!w && !automatic) return vkMkDtBond(pairFlags);
  // This point is reached with the word "auto", or with a selection that is not a pair, so "auto"
  // may be left out when atoms are given. The word "molecule" exchanges BF_ALL for BF_MOLECULE;
  // BF_AUTO is set either way.
  unsigned long long flags = pairFlags | gecmo_(cm_all) | gecmo_(cm_full);
  flags |= gecmop(cm_molecule) ? BF_MOLECULE | BF_AUTO : BF_AUTO | BF_ALL;
  return vkMkDtBond(flags);
}

// make grob: the scene image, a matrix, a skin, else a map contour.
int makeGrob() {
  // The image form is settled before a matrix is looked for. The conditional reduces the maker's
  // result to the 1 or 0 that command handlers return.
  if (gecmop(cm_image)) return vkMkGrobImage(geopst(cm_name)) ? 1 : 0;
  // A word of type WD_MATRIXCONST is preferred to one of type WD_MATRIX, wherever the two stand on
  // the line. Once a matrix is found, the words tested further down are no longer considered.
  S_CMWD* m = gecmar(WD_MATRIXCONST);
  if (!m) m = gecmar(WD_MATRIX);
  if (m) return vkMkGrobMt(static_cast<S_VAMT*>(m->value));
  // The order matters if several of these words are given: skin wins over surface, and surface
  // over clash. The word found is passed on, so one maker serves all three.
  for (int kind : {cm_skin, cm_surface, cm_clash})
    if (gecmop(kind)) return vkMkGrobSkin(kind);
  // Any remaining argument is enough to call the contour maker, even with no map in the shell.
  if (sh->nMaps > 0 || n_cmar(-1) > 0) return grContour(gecmop(cm_header) ? CONTOUR_ADD : 0);  // map contours
  return wrer("[1914a]. %s", kGrobSyntax);
}

// make number: every variable that exists now counts as a system one.
int protectVariables() {
  // Each count is the border between system variables and later ones. With 40 integers now,
  // nSysIntegers becomes 40 and the next integer created lies beyond it. Running the command again
  // moves the borders up to the counts of that moment. A new kind of shell variable needs its own
  // line here, or "make number" would pass it by.
  sh->nSysIntegers = sh->nIntegers;
  sh->nSysReals = sh->nReals;
  sh->nSysLogicals = sh->nLogicals;
  sh->nSysStrings = sh->nStrings;
  sh->nSysAtomSelections = sh->nAtomSelections;
  sh->nSysVarSelections = sh->nVarSelections;
  sh->nSysTables = sh->nTables;
  sh->nSysIarrays = sh->nIarrays;
  sh->nSysRarrays = sh->nRarrays;
  sh->nSysSarrays = sh->nSarrays;
  sh->nSysMatrices = sh->nMatrices;
  sh->nSysMaps = sh->nMaps;
  sh->nSysGrobs = sh->nGrobs;
  sh->nSysPreferences = sh->nPreferences;
  sh->nSysAlignments = sh->nAlignments;
  sh->nSysSequences = sh->nSequences;
  sh->nSysProfiles = sh->nProfiles;
  return 1;
}

}  // namespace makecmd

// The word stays among the nouns so that the user gets this answer and not the message about
// unrecognized options.
int mkPseudoObject() { return wrer(" obsolete"); }

int vkMake() {
  // The first word is taken whatever its type, so the noun must directly follow "make". An option
  // or selection put before it ends in one of the errors below.
  S_CMWD* w = gecmar(-1);
  if (!w) return wrer("[1909] This is pretty big talk, buddy. Try to be more specific. %s", makecmd::kSyntax);
  if (w->type != WD_COMMAND) return wrer("[1914] error in make command. %s", makecmd::kSyntax);
  // This test comes before the switch, so a case added below has no effect until its word is also
  // in kNouns.
  if (!makecmd::isNoun(w->code)) return wrer("[1913] unrecognized options in \"make\" command");
  switch (w->code) {
    case cm_bond: return makecmd::makeBond();
    case cm_reaction: return vkMakeReaction();
    case cm_enumerate: case cm_library: return vkEnumLibrary();
    case cm_unique: return vkUnique();
    case cm_key: return vkChemKey();
    case cm_disulfide: case cm_peptide:
      // The word "bond" is optional after these nouns, so the result is ignored; the call only
      // takes the word off the line. The noun's own code then tells vkMkSSBond which kind of bond
      // to make, just as in makeBond.
      gecmop(cm_bond);
      return vkMkSSBond(static_cast<int>(w->code));
    case cm_stack: return makeStack();
    case cm_function: return makeFunctionStack();
    case cm_slide: return vkAddSlide(" Syntax: make slide [name=s] .. , see also add slide\n");
    case cm_directory: return vkMkDir();
    case cm_image: return vkMakeImage(" Syntax: make image [name=s] [library=<s_albumName>]\n");
    case cm_factor: return vkMkFactor();
    case cm_transform: return vkMkTransform();
    case cm_map:
      // Only the word "factor" leads away from the potential maker; the other map forms, and the
      // noun "grid" below, share vkMkMapPot.
      if (gecmop(cm_factor)) return vkMkMapFactor();
      return vkMkMapPot();  // it takes potential itself
    case cm_grid: return vkMkMapPot();
    case cm_born: return vkMkBorn();
    case cm_boundary: return vkMkbuun();
    case cm_drestraint: return vkMkDrestraint();
    // Unlike the four nouns below, "distance" is not put back on the line, so the pair maker finds
    // no kind word for it.
    case cm_distance: return vkMkPairDist();
    case cm_angle: case cm_hbond: case cm_hydrogen: case cm_torsion:
      pucmar(w);  // the pair maker reads the kind word itself
      return vkMkPairDist();
    case cm_grob: return makecmd::makeGrob();
    case cm_sequence: return vkMkSequence();
    case cm_background: return vkMkJobBg();
    case cm_alignment: return vkAlign();
    // The noun is recognized only to direct the user to another command; nothing is made and the
    // result is that of an error.
    case cm_index: return wrer("[1912] use the  write index  command");
    case cm_zdb: return vkMakeZdb();
    case cm_dravex: return vkMakeDravex();
    case cm_pirtal: return vkMakeSARTable();
    case cm_flat: return vkMakeFlat();
    case cm_number: return makecmd::protectVariables();
    case cm_pseudo: return mkPseudoObject();
    case cm_plot: return vkMakePlot();
    case cm_print: return vkShapeFingerprint();
    case cm_tree: return vkMakeTree();
    // The null argument is this dispatcher's own: the clustering maker is also given its options
    // through the command line.
    case cm_group: return vkMakeClustering(nullptr);
    case cm_pca: return vkMakePCA();
    case cm_weight: return vkMakeWeights();
    case cm_merit: {
      // The zone count (default 20), then the table, else the current one.
      const S_CMWD* zones = gecmar(WD_INTCONST);
      // The two types are asked for separately, so the integer and the table may come in either
      // order. "make merit 10" without a table uses 10 zones and the current table. The number is
      // read from the word's code and the table from its value.
      S_CMWD* table = gecmar(WD_TABLECONST);
      if (!table) table = gecmar(WD_TABLE);
      return vkMkFom(table ? static_cast<S_VATB*>(table->value) : sh->currentTable, zones ? zones->code : 20);
    }
    default: return wrer("[1910] vek-absurd in vkMake");  // a noun of kNouns without its form
  }
}
