// The make tree command over its three argument kinds: the guide tree of an
// alignment (or its neighbour-joining tree kept with a table), the
// neighbour-joining tree of a distance matrix drawn as Encapsulated
// PostScript or built as a tree object, and the clustering of a table.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "engine/functions/objects/vekname.h"
#include "engine/objects/model/objtree.h"
#include "engine/sequence/align/msamerge.h"  // the PD_ distance options
#include "engine/sequence/align/njtree.h"    // mknjtree, drnjtree
#include "engine/shell/interp/cmwords.h"
#include "engine/shell/interp/filenames.h"
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/scratch.h"
#include "engine/shell/interp/varcounts.h"  // isdimt
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/interp/vocabulary.h"
#include "engine/shell/vars/vkvars.h"
#include "learn/cluster/aligntree.h"
#include "learn/cluster/treeobject.h"
#include "learn/cluster/vkcluster.h"

namespace treecmd {

// Turns the words of a make tree command into one of several tree builders. vkMakeTree gathers the
// switches into Options and then tries the argument kinds in a fixed order: alignment, matrix,
// table. alignmentTree and the table branch hand over to other modules, while matrixTree does its
// own preparation: labels, a working copy of the distances and the neighbour-joining tree, which
// it then draws to a file or builds as an object. A result of 0 means that nothing was made.
const char* const kUsage =
    "Syntax: UNFINISHED\n make tree <ali> \"ave\"|\"weighted\"|\"min\"|\"max\" [ fast | delete ]\n"
    " make tree <M_dist_nxn> [<S_names_n>] [filename=]<s_epsFileName> # .eps with neighbor-join tree\n"
    " make tree object|name=<s_objName> <M_dist_nxn> [<S_names_n>] [angle=(90:180)] [torsion=(0:180)] [simple] "
    "[size=<distanceMultiplyer>] # VEK obj with neighbor-join tree\n"
    " make tree <t_data> [compress|<k_Min>] [all|column=<S_n>|weight=<R_n>|distance=<s>|select=I_rows|"
    "separator=r_distLimit|sort=<s_colname>|split=<s_clusercolname>]\n";

// distance matters to the guide tree of an alignment alone, number to the drawing alone; del
// serves both the guide tree and the replacement of an object.
struct Options {
  bool number = false;
  bool del = false;
  unsigned long long distance = 0;
};

// Tries the constant form of an argument before the variable form; callers cast the value of
// either to the same structure.
S_CMWD* takeEither(int constant, int variable) {
  S_CMWD* w = gecmar(constant);
  return w ? w : gecmar(variable);
}

// The drawing's file name: given, else the matrix's, else "tree"; ".eps"
// when it has no extension.
std::string drawingName(const char* given, const S_VAMT* m) {
  const char* name = given && *given ? given : (m->name[0] ? m->name : "tree");
  // The parts of the name live in the shell's shared field: finadiv fills it and finacat reads it,
  // so nothing may reuse it in between. A failed split gives an empty string, on which matrixTree
  // stops.
  S_FINA* f = &sh->fina;
  if (!finadiv(name, f)) return std::string();
  return finacat(f, "", *f->ext ? nullptr : ".eps");
}

// The tree object's name: name= or else the matrix's name ("tree" for a
// temporary matrix), made a valid object name either way: both may come
// from a page.
std::string objectName(const char* given, const S_VAMT* m) {
  const char* base = given && *given ? given : isbfcm(m) || !m->name[0] ? "tree" : m->name;
  const char* valid = makeVekName(base, 64, MKNAME_VALID | MKNAME_OBJECT);
  return valid && *valid ? valid : "tree";
}

// Exact, case-sensitive comparison; returns the first match in the shell's object list, or null.
S_OB* objectNamed(const char* name) {
  for (S_OB* ob = sh->firstObject; ob; ob = ob->next)
    if (!std::strcmp(ob->name, name)) return ob;
  return nullptr;
}

int matrixTree(S_VAMT* m, const Options& o) {
  const char* fileName = geopst(cm_filename);
  const char* given = geopst(cm_name);
  const bool object = gecmop(cm_object) != 0;
  const bool simple = gecmop(cm_simple) != 0;
  const unsigned long long graphic = gecmo_(cm_graphic);
  // angle= may hold an array or a single number; both are read, and mkTreeObject receives the
  // array, or null with size 0, beside the number.
  S_CMWD* angles = geopar(cm_angle, WD_RARRAYCONST);
  if (!angles) angles = geopar(cm_angle, WD_RARRAY);
  // simple changes the defaults (30 and 0 instead of 45 and 120) but not values given by the user;
  // phase follows simple alone and has no option.
  double angle = geopdb1(cm_angle, simple ? 30.0 : 45.0);
  double torsion = geopdb1(cm_torsion, simple ? 0.0 : 120.0);
  double size = geopdb1(cm_size, 0.0);
  double phase = simple ? 180.0 : 120.0;
  S_VASTAY* names = nullptr;
  if (S_CMWD* w = takeEither(WD_SARRAYCONST, WD_SARRAY)) names = static_cast<S_VASTAY*>(w->value);
  // The unnamed string counts as the file name only if filename= gave none.
  if (!fileName) fileName = gecmst(nullptr);

  const int n = m->rows;
  if (!m->mt || !isdimt(m->mt, m->rows, m->cols)) return 0;
  if (names && names->size != n)
    return wrer("[1949] name-array [%d] does not match the matrix [%d:%d] ", names->size, n, n);
  std::vector<std::string> numbers;
  std::vector<char*> labels(static_cast<size_t>(n));
  if (!names) {
    // labels will point into these strings, so the vector gets its full size now and must outlive
    // every use of labels. Without names, three rows are labelled 1, 2 and 3.
    numbers.resize(static_cast<size_t>(n));
    for (int i = 0; i < n; i++) numbers[static_cast<size_t>(i)] = std::to_string(i + 1);
  }
  for (int i = 0; i < n; i++)
    labels[static_cast<size_t>(i)] = names ? names->pt[i] : &numbers[static_cast<size_t>(i)][0];

  // mknjtree gets a copy of its own through a non-const pointer, so the user's matrix stays out of
  // its reach; mkTreeObject later receives the same copy.
  float** copy = reinterpret_cast<float**>(bmnew(n, n, sizeof(float)));
  if (!copy) return 0;
  for (int i = 0; i < n; i++) std::memcpy(copy[i], m->mt[i], sizeof(float) * static_cast<size_t>(n));
  S_NJTREE* root = nullptr;
  if (!mknjtree(copy, n, &root) || !root) return 0;

  // Either name= or object asks for an object; with neither, the tree is drawn to a file.
  if (!given && !object) {
    std::string path = drawingName(fileName, m);
    if (path.empty()) return 0;
    return drnjtree(root, labels.data(), path.c_str(), o.number ? 0x200000ULL : 0);
  }
  std::string name = objectName(given, m);
  // An older object of that name is removed first, but only on an explicit name= or delete; a name
  // derived from the matrix alone does not remove it. The lookup uses the validated name, the one
  // the new object will carry.
  if (given || o.del)
    if (S_OB* old = objectNamed(name.c_str())) dtObject(old, 0);
  S_VADBAY* a = angles ? static_cast<S_VADBAY*>(angles->value) : nullptr;
  unsigned long long flags = (simple ? static_cast<unsigned long long>(TREE_SIMPLE_LAYOUT) : 0ULL) | graphic;
  int ok = mkTreeObject(name.c_str(), root, copy, labels.data(), n, a ? a->pt : nullptr, a ? a->size : 0, angle,
                        torsion, phase, size, flags);
  if (ok && settingOn("l_info"))
    wrou(" Info> neighbor-joining tree a_%s. with %d nodes and %d branches built. Size scale=%.4g\n", name.c_str(), n,
         2 * n, settingReal("r_out", 0.0));
  return ok;
}

int alignmentTree(S_VAAL* a, const Options& o) {
  // A table beside the alignment selects the neighbour-joining tree; the options are not passed on
  // in that case. Otherwise a free string names the merge method, "upgma" by default.
  if (S_CMWD* t = takeEither(WD_TABLECONST, WD_TABLE)) return vkMakeNJTree(a, static_cast<S_VATB*>(t->value));
  const char* merge = gecmst("upgma");
  return alignmentGuideTree(a, merge, o.distance, o.del);
}

}  // namespace treecmd

int vkMakeTree() {
  using namespace treecmd;
  Options o;
  o.number = gecmop(cm_number) != 0;
  // The distance switches are combined, so fast and identity may be given together.
  if (gecmop(cm_fast)) o.distance |= PD_FAST;
  if (gecmop(cm_identity)) o.distance |= PD_IDENTITY;
  if (gecmop(cm_similarity)) o.distance |= 0x100000000000ULL;
  o.del = gecmop(cm_delete) != 0;
  // The alignment comes first because its command may also contain a table, which would otherwise
  // be taken for a table to cluster.
  if (S_CMWD* w = takeEither(WD_ALIGNCONST, WD_ALIGNMENT)) return alignmentTree(static_cast<S_VAAL*>(w->value), o);
  if (S_CMWD* w = takeEither(WD_MATRIXCONST, WD_MATRIX)) return matrixTree(static_cast<S_VAMT*>(w->value), o);
  // The table is merely detected here; it is not handed to vkMakeClustering.
  if (fncmar(WD_TABLECONST, 0) || fncmar(WD_TABLE, 0)) return vkMakeClustering(nullptr);
  return wrer("[1950] illegal arguments: usage types: %s", kUsage);
}
