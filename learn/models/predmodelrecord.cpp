// The model record of the shell's prediction model: the current form
// (version 7) and its reader with version 6 (older versions:
// predmodelold.cpp), the conversion of old column lists, and the byte-string forms of model items. Records arrive in pages
// and project files: every count is checked against the bytes left before
// anything is sized by it.
#include <cstdlib>
#include <cstring>

#include "base/io/ubinstream.h"
#include "base/values/kivvariant.h"
#include "chem/fingerprints/fpdefinition.h"
#include "learn/models/predictionmodel.h"
#include "learn/models/regressionmachine.h"
#include "learn/models/vekpredmodel.h"

namespace predmodelrecord_cpp {

// The regression model behind the types that keep scores, or null.
SVM::RegressionModel* scoredModel(const URefPointer<SVM::PredictionModel>& m) {
  // The cast below is unchecked, so a type may be listed here only if its objects are
  // RegressionModel. Both the writer and readRest use this test, which keeps the two sides agreed
  // on who has scores in params.
  if (!m.get()) return nullptr;
  switch (m->modelType) {
    case SVM::PlsRegression: case SVM::PcRegression: case SVM::LinearRegression:
      return static_cast<SVM::RegressionModel*>(m.get());
    default:
      return nullptr;
  }
}

// The variant kinds an experiment value or a type extra may have.
bool storableKind(const KivVariant& v) {
  // readRest applies this to experiment values and params, so a record with a variant of another
  // kind is refused as a whole.
  switch (v.type()) {
    case KV_Int: case KV_Real: case KV_String: case KV_RVector: case KV_RMatrix: case KV_Null:
      return true;
    default:
      return false;
  }
}

bool storableVector(const KivVariantVector& v) {
  for (int i = 0; i < v.size(); ++i)
    if (!storableKind(v[i])) return false;
  return true;
}

}  // namespace predmodelrecord_cpp

using namespace predmodelrecord_cpp;

// The field order here is the format: readRest reads the same sequence back, so a change in one
// needs the same change in the other. The model body stands before the length and is not counted
// in it.
bool VekPredModel::writeBinary(OBinStream* out) const {
  if (!out->write1(static_cast<unsigned char>(7))) return false;
  if (model.get()) {
    if (!model->writeBinary(out)) return false;
  } else if (!out->write1(static_cast<unsigned char>(0))) {
    return false;  // the body record of no model
  }
  long at = out->length();
  // Holds the place of the length, which the last line fills in. With at = 100 and a final length
  // of 350 the stored value is 242, as the eight bytes of the field itself are left out.
  if (!out->write8(0UL)) return false;
  KivStringVector two = names;
  // The record has exactly two names. A shorter list is padded with empty strings and a longer one
  // is cut, without touching the member.
  if (two.size() != 2) {
    KivStringVector fixed(2);
    for (int i = 0; i < 2 && i < two.size(); ++i) fixed.r(i) = two[i];
    two = fixed;
  }
  if (!two.writeBinary(out) || !columns.writeBinary(out) || !yNames.writeBinary(out)) return false;
  if (!writeBinaryV(out)) return false;
  if (!out->write1(static_cast<unsigned char>(fpStat ? 1 : 0))) return false;
  if (fpStat && !fpStat->asBinString().writeBinary(out)) return false;
  if (colStats.isNull()) {
    if (!out->writePackedNull()) return false;
  } else {
    if (!out->writePackedLength(colStats.size())) return false;
    for (int i = 0; i < colStats.size(); ++i)
      if (!colStats[i].writeBinary(out)) return false;
  }
  if (!statNames.writeBinary(out) || !expNames.writeBinary(out)) return false;
  for (int i = 0; i < expNames.size(); ++i) {
    // Experiments beyond the stored rows are written as null vectors, so that the number of rows
    // matches expNames, from which the reader takes its count.
    const KivVariantVector& v = i < expValues.size() ? expValues[i] : KivVariantVector::null;
    if (!::writeBinary(out, v)) return false;
  }
  KivVariantVector p = params;
  if (SVM::RegressionModel* r = scoredModel(model)) {
    // The scores go into a copy, because params belongs to a const object. Slot 0 takes the latent
    // vector count and slot k + 1 takes scores[k], so three scores need at least four slots.
    // Extras past those slots are kept.
    p = KivVariantVector(params.makeCopy());
    int need = 1 + r->scores.size();
    while (p.size() < need) p.append(KivVariant());
    p.r(0) = KivVariant(r->nofLatVecs);
    for (int k = 0; k < r->scores.size(); ++k) p.r(k + 1) = KivVariant(r->scores[k]);
  }
  if (!::writeBinary(out, p)) return false;
  return out->modify8(at, static_cast<unsigned long>(out->length() - at - 8));
}

VekPredModel* VekPredModel::readBinaryCreate(IBinStream* in) {
  unsigned char version = 0;
  if (!in->read1(version) || version < 2 || version > 7) return nullptr;
  if (version == 2) return readBinaryCreate_v2(in);
  if (version <= 5) return readBinaryCreate_v5(in, version);
  URefPointer<SVM::PredictionModel> body = SVM::PredictionModel::createFromBinary(in);
  if (!body.get()) return nullptr;
  unsigned long rest = 0;
  if (!in->read8(rest)) return nullptr;
  int64_t start = in->position();
  // The length is checked before the model is allocated, and the bound also keeps the later cast
  // to a signed value in range.
  if (rest > static_cast<unsigned long>(in->bytesLeft())) return nullptr;
  VekPredModel* m = new VekPredModel(body, KivString(""));
  bool ok = m->readRest(in, version, static_cast<int64_t>(rest));
  if (ok && version == 6) {
    // Version 6 stored the old list where columns now stands. It gets its own variable, since
    // fixColumnNames_v6 rebuilds columns while reading from it, and it waits for readRest because
    // fpStat must be known.
    KivStringVector old = m->columns;
    ok = m->fixColumnNames_v6(old);
  }
  if (!ok) {
    delete m;
    return nullptr;
  }
  // The distance cannot be negative, as readRest fails when it has read more than rest. Unread
  // bytes at the end of the record are passed over, so the stream stands just behind it.
  in->skip(start + static_cast<int64_t>(rest) - in->position());
  return m;
}

bool VekPredModel::readRest(IBinStream* in, int version, int64_t rest) {
  int64_t start = in->position();
  KivStringVector n;
  if (!n.readBinary(in)) return false;
  names = KivStringVector(2);
  for (int i = 0; i < 2 && i < n.size(); ++i) names.r(i) = n[i];
  if (!columns.readBinary(in)) return false;
  int dim = model->vectorDim();
  // A version 7 record without columns gets one vector column that covers the whole input, for
  // example "m,RVector,12" for dimension 12. An empty version 6 list is left alone and fails later
  // in fixColumnNames_v6.
  if (columns.size() == 0 && dim != 0 && version == 7) {
    columns = KivStringVector(0);
    KivString only;
    only.sprintf("m,RVector,%d", dim);
    columns.append(only);
  }
  // A vector column cannot be wider than the model's input: its dimension
  // sizes name lists later.
  for (int i = 0; i < columns.size(); ++i) {
    KivString kind = columns[i].field(1, ',');
    if (kind.isEmpty() || kind == KivString("num") || kind == KivString("chem")) continue;
    if (getColDim(i) > dim) return false;
  }
  if (version == 7 && !yNames.readBinary(in)) return false;
  if (!initFromBinary(in)) return false;
  unsigned char flag = 0;
  if (!in->read1(flag)) return false;
  if (flag) {
    KivString text;
    if (!text.readBinary(in)) return false;
    S_FP_STAT* def = new S_FP_STAT(0, 0, 0, "", "", "", 0);
    // The old definition is replaced only after the new one has parsed.
    if (!def->fromBinString(text, true)) {
      delete def;
      return false;
    }
    delete fpStat;
    fpStat = def;
  }
  int count = 0;
  bool isNull = false;
  if (!in->readPackedLength(count, &isNull)) return false;
  if (isNull) {
    colStats = GVector<NumVector<double> >();
  } else {
    // Every entry takes at least one byte: a count past the bytes left is
    // no record of ours.
    if (count < 0 || count > in->bytesLeft()) return false;
    colStats = GVector<NumVector<double> >(count);
    for (int i = 0; i < count; ++i) {
      NumVector<double> v;
      if (!v.readBinary(in)) return false;
      // A statistics vector may be null, but otherwise it needs one entry per model input.
      if (!v.isNull() && v.size() != dim) return false;
      colStats.r(i) = v;
    }
  }
  // Whatever count was stored, colStats ends with three entries: missing ones stay null and
  // further ones are dropped.
  GVector<NumVector<double> > three(3);
  for (int i = 0; i < 3 && i < colStats.size(); ++i) three.r(i) = colStats[i];
  colStats = three;
  if (!statNames.readBinary(in) || !expNames.readBinary(in)) return false;
  if (expNames.size() > in->bytesLeft()) return false;
  expValues = GVector<KivVariantVector>(expNames.size());
  for (int i = 0; i < expNames.size(); ++i) {
    KivVariantVector v;
    if (!::readBinary(in, v) || !storableVector(v)) return false;
    // Each experiment needs one value per statistic name, so expValues can be indexed by the
    // positions in statNames.
    if (v.size() != statNames.size()) return false;
    expValues.r(i) = v;
  }
  if (!::readBinary(in, params) || !storableVector(params)) return false;
  if (SVM::RegressionModel* r = scoredModel(model)) {
    int64_t stored = params.size() > 0 ? params[0].toInt() : 0;
    // The scores loop is bounded by the extras read; a count outside the
    // int range sets nothing.
    int n = stored > 0 && stored < (int64_t(1) << 30) ? int(stored) : 0;
    // A count the body already brought wins over the stored one. The scores are still bounded by n
    // and by the extras present: n = 3 with three params yields two scores, from slots 1 and 2.
    if (n != 0 && r->nofLatVecs == 0) r->nofLatVecs = n;
    r->scores = GVector<NumVector<double> >();
    for (int k = 1; k <= n && k < params.size(); ++k) r->scores.append(params[k].toRVector());
  }
  return in->position() - start <= rest;
}

bool VekPredModel::fixColumnNames_v6(const KivStringVector& old) {
  int n = old.size();
  // The old list is the response, the numeric inputs, then the molecule column. With a
  // fingerprint, {"y", "a", "b", "mol"} gives yNames {"y"}, numeric columns for a and b, and
  // "mol,chem". Without one, the last entry is dropped.
  if (n == 0) return false;
  yNames = KivStringVector(0);
  yNames.append(old[0]);
  columns = KivStringVector(0);
  for (int i = 1; i <= n - 2; ++i) columns.append(makeNumColName(old[i]));
  if (fpStat && fpStat->nbits() > 0) {
    KivString last = n >= 2 && !old[n - 1].isEmpty() ? old[n - 1] : KivString("mol");
    last += ",chem";
    columns.append(last);
  }
  return true;
}

char* predictor_as_bin(const VekPredModel* model, int* length) {
  if (length) *length = 0;
  if (!model) return nullptr;
  OBinStream out;
  if (!model->writeBinary(&out)) return nullptr;
  int n = out.length();
  // The caller owns the block and must release it with std::free. The extra byte holds a closing
  // zero that length does not count.
  char* bytes = static_cast<char*>(std::malloc(size_t(n) + 1));
  if (!bytes) return nullptr;
  if (n > 0) std::memcpy(bytes, out.data(), size_t(n));
  bytes[n] = '\0';
  if (length) *length = n;
  return bytes;
}

VekPredModel* predictor_from_bin(const char* bytes, int length, int* consumed) {
  if (length <= 0 || !bytes) return nullptr;
  IBinStream in(bytes, length);
  VekPredModel* m = VekPredModel::readBinaryCreate(&in);
  // The position is capped at length and reported even when the record was refused. It is not set
  // when the input is empty or null.
  if (consumed) *consumed = int(in.position() < length ? in.position() : length);
  return m;
}

// Copies by writing the record and reading it back, so the copy has what the record stores and
// shares no memory with the source. A failed write or read gives null.
VekPredModel* predictor_make_copy(const VekPredModel* model) {
  int n = 0;
  char* bytes = predictor_as_bin(model, &n);
  if (!bytes) return nullptr;
  int used = 0;
  VekPredModel* copy = predictor_from_bin(bytes, n, &used);
  std::free(bytes);
  return copy;
}
