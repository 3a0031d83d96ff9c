// Norm and Normalize: the size of a real array or of each vector of a
// vector parray by a named norm, and copies scaled by such a norm,
// re-centred, mapped from an interval onto [0,1], or a matrix mapped from
// its own range. Scaling by a norm too small to divide by keeps factor 1.
#include <cfloat>
#include <cmath>

#include "base/values/extreal.h"  // normTypeByName
#include "base/values/numvector.h"
#include "base/values/sparsevector.h"
#include "engine/functions/objects/fnhandlers.h"
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/protos.h"
#include "engine/shell/interp/tempvals.h"
#include "engine/shell/vars/vkvars.h"
#include "engine/util/textsearch.h"  // vecNorm
#include "tables/shell/pitem.h"
#include "tables/shell/tablevariant.h"  // createVectorParray

namespace fnorm {

const char* const kNormSyntax =
    "Syntax:\n"
    " Norm( <R>, \"range\"|\"rmsd\"|\"linf\"|\"l1\"|\"l2\" ) => <r_norm>\n"
    " Norm( <rvecArr|srvecArr>, \"l1\"|\"l2\" ) => <R_norm>\n";

const char* const kNormalizeSyntax =
    "Syntax:\n"
    " Normalize( <R>, \"range\"|\"rmsd\"|\"linf\"|\"l1\"|\"l2\" ) => <R_norm> (def. \"l2\")\n"
    " Normalize( <R>, \"range\"|\"rmsd\", <r_newCenter> ) => <R_norm>\n"
    " Normalize( <R>, <r_from>, <r_to> ) => <R_norm> #[from,to]->[0,1] \n"
    " Normalize( <M> ) => <M_norm> \n"
    " Normalize( <rvecArr|srvecArr>, \"l1\"|\"l2\" ) => <rvecArr|srvecArr> (def. \"l2\") #normalizes each vector "
    "separately\n"
    "  Ex.: Normalize(R,\"rmsd\",0.)\n"
    "  \"range\": only R*s to make  Max(R)-Min(R)==1.\n"
    "  \"linf\": makes Max(Abs(R))==1.\n";

enum { N_RANGE = 1, N_RMSD = 2, N_L1 = 3, N_L2 = 4, N_LINF = 5 };

typedef NumVector<double> RVector;
typedef SparseVector<int, double> SRVector;

int itemCount(const S_VAPTAY* p) { return p->pt ? p->size : 0; }

// 1 / norm, or 1 when the norm is too small to divide by.
double factorOf(double norm) { return std::fabs(norm) < 1e-10 ? 1. : 1. / norm; }

// The sparse l1 or l2 norm: the default counts for every unstored place.
double sparseNorm(const SRVector& v, int kind) {
  const double d = v.defaultValue();
  const double rest = static_cast<double>(v.dimension() - v.count());
  double s = 0;
  for (int i = 0; i < v.count(); i++) s += kind == N_L1 ? std::fabs(v.valueAt(i)) : v.valueAt(i) * v.valueAt(i);
  if (kind == N_L1) return std::fabs(d) * rest + s;
  return std::sqrt(d * d * rest + s);
}

int realOut(S_CMWD* w, double v) {
  w->real = v;
  w->code = 0;
  return 1;
}

int out(S_CMWD* w, void* record) {
  if (!record) return 0;
  w->value = record;
  return 1;
}

int normOfVectors(S_CMWD* w, const S_VAPTAY* p, const char* name, bool sparse) {
  const int kind = normTypeByName(name ? name : "");
  if (!kind) return wrer("wrong norm type.\n");
  if (sparse && kind != N_L1 && kind != N_L2) return wrer("unsupported norm type.\n");
  const int n = itemCount(p);
  S_VADBAY* r = mkbfdbay(n);
  if (!r) return 0;
  for (int i = 0; i < n; i++) {
    if (!p->pt[i]) continue;
    if (sparse) {
      r->pt[i] = sparseNorm(*static_cast<const SRVector*>(p->pt[i]), kind);
    } else {
      const RVector& v = *static_cast<const RVector*>(p->pt[i]);
      r->pt[i] = vecNorm(v.size(), v.data(), name);
    }
  }
  return out(w, r);
}

// A copy with the qualifiers of the source, each value times f.
S_VADBAY* scaled(const S_VADBAY* a, double f) {
  S_VADBAY* r = mkbfdbayUnset(a->size, a);
  if (!r) return nullptr;
  for (int i = 0; i < a->size; i++) r->pt[i] = a->pt[i] * f;
  return r;
}

// The scaled copy shifted so that its centre (the midrange for range, the
// mean for rmsd) lands on c; other norms are not shifted.
int normalizeArray(S_CMWD* w, const S_VADBAY* a, const char* name, bool recentre, double c) {
  const int kind = normTypeByName(name ? name : "");
  if (!kind) return wrer("wrong norm type");
  S_VADBAY* r = scaled(a, factorOf(vecNorm(a->size, a->pt, name)));
  if (!r) return 0;
  if (recentre && r->size > 0 && (kind == N_RANGE || kind == N_RMSD)) {
    double lo = r->pt[0], hi = r->pt[0], sum = 0;
    for (int i = 0; i < r->size; i++) {
      lo = std::fmin(lo, r->pt[i]);
      hi = std::fmax(hi, r->pt[i]);
      sum += r->pt[i];
    }
    const double centre = kind == N_RANGE ? (lo + hi) / 2 : sum / r->size;
    for (int i = 0; i < r->size; i++) r->pt[i] += c - centre;
  }
  return out(w, r);
}

int mapInterval(S_CMWD* w, const S_VADBAY* a, double from, double to) {
  if (std::fabs(to - from) < 1.1754943508222875e-32) return wrer("[1732] zero range for normalization");
  const double k = 1. / (to - from);
  S_VADBAY* r = mkbfdbay1(a->size, 0, a);
  if (!r) return 0;
  for (int i = 0; i < a->size; i++) r->pt[i] = a->pt[i] * k - from * k;
  return out(w, r);
}

int unitLength(S_CMWD* w, const S_VADBAY* a) {
  // Four partial sums: independent additions, and no less exact.
  double part[4] = {0, 0, 0, 0};
  int i = 0;
  for (; i + 4 <= a->size; i += 4)
    for (int k = 0; k < 4; k++) part[k] += a->pt[i + k] * a->pt[i + k];
  for (; i < a->size; i++) part[0] += a->pt[i] * a->pt[i];
  const double s = (part[0] + part[1]) + (part[2] + part[3]);
  return out(w, scaled(a, s > 0 ? 1. / std::sqrt(s) : 1.));
}

int matrixRange(S_CMWD* w, const S_VAMT* m) {
  if (m->rows <= 0 || m->cols <= 0) return wrer("[1734] min = max in function Norm( Matrix )");
  double lo = m->mt[0][0], hi = lo;
  for (int i = 0; i < m->rows; i++)
    for (int j = 0; j < m->cols; j++) {
      lo = std::fmin(lo, m->mt[i][j]);
      hi = std::fmax(hi, m->mt[i][j]);
    }
  if (lo == hi) return wrer("[1734] min = max in function Norm( Matrix )");
  S_VAMT* r = mkbfmt(m->rows, m->cols);
  if (!r) return 0;
  for (int i = 0; i < m->rows; i++)
    for (int j = 0; j < m->cols; j++) r->mt[i][j] = static_cast<float>((m->mt[i][j] - lo) / (hi - lo));
  return out(w, r);
}

// Each item scaled in its own copy; the argument's vectors stay as they are.
int normalizeVectors(S_CMWD* w, const S_VAPTAY* p, const char* name) {
  const int kind = normTypeByName(name ? name : "");
  if (!kind) return wrer("wrong norm type");
  S_VAPTAY* r = createVectorParray(p, PT_RVECTOR, true);
  if (!r) return 0;
  for (int i = 0; i < itemCount(p); i++) {
    if (!p->pt[i]) continue;
    const RVector& v = *static_cast<const RVector*>(p->pt[i]);
    RVector* c = new RVector(v);
    if (v.size() > 0) *c *= factorOf(vecNorm(v.size(), v.data(), name));
    r->pt[i] = c;
  }
  return out(w, r);
}

int normalizeSparse(S_CMWD* w, const S_VAPTAY* p, const char* name) {
  const int kind = normTypeByName(name ? name : "");
  if (!kind) return wrer("wrong norm type");
  if (kind != N_L1 && kind != N_L2) return wrer("unsupported norm type.\n");
  S_VAPTAY* r = createVectorParray(p, PT_SPARSE_RVECTOR, true);
  if (!r) return 0;
  for (int i = 0; i < itemCount(p); i++) {
    if (!p->pt[i]) continue;
    const SRVector& v = *static_cast<const SRVector*>(p->pt[i]);
    if (v.isNull()) {
      r->pt[i] = new SRVector(v);
      continue;
    }
    const double f = factorOf(sparseNorm(v, kind));
    SRVector* c = new SRVector;
    c->init(v.count(), v.count(), v.dimension(), v.defaultValue() * f, v.infiniteDim());
    int* ix = c->refIndices();
    double* vx = c->refValues();
    for (int k = 0; k < v.count(); k++) {
      ix[k] = v.indexAt(k);
      vx[k] = v.valueAt(k) * f;
    }
    r->pt[i] = c;
  }
  return out(w, r);
}

}  // namespace fnorm

int f_nORM(S_CMWD* w) {
  namespace fn = fnorm;
  S_VADBAY* a = nullptr;
  S_VAPTAY* p = nullptr;
  const char* name = nullptr;
  // An unknown name is reported by vecNorm; the call goes on with 0.
  if (gefuar(0, "d(Ds)", &a, &name)) return fn::realOut(w, vecNorm(a->size, a->pt, name ? name : ""));
  if (gefuar(0, "D(Bs)", &p, &name)) return fn::normOfVectors(w, p, name, false);
  if (gefuar(0, "D(bs)", &p, &name)) return fn::normOfVectors(w, p, name, true);
  return wrer("[4045] wrong arguments. %s", fn::kNormSyntax);
}

int f_nORMALIZE(S_CMWD* w) {
  namespace fn = fnorm;
  S_VADBAY* a = nullptr;
  S_VAMT* m = nullptr;
  S_VAPTAY* p = nullptr;
  const char* name = nullptr;
  double c = 0, from = 0, to = 0;
  if (gefuar(0, "D(Ds)", &a, &name)) return fn::normalizeArray(w, a, name, false, 0.);
  if (gefuar(0, "D(Dsd)", &a, &name, &c)) return fn::normalizeArray(w, a, name, true, c);
  if (gefuar(0, "D(Ddd)", &a, &from, &to)) return fn::mapInterval(w, a, from, to);
  if (gefuar(0, "D(D)", &a)) return fn::unitLength(w, a);
  if (gefuar(0, "M(M)", &m)) return fn::matrixRange(w, m);
  if (gefuar(0, "B(Bs)", &p, &name)) return fn::normalizeVectors(w, p, name);
  if (gefuar(0, "b(bs)", &p, &name)) return fn::normalizeSparse(w, p, name);
  return wrer(" wrong arguments. %s", fn::kNormalizeSyntax);
}
