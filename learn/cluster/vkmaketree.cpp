// The make tree command on tables (also make group): a vector set of the
// chosen rows and columns, or a distance matrix from the table header, is
// clustered hierarchically (full or compressed) or into k centres; the tree
// is kept in an index-tree column of the table and its tree order, and on
// request its cluster numbers, are written into integer columns.
#include <cmath>    // for sqrt
#include <cstring>
#include <memory>

#include "base/eval/typedesc.h"
#include "base/values/kivvariant.h"  // for the value kinds
#include "chem/fingerprints/chemfpset.h"
#include "engine/shell/interp/cmwords.h"
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/tablecols.h"
#include "engine/shell/interp/vekenv.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/interp/vocabulary.h"
#include "engine/shell/vars/varfree.h"  // for free_mt
#include "engine/shell/vars/vkvars.h"
#include "engine/util/rdots.h"
#include "engine/util/vkalloc.h"
#include "learn/cluster/evolution.h"
#include "learn/cluster/kcluster.h"
#include "learn/cluster/vkcluster.h"
#include "learn/data/tablevectorset.h"
#include "tables/shell/pitem.h"
#include "tables/shell/shellarrays.h"
#include "tables/shell/vektable.h"

namespace vkmaketree {

// Marks the integer columns this command creates. A later run overwrites the column named in
// split= when it carries this mark; an integer column without it is left alone and the cluster
// numbers go into a newly named column.
constexpr unsigned int kMadeByTree = 0x100;      // column flag of tree columns
constexpr unsigned int kClusteredOptions = 0x1000;
constexpr unsigned int kTableHasTree = 0x4000;
// Compared with the rounded-down estimate of clusteringMemoryMB: 10241 entries give exactly 200
// and stay in full mode, 10242 give 201 and switch to compressed.
constexpr long long kFullClusteringLimitMB = 200;

// Turns the '|'-separated list of linkage names into quoted alternatives, so a|b becomes "a"|"b".
// The loop runs one step past the end of the list so that the last name, which no '|' follows, is
// written too.
KivString syntaxText() {
  KivString s("Syntax: \n make tree T ");
  KivString list(DMatrixCluster::linkageTypeNameList());
  KivString quoted;
  int start = 0;
  for (int k = 0; k <= list.length(); k++) {
    if (k < list.length() && list[k] != '|') continue;
    if (!quoted.isEmpty()) quoted += "|";
    quoted += "\"";
    quoted += list.mid(start, k - start);
    quoted += "\"";
    start = k + 1;
  }
  s += quoted;
  s += " [full] [<options>]\n  make tree [append] T compress [<options>] #compressed hierarchical clustering\n"
       "  make tree [append] T k [<options>] #k-means clustering\n  Options: all\n"
       "           column=<S_columns>\n"
       "           distance=<s_distMatrixFromTableHeaderName> #full clustering only\n"
       "           weight=<R_colweights>  #size should match with [column] option\n"
       "           exact #do not normalize numerical columns\n"
       "           label=<s_labelformat>\n"
       "           matrix #full clustering only\n"
       "           name=<s_name>\n"
       "           select=<I_rows>\n"
       "           separator=<r_splitAt>  #forces split\n"
       "           sort=<s_colname>\n"
       "           split[=<s_colname>]\n";
  return s;
}

bool info() { return settingOn("l_info"); }
bool warn() { return settingOn("l_warn"); }

// The option's array may sit under either of two type codes, so both are tried. Null means the
// option is absent or holds some other type, and callers then act as if it was not given.
const S_VAIIAY* intArrayOption(int code) {
  S_CMWD* w = geopar(code, WD_IARRAYCONST);
  if (!w) w = geopar(code, WD_IARRAY);
  return w ? static_cast<const S_VAIIAY*>(w->value) : nullptr;
}

// Used to map squared distances back to distances. Zero, negative and NaN values all give 0, so a
// slightly negative rounding result cannot put NaN into the tree.
double sqrtOf(double v) { return v > 0 ? std::sqrt(v) : 0.0; }

// Null covers both an unknown name and a column of another type. The index, set in either case,
// tells them apart: a null result with an index of 0 or more means the name is already taken,
// which the split column code relies on.
S_VAIIAY* integerColumnNamed(const S_VATB* t, const KivString& name, int* index = nullptr) {
  int c = columnIndexByName(t, name.c_str(), false, true, false);
  if (index) *index = c;
  if (c < 0 || c >= t->nCol || t->tbty[c] != WD_IARRAYCONST) return nullptr;
  return static_cast<S_VAIIAY*>(t->tb[c]);
}

S_VAPTAY* treeColumn(const S_VATB* t, const KivString& name) {
  int h = columnIndexByName(t, name.c_str(), true, true, false);
  return h < 0 ? nullptr : VekEnv::getTableParray(t, h, PT_TREE, true);
}

// The tree column's name: "cluster", or the name of a tree header that
// begins with it, made a free name when the shell name is taken otherwise.
KivString treeColumnName(S_VATB* t) {
  VekTable table(t);
  KivString name("cluster");
  S_VAPTAY* found = table.findParrayHeaderByNameStart("cluster", PT_TREE, nullptr);
  if (found) name = KivString(checkcolname(found->name));
  KivString full(t->name);
  full += ".";
  full += name;
  int type = 0;
  void* v = fnimnaValue(full.c_str(), &type);
  // The name is kept when the shell knows nothing under table.name, or when what it finds there is
  // an array of trees that can take another item. Otherwise a new column name is derived from it.
  bool free = !v || type == WD_UNKNOWN || type == 0;
  bool trees = v && (type == WD_PARRAY || type == WD_PARRAYCONST) && static_cast<S_VAPTAY*>(v)->itemKind == PT_TREE;
  if (!free && !trees) name = table.validNewColumnName(name, WD_UNKNOWN, nullptr);
  return name;
}

// Lets the unique_ptr in vkMakeClustering delete the vector set on its many early returns.
struct Release {
  void operator()(VectorSet* v) const { delete v; }
};

}  // namespace vkmaketree

using namespace vkmaketree;

// Counts 100 bytes per entry plus a 4-byte float per pair, in whole megabytes rounded down. For n
// = 10000 that is 1,000,000 + 199,980,000 bytes, giving 191. The argument is long long because n *
// (n - 1) would overflow an int from n = 46342 on.
long long clusteringMemoryMB(long long n) {
  if (n < 0) n = 0;
  long long pairs = n * (n - 1) / 2;
  return (n * 100 + 4 * pairs) >> 20;
}

// AtoB leads from a clustering entry to its table row, BtoA from a row back to its entry, or -1
// for a row not selected. Without a selection both are the identity. With 5 rows and AtoB = {4, 2,
// 4}, BtoA becomes {-1, -1, 1, -1, 2}: row 4 appears twice and keeps its later entry, 2.
Mapping mapSelectColumns(const S_VAIIAY* rows, const S_VATB* table) {
  int R = table ? table->nRow : 0;
  Mapping m;
  if (!rows) {
    NumVector<int> id(R);
    for (int r = 0; r < R; r++) id.setAt(r, r);
    m.AtoB = id;
    m.BtoA = id.makeCopy();
    return m;
  }
  NumVector<int> targets(rows->size);
  for (int i = 0; i < rows->size; i++) targets.setAt(i, rows->pt[i]);
  m = Mapping(targets, R, true, 1);
  int nulls = 0;
  NumVector<int> inverse(R, -1);
  // Entries that point to no row are dropped before the inverse is built, so entry numbers are
  // already the compact ones that the vector set and the tree will use.
  m.AtoB = Mapping::removeNulls(m.AtoB, inverse, &nulls);
  // The inverse holds the last mention of a row named more than once.
  NumVector<int> last(R, -1);
  for (int i = 0; i < m.AtoB.size(); i++)
    if (m.AtoB[i] >= 0 && m.AtoB[i] < R) last.setAt(m.AtoB[i], i);
  m.BtoA = last;
  if (nulls > 0 && warn()) wrwarn(" Warning> %d lines excluded from 'select' list \n", nulls);
  return m;
}

namespace vkmaketree {

// The progress calls take an int, while the number of pairs passes the int range beyond 65536
// entries; larger counts are clamped to the maximum instead of wrapping negative.
int progressStep(long long v) { return v > 0x7fffffffLL ? 0x7fffffff : static_cast<int>(v); }

}  // namespace vkmaketree

// Writes rows[i][k] for k > i and leaves the diagonal and the lower half untouched. A non-empty
// index picks which vectors to compare, one pair at a time; an empty one means all vectors and
// uses the faster row-wise path. Returns false when the progress call asks to stop, and the matrix
// is then only partly filled.
bool fillDissMatrixUpper(VectorSet* vectors, float** rows, const NumVector<int>& index) {
  bool indexed = !index.isEmpty();
  int m = indexed ? index.size() : vectors->nofVectors;
  rdots("Calculating distance matrix", progressStep(static_cast<long long>(m) * (m - 1) / 2));
  // The accelerated mode is switched on only for the row-wise path and has to be switched off on
  // both ways out, after an interruption as well as at the normal end.
  if (!indexed) vectors->accelerateDiss(true);
  for (int i = 0; i + 1 < m; i++) {
    if (indexed) {
      for (int k = i + 1; k < m; k++) rows[i][k] = static_cast<float>(vectors->diss(index[i], index[k]));
    } else {
      vectors->fillDissRow(i, rows[i], i + 1, m - 1 - i);
    }
    // i * (2m - i - 1) / 2 is the number of pairs in the rows before i: for m = 5 and i = 2 it is
    // 7, that is 4 + 3. The 2LL keeps the product in 64 bits.
    if (rdots(".", progressStep(static_cast<long long>(i) * (2LL * m - i - 1) / 2))) {
      rdots("\n", -1);
      if (!indexed) vectors->accelerateDiss(false);
      return false;
    }
  }
  if (!indexed) vectors->accelerateDiss(false);
  rdots("\n", -1);
  return true;
}

// Computes each pair once in the upper half, then mirrors it below the diagonal. If the first step
// is interrupted the lower half is never written, and the caller has to free the rows.
bool fillDissMatrixFull(VectorSet* vectors, float** rows) {
  if (!fillDissMatrixUpper(vectors, rows, NumVector<int>())) return false;
  const int n = vectors->nofVectors;
  for (int i = 0; i < n; i++) {
    rows[i][i] = 0;
    for (int k = i + 1; k < n; k++) rows[k][i] = rows[i][k];
  }
  return true;
}

// The same calculation for packed storage. The matrix must have been allocated, since its n sets
// the size.
bool fillDissMatrixUpper(VectorSet* vectors, UpperMatrix& um) {
  int m = um.n;
  rdots("Calculating distance matrix", progressStep(static_cast<long long>(m) * (m - 1) / 2));
  vectors->accelerateDiss(true);
  // fillDissRow writes into a plain float row, so a row passes through this buffer before going
  // into the packed matrix. It has the full length m because values land at their absolute index
  // k, not at k - i - 1.
  std::vector<float> row(static_cast<size_t>(m));
  for (int i = 0; i + 1 < m; i++) {
    vectors->fillDissRow(i, row.data(), i + 1, m - 1 - i);
    for (int k = i + 1; k < m; k++) um.at(i, k) = row[static_cast<size_t>(k)];
    if (rdots(".", progressStep(static_cast<long long>(i) * (2LL * m - i - 1) / 2))) {
      rdots("\n", -1);
      vectors->accelerateDiss(false);
      return false;
    }
  }
  vectors->accelerateDiss(false);
  rdots("\n", -1);
  return true;
}

// Control runs from the selected rows to a vector set, from there to a cluster root, which a
// VekIndexTree item takes over, and then to the table header. The order and split columns come
// last because their names are stored in the item and their values come from the finished tree. An
// interrupted or failed clustering returns 1 without touching the table; a failed allocation
// returns 0.
int vkMakeClustering(S_VATB* t) {
  KivString syntax = syntaxText();
  if (!t) t = gecmtb(nullptr);
  if (!t) return wrer(" [3911] table required. %s", syntax.c_str());
  const int R = t->nRow;
  if (gecmop(cm_print)) return wrou("%s\n", syntax.c_str()), 1;
  if (sh->noMemory) return 0;
  int chemical = findParrayColumn(t, PT_MOL);
  KivString treeName = treeColumnName(t);

  Mapping rows = mapSelectColumns(intArrayOption(cm_select), t);
  const int N = rows.AtoB.size();
  if (N < 1) return wrer(" [3928] No valid rows selected for clustering. %s", syntax.c_str());

  KivStringVector columnNames = sarrayAsVec_gecmar(cm_column);
  NumVector<double> weights = rarrayAsVec_gecmar(cm_weight);
  // Weights are matched with columns by position, so they are refused unless the column list has
  // the same length.
  if (!weights.isNull() && weights.size() != columnNames.size())
    return wrer("[3931] '%s' option requires specified 'column' option of the same size. %s", "weight", syntax.c_str());

  const bool regression = gecmop(cm_regression) != 0;
  const bool useAll = gecmop(cm_all) != 0;
  const bool exact = gecmop(cm_exact) != 0;
  const bool pharmacophore = gecmop(cm_pharmacophore) != 0;
  const bool compress = gecmop(cm_compress) != 0;
  const bool full = gecmop(cm_full) != 0;
  const bool append = gecmop(cm_append) != 0;
  const bool keepMatrix = gecmop(cm_matrix) != 0;
  const bool evolution = gecmop(cm_evolution) != 0;
  const char* distanceName = geopst(cm_distance);
  KivString distance(distanceName ? distanceName : "");
  // Tells whether the dissimilarities are squared. The root is told before clustering, and a
  // hierarchical tree has its heights brought back to distances afterwards. For table columns
  // without the regression option it is decided again below, from the column types.
  bool squared = regression;

  std::unique_ptr<VectorSet, Release> vs;
  // With distance= no vector set is built and vs stays null, so the code below may use it only in
  // branches where no distance matrix was named.
  if (!distanceName) {
    // Chemical fingerprints are the default when the table has a molecule column; naming columns
    // or giving the all option leads to the general table vectors instead.
    if (!useAll && columnNames.isNull() && chemical >= 0) {
      vs.reset(newChemFPVectorSet(static_cast<S_VAPTAY*>(t->tb[chemical]), rows.AtoB, pharmacophore ? 1 : 0));
    } else {
      TypeDesc allowed;
      for (int kind : {KV_Int, KV_Real, KV_LVector, KV_IVector, KV_RVector, KV_SparseIVector, KV_SparseRVector,
                       KV_Chemical})
        allowed.setBit(kind);
      VekTable table(t);
      NumVector<int> columns = VekTableVectorSet::parseColumnList(table, allowed, columnNames, nullptr, nullptr);
      // Applies only to automatically chosen columns. Otherwise the order and cluster numbers
      // written by an earlier run would be clustered as if they were data. A column the user names
      // explicitly is kept.
      if (columnNames.isNull()) {
        // The companions of trees kept already are no data.
        S_VAPTAY* kept = treeColumn(t, treeName);
        for (int i = 0; kept && i < kept->size; i++) {
          VekIndexTree* item = static_cast<VekIndexTree*>(kept->pt[i]);
          if (!item) continue;
          for (int kind : {VekIndexTree::OrderColumn, VekIndexTree::SplitColumn}) {
            int c = columnIndexByName(t, item->nameOf(kind).c_str(), false, true, false);
            NumVector<int> left(0);
            for (int k = 0; k < columns.size(); k++)
              if (columns[k] != c) left.append(columns[k]);
            columns = left;
          }
        }
      }
      if (columns.isEmpty()) return wrer("[4024] no data available.\n");
      if (!regression) {
        // One column that is neither a plain integer nor a plain real array is enough to treat the
        // dissimilarities as not squared.
        bool allPlain = true;
        for (int k = 0; k < columns.size(); k++)
          allPlain = allPlain && (t->tbty[columns[k]] == WD_IARRAYCONST || t->tbty[columns[k]] == WD_RARRAYCONST);
        squared = allPlain;
        if (squared && info())
          wrou(" Info> mapping the tree to be in distance scale (distance matrix contains squared Euclidean "
               "distances).\n");
      }
      vs.reset(VekTableVectorSet::createVectorSet(table, nullptr, rows.AtoB, nullptr, columns, weights,
                                                  exact ? KN_None : KN_Range));
    }
    if (!vs) return 0;
  }

  // The mode: compressed, k centres or full.
  S_CMWD* kWord = gecmar(WD_INTCONST);
  int K = kWord ? static_cast<int>(kWord->code) : 0;
  // The compress option wins over a number. The memory estimate is consulted only when compress, a
  // number and full are all absent, so full forces the full mode at any size.
  bool kcentres = !compress && kWord && K >= 1;
  bool compressed = compress;
  if (!compress && !kWord && !full) {
    long long mb = clusteringMemoryMB(N);
    if (mb > kFullClusteringLimitMB) {
      compressed = true;
      if (info()) wrou(" Info> can not find %lld MB memory for full clustering, switching to compressed mode\n", mb);
    }
  }
  // Both modes read the vector set, which does not exist here. The compressed flag may come from
  // the memory estimate as well as from the option.
  if (distanceName && (compressed || kcentres))
    return wrer(" distance matrix '%s' can be used for full clustering only. %s", distanceName, syntax.c_str());

  VekIndexTree* item = nullptr;
  // A raw allocation that stays ours until the new matrix header takes it, so each failure exit
  // before that point has to free it.
  float** keptRows = nullptr;
  int keptSize = 0;
  if (kcentres) {
    if (K > N) {
      if (warn()) wrwarn(" Warning> invalid K value %d (> data size %d), changed to %d \n", K, N, N);
      K = N;
    }
    // Checked after K is reduced to N: with one selected row, K = 3 first becomes 1 and is then
    // refused here.
    if (K < 2) return wrer(" K=%d gives no clusters to split into. %s", K, syntax.c_str());
    KCluster* kc = new KCluster;
    kc->squaredDistances = squared;
    if (!kc->clusterizeFarthestFirst(vs.get(), K, -1.0, rdots, wrou_info_strz,
                                     settingOn("l_bug") ? wrou_info_strz : nullptr)) {
      delete kc;
      return 1;
    }
    kc->options |= kClusteredOptions;
    item = new VekIndexTree(kc);
  } else {
    S_VAMT* header = nullptr;
    if (distanceName) {
      int h = columnIndexByName(t, checkcolname(distanceName), true, true, false);
      if (h >= t->nCol && h < t->nCol + t->nHeader && t->tbty[h] == WD_MATRIXCONST)
        header = static_cast<S_VAMT*>(t->tb[h]);
      // A matrix smaller than the rows to cluster would be read past its end.
      if (!header || !header->mt || header->rows < N || header->cols < N)
        return wrer(" [4005] distance matrix '%s' not found\n", distanceName);
    }
    KivString mergeName(gecmst("upgma"));
    mergeName.makeLower();
    int mergeType = DMatrixCluster::typeByName(mergeName.c_str());
    // The linkage name is not checked in compressed mode, because clusterizeVS takes no merge
    // type.
    if (!compressed && (mergeType <= DMatrixCluster::Unknown || mergeType >= DMatrixCluster::NoType))
      return wrer(" unknown merge type \"%s\". %s", mergeName.c_str(), syntax.c_str());
    std::unique_ptr<DMatrixCluster> dc(new DMatrixCluster(IndexTreeRoot::Cluster));
    dc->squaredDistances = squared;
    if (!compressed) {
      bool ok = true;
      // A matrix from the header takes precedence over the matrix option, so in that case nothing
      // is calculated or added to the table.
      if (header) {
        ok = dc->setMatrix(N, header->mt);
      } else if (keepMatrix) {
        // Room for every table row and every selected entry: select= may
        // name rows more than once.
        keptSize = R > N ? R : N;
        keptRows = reinterpret_cast<float**>(new0_mt(keptSize, keptSize, sizeof(float)));
        if (!keptRows) return 0;
        if (!fillDissMatrixFull(vs.get(), keptRows)) {
          free_mt(keptRows);
          return 1;
        }
        ok = dc->setMatrix(N, keptRows);
      } else {
        UpperMatrix m;
        if (!m.alloc(N)) return 0;
        if (!fillDissMatrixUpper(vs.get(), m)) return 1;
        // A single entry has no pairs, so a refusal of the matrix is not treated as an error for N
        // = 1.
        ok = dc->setUpperMatrix(std::move(m)) || N == 1;
      }
      if (!ok) {
        if (keptRows) free_mt(keptRows);
        return 0;
      }
    }
    bool clustered = compressed ? dc->clusterizeVS(vs.get(), rdots, wrou_info_strz) : dc->clusterize(mergeType, rdots);
    if (!clustered) {
      if (keptRows) free_mt(keptRows);
      return 1;
    }
    dc->options |= kClusteredOptions;
    // Done after clustering, so the merges are decided on squared values and only the finished
    // heights change: a height of 9 becomes 3.
    if (squared) dc->modifyDistance(sqrtOf);
    IndexTreeRoot* top = dc.release();
    // Rebuilds the finished tree as an evolution tree. The copy starts at half the root distance,
    // as a joining distance in UPGMA covers both sides: 8 at the root is passed as 4. The leaf
    // count is read and the nodes are copied before the cluster object is deleted, and the new
    // tree needs its own order and entry map.
    if (evolution) {
      DMatrixCluster* c = static_cast<DMatrixCluster*>(top);
      Evolution* ev = new Evolution;
      int entries = c->nofLeaves;
      ev->init(Evolution::copyUPGMA_h(c->root, c->root->distance / 2), entries);
      ev->setOrder(ev->root, 0);
      ev->rebuildEntryOrder();
      ev->options |= kClusteredOptions;
      delete c;
      top = ev;
      // From here on the tree is stored and looked up under this header name instead of the one
      // chosen at the start.
      treeName = KivString("evolution");
    }
    item = new VekIndexTree(top);
    if (distanceName) {
      item->setTableColName(VekIndexTree::DistanceMatrix, t->name, checkcolname(distanceName));
    } else if (keptRows) {
      KivString matrixName = item->uniqueName(t, "dimt_", VekIndexTree::DistanceMatrix, true, -1);
      S_VAMT* m = static_cast<S_VAMT*>(addNewHeader(t, WD_MATRIXCONST, matrixName, -1, nullptr));
      if (!m) {
        free_mt(keptRows);
        delete item;
        return wrer(" [3912] cannot append header. %s", syntax.c_str());
      }
      // Whatever matrix the new header came with is freed before its pointer is replaced. After
      // the assignment the header owns the rows, and clearing keptRows records that.
      if (m->mt) free_mt(m->mt);
      m->mt = keptRows;
      m->rows = keptSize;
      m->cols = keptSize;
      keptRows = nullptr;
      if (info())
        wrou(" Info> Matrix '%s' (cluster distance matrix) has been appended to table %s header\n", matrixName.c_str(),
             t->name);
    }
  }
  // Nothing below reads the vectors, so their memory is given back before the table grows.
  vs.reset();

  const char* rootName = geopst(cm_name);
  item->root->name = rootName ? KivString(rootName) : KivString();
  const char* label = geopst(cm_label);
  if (label) item->setName(VekIndexTree::LabelFormat, KivString(label));
  const char* sortName = geopst(cm_sort);
  KivString sortColumn(sortName ? sortName : "");

  // When trees are not being appended, the new tree writes into the order column of the last one
  // kept instead of adding another. The name must be read before the new item is stored, since the
  // old items may not outlive that call.
  KivString reuseOrder;
  if (!append) {
    S_VAPTAY* kept = treeColumn(t, treeName);
    if (kept && kept->size > 0 && kept->pt[kept->size - 1])
      reuseOrder = static_cast<VekIndexTree*>(kept->pt[kept->size - 1])->nameOf(VekIndexTree::OrderColumn);
  }
  // Until this call succeeds the item is ours to delete. Afterwards it belongs to the table
  // header, so the later error returns leave it there.
  int treeIndex = VekEnv::appendToParrayHeader(t, treeName.c_str(), PT_TREE, item, 0, !append);
  if (treeIndex < 0) {
    delete item;
    return wrer(" [3915] problems with appending to table header \"%s\" or it has a wrong type", treeName.c_str());
  }
  S_VAPTAY* trees = treeColumn(t, treeName);
  int itemNumber = trees ? trees->size : 1;

  // c stays null when the root offers no hierarchical tree. Sorting is then skipped and the order
  // column is filled with zeros.
  DMatrixCluster* c = item->clustering();
  if (!c && item->root->kind == IndexTreeRoot::Evolution) c = static_cast<DMatrixCluster*>(item->root);
  if (sortName && c && c->root) {
    int col = columnIndexByName(t, checkcolname(sortName), false, true, false);
    if (col < 0) {
      if (warn()) wrwarn(" Warning> unable to sort: column %s not found\n", sortName);
    } else if (t->tbty[col] == WD_RARRAYCONST || t->tbty[col] == WD_IARRAYCONST) {
      // The sort keys are indexed by position in the tree, not by entry or row. If entry 0 is
      // table row 7 and stands at position 2, values[2] receives the column's value from row 7.
      // Positions that get no value keep 0.
      std::vector<double> values(static_cast<size_t>(c->entryOrder.sizeB() > 0 ? c->entryOrder.sizeB() : 0), 0.0);
      for (int i = 0; i < N; i++) {
        int p = i < c->entryOrder.sizeA() ? c->entryOrder.AtoB[i] : -1;
        int r = rows.AtoB[i];
        if (p < 0 || p >= static_cast<int>(values.size()) || r < 0) continue;
        values[static_cast<size_t>(p)] = t->tbty[col] == WD_RARRAYCONST
                                             ? static_cast<S_VADBAY*>(t->tb[col])->pt[r]
                                             : static_cast<S_VAIIAY*>(t->tb[col])->pt[r];
      }
      item->setTableColName(VekIndexTree::SortColumn, t->name, checkcolname(sortName));
      c->sortBy_h(c->root, values.data());
      // Sorting moves branches, so positions are numbered again and the entry map rebuilt from
      // them; without both steps the order column would still show the unsorted tree.
      c->setOrder(c->root, 0);
      c->rebuildEntryOrder();
    } else if (warn()) {
      wrwarn(" Warning> unable to sort: column %s has unsupported type\n", sortName);
    }
  }

  // The split column's name.
  bool cut = false;
  double level = 0.0;
  S_CMWD* sep = geopar(cm_separator, WD_REALCONST);
  // The level may be typed as a real or an integer; separator=3 is taken as 3.0.
  if (!sep) sep = geopar(cm_separator, WD_INTCONST);
  if (sep) {
    cut = true;
    level = sep->type == WD_REALCONST ? sep->real : static_cast<double>(sep->code);
  }
  KivString splitName;
  const char* splitText = gecmopst(cm_split, "");
  // Three cases: a text names the column, an empty text or a separator alone asks for a generated
  // name beginning with cl, and with neither there is no split column.
  if (splitText && *splitText) {
    splitName = VekEnv::getGoodVekName(checkcolname(splitText), t, -1);
    splitName = KivString(checkcolname(splitName.c_str()));
    item->setTableColName(VekIndexTree::SplitColumn, t->name, splitName.c_str());
  } else if (splitText || cut) {
    splitName = item->uniqueName(t, "cl", VekIndexTree::SplitColumn, true, 0);
  }

  // The tree-order column.
  S_VAIIAY* order = reuseOrder.isEmpty() ? nullptr : integerColumnNamed(t, reuseOrder);
  if (order) {
    item->setName(VekIndexTree::OrderColumn, reuseOrder);
    if (info()) wrou(" Info> Column '%s' will be used for storing record numbers in the tree order %s.\n",
                     reuseOrder.c_str(), t->name);
  } else {
    KivString orderName = item->uniqueName(t, "ord", VekIndexTree::OrderColumn, true, 0);
    order = static_cast<S_VAIIAY*>(addNewColumn(t, WD_IARRAY, orderName, -1, nullptr));
    if (!order) return wrer(" [3916] cannot append cluster order column (%s).", orderName.c_str());
    order->flags |= kMadeByTree;
    if (info()) wrou(" Info> Column '%s' (record number in the tree order) has been appended to table %s.\n",
                     orderName.c_str(), t->name);
  }
  // Goes from row to entry to tree position and stores the position counted from 1. A row whose
  // entry stands at position 0 gets 1; a row that was not selected gets 0.
  for (int r = 0; r < R && r < order->size; r++) {
    int e = r < rows.BtoA.size() ? rows.BtoA[r] : -1;
    int p = c && e >= 0 && e < c->entryOrder.sizeA() ? c->entryOrder.AtoB[e] : -1;
    order->pt[r] = p >= 0 ? p + 1 : 0;
  }

  if (!splitName.isEmpty()) {
    int index = -1;
    S_VAIIAY* split = integerColumnNamed(t, splitName, &index);
    // An integer column that this command did not make is never overwritten. The index is reset
    // along with the name, because it described the old name and would trigger a second renaming
    // below.
    if (split && !(split->flags & kMadeByTree)) {
      splitName = item->uniqueName(t, "cl", VekIndexTree::SplitColumn, true, 0);
      split = nullptr;
      index = -1;
    }
    if (!split) {
      // Null with a valid index means a column of another type already holds the name, so a free
      // one is needed.
      if (index >= 0) splitName = item->uniqueName(t, "cl", VekIndexTree::SplitColumn, true, 0);
      split = static_cast<S_VAIIAY*>(addNewColumn(t, WD_IARRAY, splitName, -1, nullptr));
      if (!split) return wrer(" [3916] cannot append cluster split column (%s).", splitName.c_str());
      split->flags |= kMadeByTree;
    }
    // Stored again because the name may have changed since it was first set, and it has to be
    // right before splitAt, which is given only the table and the level. Without a separator the
    // column starts with zeros, which also clears the numbers of an earlier run.
    item->setTableColName(VekIndexTree::SplitColumn, t->name, splitName.c_str());
    if (cut)
      item->splitAt(t, level);
    else
      for (int r = 0; r < split->size; r++) split->pt[r] = 0;
    if (info()) wrou(" Info> Column '%s' (cluster number) has been appended to table %s\n", splitName.c_str(), t->name);
  }

  t->flags |= kTableHasTree;
  // Leaves the number of the new tree in i_out, counted from 1, so that a script can address it
  // with the same index the message below prints.
  setSettingInteger("i_out", itemNumber);
  if (info()) wrou(" Info> Tree '%s.%s[%d]' has been successfully created\n", t->name, treeName.c_str(), itemNumber);
  return 1;
}
