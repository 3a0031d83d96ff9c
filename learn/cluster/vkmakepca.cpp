// The make pca and make weight commands on tables: principal-component
// score columns (with the column contributions as a header matrix on
// request and the cumulative explained variance in R_out), and per-row
// weights from a kernel density or an alignment-score rule over a square
// matrix of the rows.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "base/eval/typedesc.h"
#include "base/values/kivvariant.h"  // for the value kinds
#include "engine/functions/text/hscore.h"
#include "engine/shell/interp/cmwords.h"
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/interp/vocabulary.h"
#include "engine/shell/vars/vardelete.h"
#include "engine/shell/vars/varfree.h"  // for free_mt
#include "engine/shell/vars/vkvars.h"
#include "engine/util/rdots.h"
#include "engine/util/vkalloc.h"
#include "learn/cluster/vkcluster.h"
#include "learn/data/tablevectorset.h"
#include "learn/models/naivedensity.h"
#include "learn/models/pcrmachine.h"
#include "tables/shell/shellarrays.h"
#include "tables/shell/vektable.h"

namespace vkmakepca {

constexpr unsigned int kMadeByCommand = 0x100;  // column flag of command-made columns

bool info() { return settingOn("l_info"); }
bool warn() { return settingOn("l_warn"); }

// Looks for an array given as a constant first, then for a named one; null when the option is
// absent.
const S_VAIIAY* intArrayOption(int code) {
  S_CMWD* w = geopar(code, WD_IARRAYCONST);
  if (!w) w = geopar(code, WD_IARRAY);
  return w ? static_cast<const S_VAIIAY*>(w->value) : nullptr;
}

// The defaults 3 and 0.01 are printed from here but applied in makePCA, so both places must change
// together.
std::string pcaSyntax() {
  char s[512];
  std::snprintf(s, sizeof s,
                "Syntax: \n  make pca [append] T [i_nPC=%d] [r_tradeoff=%lf] [<options>]\n  Options: \n"
                "           name=s_pca_col_prefix\n           select=I_rows\n           column=S_columnNames\n"
                "           weight=s_matrixname_with_column_contributions\n",
                3, 0.01);
  return s;
}

const char kWeightSyntax[] =
    "Syntax: \n make weight <T> <M_dimt>|column=<S_columns> [<s_type='kde'>] [name=<s_colname>]\n";

// A name of prefix followed by decimal digits only: a component column.
bool isComponentName(const char* name, const std::string& prefix) {
  // With the prefix "PC", "PC12" matches, while "PC", "PCx" and "PC1a" do not.
  if (std::strncmp(name, prefix.c_str(), prefix.size()) != 0) return false;
  const char* p = name + prefix.size();
  if (!*p) return false;
  for (; *p; p++)
    if (*p < '0' || *p > '9') return false;
  return true;
}

// Earlier runs' component columns go; the other command-made columns (tree
// order, cluster numbers, weights) are data of other commands and stay.
void dropComponentColumns(S_VATB* t, const std::string& prefix) {
  // The names are collected before anything is deleted, because deleting a column changes the
  // arrays this loop walks through.
  std::vector<std::string> names;
  for (int c = 0; c < t->nCol; c++) {
    if (t->tbty[c] != WD_RARRAYCONST) continue;
    const S_VADBAY* a = static_cast<const S_VADBAY*>(t->tb[c]);
    if (!a || !(a->flags & kMadeByCommand)) continue;
    if (isComponentName(checkcolname(a->name), prefix)) names.push_back(std::string(t->name) + "." + checkcolname(a->name));
  }
  for (const std::string& full : names) {
    // The index is looked up again for each name, since an earlier deletion may have moved the
    // remaining arrays.
    int index = -1;
    if (fnimna(full.c_str(), &index) == WD_RARRAY && index >= 0) dtRarray(index);
  }
}

// The numeric and vector kinds serve both commands; makePCA also admits chemical columns,
// makeWeights does not.
TypeDesc kinds(bool chemical) {
  TypeDesc allowed;
  for (int kind : {KV_Int, KV_Real, KV_LVector, KV_IVector, KV_RVector, KV_SparseIVector, KV_SparseRVector})
    allowed.setBit(kind);
  if (chemical) allowed.setBit(KV_Chemical);
  return allowed;
}

NumVector<int> withoutCommandColumns(const S_VATB* t, const NumVector<int>& columns) {
  NumVector<int> kept(0);
  for (int k = 0; k < columns.size(); k++) {
    int c = columns[k];
    // The flag is read through the common head of the column types. An index outside the table, or
    // a column without data, is passed on unchanged.
    const S_VAANY* a = c >= 0 && c < t->nCol ? static_cast<const S_VAANY*>(t->tb[c]) : nullptr;
    if (a && (a->flags & kMadeByCommand)) continue;
    kept.append(c);
  }
  return kept;
}

struct Release {
  void operator()(VectorSet* v) const { delete v; }
};

// R_out holds values; 0 after the no-memory message.
int storeRout(const std::vector<double>& values) {
  int type = 0;
  S_VADBAY* r = static_cast<S_VADBAY*>(fnimnaValue("R_out", &type));
  // A missing R_out, or one of another type, is no error: the result columns stand without it.
  if (!r || type != WD_RARRAY) return 1;
  // The text attached to the old values goes, as it would not describe the new ones.
  std::free(r->spec);
  r->spec = nullptr;
  int n = static_cast<int>(values.size());
  if (n == 0) {
    std::free(r->pt);
    r->pt = nullptr;
    r->size = 0;
    return 1;
  }
  if (r->size != n || !r->pt) {
    if (!NREALLOC(r->pt, double, n)) {
      // The size is cleared so that it does not promise values that could not be allocated.
      r->size = 0;
      return 0;
    }
    r->size = n;
  }
  for (int i = 0; i < n; i++) r->pt[i] = values[static_cast<size_t>(i)];
  return 1;
}

// The contributions as rows of a header matrix of the table.
void storeContributions(S_VATB* t, const char* wanted, const GVector<NumVector<double> >& loadings) {
  const int K = loadings.size();
  if (K < 1) return;
  const int d = loadings[0].size();
  VekTable table(t);
  int index = -1;
  KivString name = table.validNewColumnName(KivString(wanted), WD_MATRIX, &index);
  S_VAMT* m = nullptr;
  if (index >= 0) {
    int type = 0;
    std::string full = std::string(t->name) + "." + name.c_str();
    m = static_cast<S_VAMT*>(fnimnaValue(full.c_str(), &type));
    if (type != WD_MATRIX) m = nullptr;
  } else {
    m = table.addMatrixHeader(name, K, d, -1);
  }
  if (!m || !m->mt) return;
  // A kept matrix of another size takes what fits.
  if ((m->rows != K || m->cols != d) && warn())
    wrwarn(" Warning> matrix '%s' is [%d,%d], contributions are [%d,%d]\n", name.c_str(), m->rows, m->cols, K, d);
  // With a kept [2,5] matrix and contributions of [3,4], rows 0 and 1 get their first four values;
  // the fifth column keeps its old content and the third component is not stored.
  for (int k = 0; k < K && k < m->rows; k++)
    for (int j = 0; j < d && j < m->cols && j < loadings[k].size(); j++) m->mt[k][j] = static_cast<float>(loadings[k][j]);
}

// Reads the options, computes the components over the chosen rows and columns, then writes in this
// order: score columns, R_out, contribution matrix. Errors return the value of wrer.
int makePCA() {
  const std::string syntax = pcaSyntax();
  S_VATB* t = gecmtb(nullptr);
  if (gecmop(cm_print)) return wrou("%s\n", syntax.c_str()), 1;
  if (!t) return wrer(" [3911] table required. %s", syntax.c_str());
  const int R = t->nRow;
  const bool append = gecmop(cm_append) != 0;
  const char* prefixText = geopst(cm_name);
  const std::string prefix = prefixText && *prefixText ? prefixText : "PC";
  const char* weightText = geopst(cm_weight);
  const std::string weightName = weightText ? weightText : "";
  // Has to come before the columns are chosen and added: old scores must not be read as input, and
  // the names PC1, PC2 and so on must be free again.
  if (!append) dropComponentColumns(t, prefix);

  // The two numbers are told apart by type and not by place: an integer constant is the number of
  // components, a real constant the tradeoff.
  S_CMWD* countWord = gecmar(WD_INTCONST);
  const int count = countWord ? static_cast<int>(countWord->code) : 3;
  if (count < 0) return wrer(" [3948] negative number of PC (%d) not supported. %s", count, syntax.c_str());
  S_CMWD* tradeoffWord = gecmar(WD_REALCONST);
  double tradeoff = tradeoffWord ? tradeoffWord->real : 0.01;
  if (tradeoff < 0) {
    tradeoff = 0;
    if (warn()) wrwarn(" Warning> tradeoff should be in [0.,1.] range. Set to 0.\n");
  } else if (tradeoff > 1) {
    tradeoff = 1;
    if (warn()) wrwarn(" Warning> tradeoff should be in [0.,1.] range. Set to 1.\n");
  }

  const S_VAIIAY* select = intArrayOption(cm_select);
  // AtoB leads from the position in the selection to the table row, and is used again below to put
  // the scores back.
  Mapping rows = mapSelectColumns(select, t);
  VekTable table(t);
  KivStringVector names = sarrayAsVec_gecmar(cm_column);
  NumVector<int> columns = VekTableVectorSet::parseColumnList(table, kinds(true), names, nullptr, nullptr);
  // Unnamed, the columns other commands derived (tree order, clusters,
  // components of an appended run) are results, not data.
  if (names.isNull()) columns = withoutCommandColumns(t, columns);
  std::unique_ptr<VectorSet, Release> vs(
      VekTableVectorSet::createVectorSet(table, nullptr, rows.AtoB, nullptr, columns, NumVector<double>(), KN_None));
  if (!vs) return 0;

  NumVector<double> ratios;
  GVector<NumVector<double> > loadings;
  // The contributions are asked for only when a matrix name was given; the null pointer leaves
  // them out.
  GVector<NumVector<double> > scores = SVM::PCRMachine::calcPC(vs.get(), count, tradeoff, &ratios, rdots,
                                                               weightName.empty() ? nullptr : &loadings);
  // Released here because it was built on the table, which gains columns below.
  vs.reset();
  if (scores.isNull() || scores.size() < 1) return wrer(" [3949] unable to PCA \n.");

  // The number of components actually returned is used from here on, not the number asked for.
  const int K = scores.size();
  for (int k = 0; k < K; k++) {
    KivString name((prefix + std::to_string(k + 1)).c_str());
    S_VADBAY* col = static_cast<S_VADBAY*>(addNewColumn(t, WD_RARRAY, name, -1, nullptr));
    if (!col) return wrer(" [3950] cannot append PC column (%s).", name.c_str());
    col->flags |= kMadeByCommand;
    const NumVector<double>& s = scores[k];
    if (!select) {
      for (int r = 0; r < R && r < col->size && r < s.size(); r++) col->pt[r] = s[r];
    } else {
      // Score i belongs to the i-th selected row: with rows 2 and 5 selected AtoB is {1, 4}, so
      // s[1] goes to pt[4]. Unselected rows keep the value the new column started with.
      for (int i = 0; i < s.size() && i < rows.AtoB.size(); i++) {
        int r = rows.AtoB[i];
        if (r >= 0 && r < col->size) col->pt[r] = s[i];
      }
    }
  }

  std::vector<double> cumulative;
  double sum = 0;
  for (int k = 0; k < K; k++) {
    // Ratios of 0.6, 0.25 and 0.1 are stored as 0.6, 0.85 and 0.95 and shown as 60.00%, 85.00%,
    // 95.00%. A component without a ratio adds nothing.
    sum += k < ratios.size() ? ratios[k] : 0.0;
    cumulative.push_back(sum);
  }
  if (info()) {
    std::string line;
    char part[64];
    for (int k = 0; k < K; k++) {
      std::snprintf(part, sizeof part, "%s %.2f%%", k ? "," : "", 100 * cumulative[static_cast<size_t>(k)]);
      line += part;
    }
    wrou(" Info> %d PC columns added to %s (use weights=\"w\" to add %s.w matrix with col contributions). Cumulative "
         "data variance: {%s } Also stored into R_out.\n",
         K, t->name, t->name, line.c_str());
  }
  if (!storeRout(cumulative)) return wrer(" [1102] not enough memory.");
  if (!weightName.empty() && loadings.size() > 0) storeContributions(t, weightName.c_str(), loadings);
  return 1;
}

// The weight column of name= (kept when the table has a real column of that
// name), else a new one named after "W".
S_VADBAY* weightColumn(S_VATB* t) {
  VekTable table(t);
  const char* wanted = geopst(cm_name);
  // Without a name each run gets a fresh column, as the name is made from "W" and not matched with
  // an existing one.
  if (!wanted || !*wanted) return table.addRarrayColumn(table.validNewColumnName(KivString("W"), WD_UNKNOWN, nullptr), -1);
  int index = -1;
  KivString name = table.validNewColumnName(KivString(wanted), WD_RARRAY, &index);
  // A valid index means the table already has a column of this name. It is reused only after the
  // lookup confirms that it is a real array.
  if (index >= 0) {
    int type = 0;
    std::string full = std::string(t->name) + "." + name.c_str();
    S_VADBAY* kept = static_cast<S_VADBAY*>(fnimnaValue(full.c_str(), &type));
    if (kept && type == WD_RARRAY) return kept;
  }
  return table.addRarrayColumn(name, -1);
}

// Keeps empty parts, so the places stay fixed: "kde,,2" gives "kde", "" and "2", and an empty text
// gives one empty part.
std::vector<std::string> splitAtCommas(const std::string& text) {
  std::vector<std::string> parts;
  size_t start = 0;
  for (;;) {
    size_t comma = text.find(',', start);
    parts.push_back(text.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
    if (comma == std::string::npos) break;
    start = comma + 1;
  }
  return parts;
}

// A part that is missing or empty takes the default, so a user can set a later parameter and leave
// the earlier ones open.
std::string element(const std::vector<std::string>& parts, size_t k, const char* byDefault) {
  return k < parts.size() && !parts[k].empty() ? parts[k] : byDefault;
}

// Alignment-score weights: every pair above the score of P-value p3 for
// length p5 adds its boosted share of the pair's self-score mean.
NumVector<double> scoreWeights(int n, float** D, const std::vector<std::string>& parts) {
  // Part 0 is the name of the type, so the parameters start at 1.
  const int p1 = std::atoi(element(parts, 1, "1").c_str());
  const double p2 = std::atof(element(parts, 2, "1.1").c_str());
  const double p3 = std::atof(element(parts, 3, "0.8").c_str());
  const double p4 = std::atof(element(parts, 4, "1.618").c_str());
  const int p5 = std::atoi(element(parts, 5, "65").c_str());
  NumVector<double> w(n);
  // A tiny base weight keeps rows without a qualifying partner above zero.
  for (int i = 0; i < n; i++) w.r(i) = 1e-5 / n;
  const double t = hscorePvalue(p5, p3);
  for (int i = 0; i < n; i++)
    for (int j = 0; j < n; j++) {
      if (i == j) continue;
      // A pair whose self scores do not reach the threshold has no scale.
      double denominator = std::sqrt(static_cast<double>(D[i][i]) * D[j][j]) - t;
      // Written as a negated test so that NaN, as from the root of a negative product, is skipped
      // as well.
      if (!(denominator > 0)) continue;
      // With self scores of 100, a threshold of 20 and a pair score of 60 this is 40 / 80 = 0.5. A
      // normalized score of 1 gives the default boost 1.1^1.618 = 1.17, so the pair adds about
      // 0.58 / n.
      double v = std::max(D[i][j] - t, 0.0) / denominator;
      if (!(v > 0)) continue;
      double z = hscoreNormalize(p5, D[i][j]);
      double f = std::pow(p2, p4 * z);
      // An exponent of 0 turns the sum into a plain count: the weight is then close to the share
      // of rows that score above the threshold with this one.
      v = p1 == 0 ? 1.0 : std::pow(f * v, p1);
      w.r(i) += v / n;
    }
  return w;
}

int makeWeights() {
  S_VATB* t = gecmtb(nullptr);
  if (!t) return wrer(" [3911] table required. %s", kWeightSyntax);
  const int n = t->nRow;
  // The column is found or made before the matrix is checked, but its values are written at the
  // very end, so a reused column keeps its old weights when the command stops early.
  S_VADBAY* column = weightColumn(t);
  if (!column) return 0;

  S_CMWD* mw = gecmar(WD_MATRIXCONST);
  if (!mw) mw = gecmar(WD_MATRIX);
  float** D = nullptr;
  float** owned = nullptr;
  int rowsOfD = 0;
  if (mw) {
    const S_VAMT* m = static_cast<const S_VAMT*>(mw->value);
    if (!m || m->rows != n || m->cols != n)
      return wrer(" [4003] distance matrix has wrong size [%d,%d] vs. [%d,%d]", m ? m->rows : 0, m ? m->cols : 0, n, n);
    // A given matrix is only borrowed; owned stays null, and the guard below then frees nothing.
    D = m->mt;
    rowsOfD = m->rows;
  } else {
    KivStringVector names = sarrayAsVec_gecmar(cm_column);
    if (names.isNull()) return wrer(" [4002] distance matrix not specified. %s", kWeightSyntax);
    VekTable table(t);
    NumVector<int> columns = VekTableVectorSet::parseColumnList(table, kinds(false), names, nullptr, nullptr);
    if (columns.isEmpty()) return wrer(" no data available.\n");
    // Takes the whole table in its own order, so that row r of the matrix is row r of the table.
    NumVector<int> all(n);
    for (int r = 0; r < n; r++) all.r(r) = r;
    std::unique_ptr<VectorSet, Release> vs(
        VekTableVectorSet::createVectorSet(table, nullptr, all, nullptr, columns, NumVector<double>(), KN_None));
    if (!vs) return 0;
    if (n > 0) {
      owned = reinterpret_cast<float**>(new0_mt(n, n, sizeof(float)));
      if (!owned) return 0;
      // An interrupted computation is not an error: the matrix is freed by hand, as the guard does
      // not exist yet, and 1 is returned with no weights written.
      if (!fillDissMatrixFull(vs.get(), owned)) {
        free_mt(owned);
        return 1;
      }
    }
    D = owned;
    rowsOfD = n;
  }
  // Frees the computed matrix on each return from here on, the error returns included.
  struct Free {
    float** m;
    ~Free() {
      if (m) free_mt(m);
    }
  } freeOwned{owned};
  // A table without rows ends here, as no matrix was allocated for it.
  if (rowsOfD < 1 || !D) return 0;

  const std::string type = gecmst("kde");
  const std::vector<std::string> parts = splitAtCommas(type);
  NumVector<double> weights;
  // Only the beginning of the text is compared, 21 being the length of the name, so the parameters
  // may follow after commas.
  if (type.compare(0, 21, "experiment_with_score") == 0) {
    weights = scoreWeights(n, D, parts);
  } else if (type.compare(0, 3, "kde") == 0) {
    // "kde" alone means a bandwidth of 1 and "kde,2.5" one of 2.5. Text that is no number reads as
    // 0 and is refused below.
    const double h = std::atof(element(parts, 1, "1").c_str());
    // A bandwidth that is not positive gives no density, only inf or NaN.
    if (!(h > 0) || !std::isfinite(h)) return wrer(" [4004] bandwidth of density type '%s' must be positive. %s", type.c_str(), kWeightSyntax);
    weights = SVM::NaiveDensity::calcPointDensityByDistanceMatrix(n, D, h);
  } else {
    return wrer("[4004] unknown density type '%s'. %s", type.c_str(), kWeightSyntax);
  }
  // Copied only when there is one weight per row; otherwise the column stays as it was.
  if (weights.size() > 0 && column->size == weights.size())
    for (int r = 0; r < column->size; r++) column->pt[r] = weights[r];
  return 1;
}

}  // namespace vkmakepca

int vkMakePCA() { return vkmakepca::makePCA(); }
int vkMakeWeights() { return vkmakepca::makeWeights(); }
