// find pharmacophore: 3D patterns superimpose every compound on the
// pattern's points (RMSD and score per hit, with all every accepted match,
// worst first); 2D patterns compare topological distances between the
// points. The hits, copies of the compounds, fill the result table with
// the source table's value columns beside them.
#include "chem/commands/ph4search.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "base/values/gvector.h"
#include "base/values/kivstring.h"
#include "base/values/numvector.h"
#include "chem/fingerprints/ph4match3d.h"  // S_PH4_RES, PH4_MATCH_INFO
#include "chem/fingerprints/ph4types.h"    // Ph4TypeDesc
#include "chem/model/chemdata.h"
#include "chem/model/chemical.h"
#include "chem/model/scaffoldcut.h"  // chemical_cutScaffold
#include "chem/shell/chemfromatoms.h"
#include "chem/shell/chemhandles.h"  // make_chemical_copy
#include "chem/smiles/graphmatrix.h"  // S_BO_EX
#include "engine/objects/model/selslots.h"
#include "engine/shell/interp/cmfile.h"  // oecmbf
#include "engine/shell/interp/cmwords.h"
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/shellnames.h"  // getOutputName
#include "engine/shell/interp/tablecols.h"   // findParrayColumn
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/interp/vocabulary.h"
#include "engine/shell/vars/vkvars.h"
#include "engine/util/rdots.h"
#include "engine/util/vkalloc.h"  // msncpy
#include "tables/shell/pitem.h"
#include "tables/shell/vektable.h"

namespace ph4search {

const char kSyntax[] =
    "Syntax:\n  find pharmacophore a_pattern. chemarray3D [r_rmsdThreshold=1.] [all] [name=s_resName]\n"
    "  find pharmacophore s_sm chemarray2D [name=s_resName]\n";
const double kNoThreshold = 3.4028234663852886e+38;
// A SMARTS pattern flat within this of z = 0 is searched in 2D.
const double kFlat = 0.001;
const int kHydrogenModeQuery = 2;
const uint32_t kFrameMark = 2;
const unsigned kBestGroupFlag = 0x2000;

// Parallel arrays: one index is one result row. A 2D search fills only mols and source; best and
// mapping are filled only when all matches are kept.
struct Hits {
  std::vector<Chemical> mols;
  NumVector<int> source;  // 0-based compound position
  NumVector<double> rmsd, score, best;
  NumVector<int> mapping;
};

// The range starts at 0, so it measures distance from the plane z = 0 and not thickness: atoms all
// at z = 5 are not flat, while z from -0.0005 to 0.0008 is. A pattern without atoms counts as
// flat.
bool flat(const ChemicalData* c) {
  double lo = 0, hi = 0;
  for (int i = 0; i < c->nAtoms(); i++) {
    lo = std::min(lo, double(c->atom(i).z));
    hi = std::max(hi, double(c->atom(i).z));
  }
  return std::fabs(lo) <= kFlat && std::fabs(hi) <= kFlat;
}

// Whether a fragment of one or two atoms starts with a point atom other
// than an excluded volume: such a pattern has no frame to cut.
bool purePoints(const GVector<Chemical>& fragments) {
  for (int f = 0; f < fragments.size(); f++) {
    const ChemicalData* c = fragments[f].data();
    // Larger fragments are passed over; in the small ones only the first atom decides.
    if (!c || c->nAtoms() < 1 || c->nAtoms() > 2) continue;
    const int e = c->atom(0).element();
    if (e >= 150 && e <= 157 && e != 156) return true;
  }
  return false;
}

// The compounds: a chemical array (its table, when it is a column, the
// source table), else the chemical column of a table. False after the
// message.
bool readCompounds(S_VAPTAY*& compounds, S_VATB*& source) {
  // An array given directly must hold chemicals; anything else there is a syntax error and does
  // not fall through to the table case.
  if (fncmar(WD_PARRAY, 0) || fncmar(WD_PARRAYCONST, 0)) {
    S_VAPTAY* p = gecmptay(0);
    if (!p || p->itemKind != PT_MOL) {
      wrer("%s", kSyntax);
      return false;
    }
    compounds = p;
    // A dot in the name marks a table column. An array without one, or whose table is not found,
    // is still searched, but the result then gets no source columns.
    const int t = p->name[0] && std::string(p->name).find('.') != std::string::npos ? vkfntb(p->name) : -1;
    source = t >= 0 ? &sh->vatb[t] : nullptr;
    return true;
  }
  S_VATB* t = gecmtb(nullptr);
  if (!t) {
    wrer("%s", kSyntax);
    return false;
  }
  const int col = findParrayColumn(t, PT_MOL);
  // Clearing the low bit lets two neighbouring type codes pass as the same kind of column;
  // fillTable uses the same test to leave such columns out.
  if (col < 0 || !t->tb || (t->tbty[col] & ~1) != WD_PARRAYCONST) {
    wrer("table '%s' does not contain chemical column", t->name);
    return false;
  }
  compounds = static_cast<S_VAPTAY*>(t->tb[col]);
  source = t;
  return true;
}

// The matrix is applied to a copy, so the source compound keeps its coordinates. When the cut
// yields nothing, the whole placed copy is returned, so a hit is not lost.
Chemical placedCopy(const ChemicalData* compound, const double* matrix, bool frame, int nFragments) {
  Chemical copy(make_chemical_copy(compound, 0));
  copy->apply3DMtx(matrix, false);
  if (frame) {
    Chemical cut = chemical_cutScaffold(copy.data(), kFrameMark, nFragments);
    if (!cut.isNull()) return cut;
  }
  return copy;
}

// Each compound gives at most one row, or with all one row per match. The four arrays that every
// 3D hit needs are appended together to keep their indexes in step.
void search3D(const S_VAPTAY* compounds, const GVector<Chemical>& fragments, const GVector<Chemical>& excluded,
              double threshold, bool all, bool frame, Hits& h) {
  rdots("Searching", compounds->size);
  for (int p = 0; p < compounds->size; p++) {
    // Progress is reported every 100 compounds. A nonzero answer ends the loop, and the hits found
    // so far still go into the table.
    if (p % 100 == 0 && rdots(".", p)) break;
    ChemicalData* c = compounds->pt ? static_cast<ChemicalData*>(compounds->pt[p]) : nullptr;
    if (!c) continue;
    double rmsd = 0, score = 0, matrix[16] = {};
    GVector<S_PH4_RES> matches;
    // The match list is requested only with all; otherwise the single rmsd, score and matrix
    // describe the hit.
    if (!c->pharmMatch(0, fragments, excluded, false, &rmsd, matrix, &score, all ? &matches : nullptr, threshold))
      continue;
    if (!all) {
      h.mols.push_back(placedCopy(c, matrix, frame, fragments.size()));
      h.source.append(p), h.rmsd.append(rmsd), h.score.append(score);
      continue;
    }
    std::vector<S_PH4_RES> order(matches.begin(), matches.end());
    // Larger deviations come first and equal ones keep their order. Deviations 0.3, 0.9, 0.5
    // become rows 0.9, 0.5, 0.3 with mapping numbers 1, 2, 3, so number 1 is the worst match.
    std::stable_sort(order.begin(), order.end(),
                     [](const S_PH4_RES& a, const S_PH4_RES& b) { return a.deviation > b.deviation; });
    for (size_t k = 0; k < order.size(); k++) {
      h.mols.push_back(placedCopy(c, order[k].matrix, frame, fragments.size()));
      h.source.append(p), h.rmsd.append(order[k].deviation), h.score.append(order[k].score);
      // The compound's own rmsd is repeated on each of its rows, which gives the later sort a key
      // shared by all its matches.
      h.best.append(rmsd), h.mapping.append(int(k + 1));
    }
  }
  rdots("\n", -1);
}

// The match runs on a copy, which becomes the hit itself, so the array's compound is not touched.
// No deviation or score is recorded.
void search2D(const S_VAPTAY* compounds, const GVector<Chemical>& points, const GVector<S_BO_EX>& pairs, Hits& h) {
  rdots("Searching", compounds->size);
  for (int p = 0; p < compounds->size; p++) {
    if (p % 100 == 0 && rdots(".", p)) break;
    const ChemicalData* c = compounds->pt ? static_cast<const ChemicalData*>(compounds->pt[p]) : nullptr;
    if (!c) continue;
    Chemical copy(make_chemical_copy(c, 0));
    if (!copy->pharmMatch2D(points, pairs, 2)) continue;
    h.mols.push_back(copy);
    h.source.append(p);
  }
  rdots("\n", -1);
}

// The source columns are picked through h.source: if the hits came from positions 2 and 5, the two
// result rows take those rows' values. Columns of pointer arrays are not carried over.
void fillTable(VekTable& t, const Hits& h, const S_VATB* source, bool threeD, bool all, bool frame) {
  t.addParrayColumn(KivString("mol"), h.mols, -1);
  if (source) {
    VekTable src(const_cast<S_VATB*>(source));
    for (int c = 0; c < source->nCol; c++)
      if ((source->tbty[c] & ~1) != WD_PARRAYCONST) t.addArrayFromTable(src, c, h.source, -1);
  }
  // A 2D search leaves the numeric arrays empty, so their columns must not be added.
  if (!threeD) return;
  if (all) {
    t.addIarrayColumn(KivString("compound_N"), h.source, -1, 0);
    t.addRarrayColumn(KivString("bestGroupRmsd"), h.best, -1, kBestGroupFlag);
    t.addIarrayColumn(KivString("mapping_N"), h.mapping, -1, 0);
  }
  t.addRarrayColumn(KivString("rmsd"), h.rmsd, -1, 0);
  if (!frame) t.addRarrayColumn(KivString("score"), h.score, -1, 0);
}

}  // namespace ph4search

// The pattern is read first, then the compounds and the threshold; the pattern is split into
// fragments, searched in 3D or 2D, and the hits are written to a new table. Errors before the
// table is made return 0 and leave no result.
int vkFindPharmacophore() {
  using namespace ph4search;
  const KivString name = getOutputName(KivString("ph4_res"), WD_TABLE);
  if (name.isEmpty()) return 0;
  const bool all = gecmop(cm_all) != 0;
  Chemical pattern;
  bool threeD = true;
  // A selection takes precedence over a text pattern and is searched in 3D even when its atoms lie
  // in a plane.
  const int slot = gecmsl(-1);
  if (slot >= 0) {
    pattern = chemical_from_as_li(slotBit(slot), nullptr, nullptr, nullptr, false, kHydrogenModeQuery, nullptr,
                                  CF_QUERY, nullptr, nullptr);
  } else if (fncmar(WD_STRCONST, 0) || fncmar(WD_STRING, 0)) {
    const char* text = gecmst(nullptr);
    KivString error;
    if (!text || !pattern.fromSmarts(KivString(text), &error, 0))
      return wrer("Error in smarts: '%s'", error.c_str() ? error.c_str() : "");
    // The coordinates carried by the parsed SMARTS choose the search mode.
    threeD = !flat(pattern.data());
  } else {
    return wrer("%s", kSyntax);
  }
  if (pattern.isNull()) return 0;
  S_VAPTAY* compounds = nullptr;
  S_VATB* source = nullptr;
  if (!readCompounds(compounds, source)) return 0;
  const double threshold = gecmdb(kNoThreshold);
  GVector<Chemical> fragments, excluded;
  GVector<S_BO_EX> pairs;
  bool frame = false;
  // The two splits feed different searches: 3D needs the excluded volumes, 2D the point pairs. The
  // frame word is read only for 3D.
  if (threeD) {
    frame = gecmop(cm_frame) != 0;
    pattern->splitFragmentsPh4(fragments, excluded);
  } else {
    pattern->splitFragmentsPh4_2D(fragments, pairs);
  }
  // This is a static shared by all matches, so it is set from the setting on each call, before the
  // search starts.
  PH4_MATCH_INFO::clashWeight = settingReal("TOOLS.ph4ClashWeight", 1.0);
  if (fragments.isEmpty()) return wrer("empty search pattern");
  // The score column goes with the word, even when there is no frame to cut.
  const bool frameAsked = frame;
  if (frame && purePoints(fragments)) {
    frame = false;
    if (settingOn("l_warn")) wrwarn(" Warning> Pattern contains pure pharmacophore points. Ignoring option 'split'\n");
  }
  const bool sort = gecmop(cm_sort) != 0;
  Hits h;
  if (threeD) search3D(compounds, fragments, excluded, threshold, all, frame, h);
  else search2D(compounds, fragments, pairs, h);
  VekTable t;
  // The table is created with its final row count, so the search must be finished by now.
  t.makeInShell(name, int(h.mols.size()), false);
  if (t.isNull()) return wrer("cannot create result table '%s'", name.c_str());
  if (settingOn("l_info")) wrou("  Info> %d hits found\n", int(h.mols.size()));
  // No hits is a success: the table exists but gets no columns, and the sort commands, which name
  // columns, are not reached.
  if (h.mols.empty()) return 1;
  fillTable(t, h, source, threeD, all, frameAsked);
  if (!threeD) return 1;
  const std::string table = t.name().c_str();
  // A frame table has no score column: its hits sort by RMSD.
  std::string follow = all          ? "sort " + table + ".bestGroupRmsd " + table + ".mapping_N\n"
                       : frameAsked ? "sort " + table + ".rmsd\n"
                                    : "sort " + table + ".score reverse\n";
  follow += "set property display " + table + "\n";
  if (sort) oecmbf(msncpy(follow.c_str(), -1), 0);
  return 1;
}

// Header and rows use the same field widths, so change them together. A longer field is not cut
// but pushes the rest of its line to the right.
int vkShowPh4Types() {
  const GVector<Ph4TypeDesc>& types = ChemicalData::defaultPh4Types();
  wrou("%-10s%7s%-30s%-10s\n", "name", "code", "smarts", "color");
  wrou("%s\n", std::string(55, '-').c_str());
  for (int i = 0; i < types.size(); i++)
    wrou("%-10s%7s%-30s%-10s\n", types[i].name.c_str(), types[i].code.c_str(), types[i].smarts.c_str(),
         types[i].color.c_str());
  return 1;
}
