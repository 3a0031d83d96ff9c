// The String forms of structured shell values: sequences, tables as SD,
// TeX or HTML text, dates, typed-array items (web-service items,
// collections, chemicals, variants as JSON, prediction models), alignments and their
// projections, Newick trees of matrices and alignments, loop-database
// entries as selections, macros. Each tries its own prototypes at its
// place in the dispatcher's order: -1 when none fits (nothing consumed).
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "base/io/ustream.h"
#include "base/values/kivdate.h"
#include "base/values/kivstring.h"
#include "base/values/kivvariant.h"
#include "engine/functions/science/view_services.h"  // slideItemLayout
#include "base/values/kivvariantvector.h"
#include "base/values/kivabstractvector.h"
#include "chem/shell/chemhandles.h"  // chemical_as_sdf, chemical_as_molfile
#include "engine/functions/text/fstring.h"
#include "engine/functions/objects/fnmodel.h"  // firstModelOf
#include "engine/functions/objects/fnresult.h"
#include "engine/objects/build/loopdb.h"
#include "engine/sequence/align/newick.h"
#include "engine/shell/interp/interp_pending.h"  // notSupported
#include "engine/shell/interp/macro.h"
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/nametable.h"  // settingText
#include "engine/shell/interp/protos.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/interp/vocabulary.h"
#include "engine/shell/vars/vkvars.h"
#include "learn/models/predictionmodel.h"
#include "learn/models/vekpredmodel.h"
#include "tables/shell/pitem.h"
#include "tables/shell/sdtext.h"  // shTableMolEntry
#include "tables/shell/vektable.h"

// Turns structured shell values into text and puts that text on the call word. Each entry function
// after the namespace offers its prototypes to gefuar and returns -1 if none matches; from then on
// the call is its own, and a failure ends in 0 instead of passing to later forms. The helpers in
// the namespace build the text, and most results leave through the two text overloads. Some makers
// hand their result back indirectly: the Newick writers through the shell setting s_out, the
// chemical writers as allocated strings that are freed here.
class ChemicalData;

namespace fstringobj {

int text(S_CMWD* w, const std::string& t) { return fnStringResult(w, t.data(), t.size()); }
// A null pointer becomes an empty text, so results such as settingText("s_out") can be handed over
// untested.
int text(S_CMWD* w, const char* t) { return fnStringResult(w, t ? t : ""); }

// An array without storage counts as empty whatever its size field holds. The loops and first-item
// tests below rely on this before they touch p->pt.
int itemCount(const S_VAPTAY* p) { return p && p->pt ? p->size : 0; }

// The first argument word of the call, read before the prototypes take
// the words (a table word carries its row subset in its code).
const S_CMWD* firstArgument() {
  const S_CMWD* f = sh->functionWord;
  // Null when the function word is not followed by an opening parenthesis, so callers must allow
  // for it.
  return f && f->next && isArith(f->next, AR_PAREN_OPEN) ? f->next->next : nullptr;
}

// ---- variants as JSON

bool simpleVariant(const KivVariant* v) {
  // Null pointers, KV_Null and containers are not simple; one such item is enough to switch
  // variantsJson to its layout of one item per line.
  return v && (v->type() == KV_String || v->type() == KV_Int || v->type() == KV_Real);
}

std::string variantText(const KivVariant* v) {
  if (!v || v->type() == KV_Null) return "null";
  switch (v->type()) {
    case KV_String: return KivString::dress(v->toString().c_str(), true).c_str();
    case KV_Collection: {
      KivString out;
      const KivVariantVector& c = v->collectionRef();
      // Indexing an empty vector for its address would be out of range, hence the null pointer
      // with size 0.
      VariantVectorHelper<KivString, KivVariant>::toJSON(out, 2, c.isEmpty() ? nullptr : &c[0], c.size());
      return out.c_str();
    }
    case KV_Vector: {
      std::string t = "  [\n";
      const KivAbstractVector* a = v->vectorRef().get();
      // A null vector skips the loop and gives the same empty brackets as one without elements.
      for (int k = 0; a && k < a->size(); k++) {
        if (k) t += ",\n";
        t += "   ";
        t += a->at(k).toString().c_str();
      }
      return t + "\n  ]";
    }
    case KV_Map: {
      KivString out;
      v->mapRef().toJSON(out, 2);
      return out.c_str();
    }
    default: {
      std::string t = v->toString().c_str();
      // JSON wants a digit after the decimal point, so a real printed as "3." becomes "3.0".
      if (v->type() == KV_Real && !t.empty() && t.back() == '.') t += '0';
      return t;
    }
  }
}

// Simple items share one line: the integers 1 and 2 give "[ 1, 2 ]". With 1 and a null item the
// layout is "[", " 1,", " null", "]" on four lines. An empty array counts as simple and gives the
// brackets with two blanks between them.
int variantsJson(S_CMWD* w, const S_VAPTAY* p) {
  const int n = itemCount(p);
  bool simple = true;
  for (int i = 0; i < n && simple; i++) simple = simpleVariant(static_cast<const KivVariant*>(p->pt[i]));
  std::string t = simple ? "[ " : "[\n";
  for (int i = 0; i < n; i++) {
    const KivVariant* v = static_cast<const KivVariant*>(p->pt[i]);
    if (i) t += simple ? ", " : ",\n";
    if (!simple && (!v || v->type() != KV_Map)) t += ' ';
    t += variantText(v);
  }
  t += simple ? " ]" : "\n]";
  return text(w, t);
}

// Key=value&... of the first collection, values in URL form.
int collectionQuery(S_CMWD* w, const S_VAPTAY* p) {
  // Only the first collection is written; further items are ignored, and an empty array or null
  // item gives an empty text, not an error.
  if (itemCount(p) == 0 || !p->pt[0]) return text(w, "");
  const KivVariantMap& m = *static_cast<const KivVariantMap*>(p->pt[0]);
  std::string t;
  for (KivVariantMap::ConstIterator it = m.begin(); it != m.end(); ++it) {
    // After the first pair the text holds at least its "=", so a non-empty text means that a
    // separator is due. Integers a=1 and b=2 give "a=1&b=2".
    if (!t.empty()) t += '&';
    // The key goes out as it is; only the value is encoded.
    t += it.key().c_str();
    t += '=';
    t += it.value().toString().encodeURL().c_str();
  }
  return text(w, t);
}

// The kind comes from the caller because stringOfItems fixes it for one prototype and takes the
// array's own itemKind for others. Items after the first are ignored.
int firstItemText(S_CMWD* w, const S_VAPTAY* p, int kind) {
  if (itemCount(p) == 0 || !p->pt[0]) return text(w, "");
  return text(w, pitemToString(kind, p->pt[0], 0).c_str());
}

// ---- alignments

int sequenceOf(const S_VAAL* a, const S_VASE* q) {
  // Members are matched by address, so a separate sequence with the same residues is not found.
  // The first match wins, and -1 means no member.
  for (int k = 0; k < a->nseq; k++)
    if (a->se[k] == q) return k;
  return -1;
}

// The column string projected on the residues of member k.
int ontoSequence(S_CMWD* w, const char* s, const S_VAAL* a, int k) {
  const S_VASE* q = a->se[k];
  // Residues that stand in no column keep the blank set here.
  std::string r(static_cast<size_t>(q->length > 0 ? q->length : 0), ' ');
  for (int j = 0; j < a->length; j++) {
    // al[k][j] is the residue index of member k in column j, negative at a gap. With indices 0,
    // -1, 1 and the string "abc", the gap's "b" is dropped and the result is "ac". The string must
    // have a->length characters, which stringOfProjection checks first.
    const int p = a->al[k][j];
    if (p >= 0 && p < q->length) r[static_cast<size_t>(p)] = s[j];
  }
  return text(w, r);
}

int ontoAlignment(S_CMWD* w, const char* s, const S_VAAL* a, int k, const char* fill) {
  // The reverse of ontoSequence: gap columns keep the first character of fill, or a blank without
  // one. For indices 0, -1, 1 the string "xy" with fill "-" gives "x-y".
  std::string r(static_cast<size_t>(a->length), fill && *fill ? fill[0] : ' ');
  const int n = static_cast<int>(std::strlen(s));
  for (int j = 0; j < a->length; j++) {
    const int p = a->al[k][j];
    if (p >= 0 && p < n) r[static_cast<size_t>(j)] = s[p];
  }
  return text(w, r);
}

// The attribute makes the compiler check the arguments against the format. It needs this separate
// declaration because GCC does not accept it after the declarator of a definition.
int memberFailure(const char* format, ...) __attribute__((format(printf, 1, 2)));
int memberFailure(const char* format, ...) {
  char b[512];
  va_list args;
  va_start(args, format);
  std::vsnprintf(b, sizeof b, format, args);
  va_end(args);
  // The finished message is passed as data, so a percent sign in a sequence or alignment name is
  // not read as a format. Text beyond 511 characters is cut.
  wrer("%s", b);
  return stringWrongArguments();
}

// ---- the loop database

int loopEntry(S_CMWD* w, long index) {
  // The index packs three fields: bits 0-15 the record, 16-26 the first residue, 27-31 the length.
  // 1074528263 is 7 + (12 << 16) + (8 << 27), so record 7 and range [12:20]. A length of 16 or
  // more sets bit 31, and the mask drops any sign extension that this brings.
  const unsigned long packed = static_cast<unsigned long>(index) & 0xffffffffu;
  const int record = static_cast<int>(packed & 0xffff);
  const int first = static_cast<int>((packed >> 16) & 0x7ff);
  const int length = static_cast<int>((packed >> 27) & 0x1f);
  // Once this succeeds, each way out below must call releaseLoopDatabase.
  if (!ensureLoopDatabase()) return 0;
  std::unique_ptr<S_LPWALK> walk(new S_LPWALK());
  lpdbStart(walk.get(), 0, 1);
  for (int st; (st = lpdbStep(walk.get())) != 0;) {
    if (st < 0) {
      const long at = static_cast<long>(walk->pos);
      releaseLoopDatabase();
      wrer("[1876] in CRD in vkread:%ld", at);
      return stringWrongArguments();
    }
    if (st == 2 && walk->chains == record) {
      char t[64];
      const char* c = walk->code;
      // A chain stored as "_" is written as "1" in the selection.
      std::snprintf(t, sizeof t, "a_%c%c%c%c.%c/* [%d:%d]", c[0], c[1], c[2], c[3],
                    walk->chain == '_' ? '1' : walk->chain, first, first + length);
      releaseLoopDatabase();
      return text(w, t);
    }
  }
  // Running out of records is not an error: the result is an empty text.
  releaseLoopDatabase();
  return text(w, "");
}

}  // namespace fstringobj

int stringOfSequence(S_CMWD* w) {
  S_VASE* q = nullptr;
  if (!gefuar(0, "s(C)", &q)) return -1;
  // The length comes from the sequence, not from a terminator; without residue storage both text
  // and length are empty.
  return fnStringResult(w, q->se ? q->se : "", q->se ? static_cast<size_t>(q->length) : 0);
}

int stringOfTableMolecules(S_CMWD* w) {
  using namespace fstringobj;
  // This must come before gefuar, which takes the argument words.
  const S_CMWD* first = firstArgument();
  // The low five bits of the word's code choose the mask bit for its row subset: code 35 gives 35
  // % 32 = 3, so mask 8.
  const unsigned int bit = 1u << (first ? static_cast<unsigned long>(first->code) % 32 : 0);
  S_VATB* t = nullptr;
  S_CMWD* k = nullptr;
  if (!gefuar(0, "s(T{mol})", &t, &k)) return -1;
  std::string sd;
  for (int row = 0; row < t->nRow; row++) {
    // An interrupt ends the loop, but the entries collected so far still become the result.
    if (sh->userInterrupt) break;
    // A table without row masks has no selected rows and gives an empty text.
    if (!t->ms || !(static_cast<unsigned int>(t->ms[row]) & bit)) continue;
    sd += shTableMolEntry(t, row, 64).c_str();
  }
  return text(w, sd);
}

int stringOfTableFormat(S_CMWD* w) {
  using namespace fstringobj;
  S_VATB* t = nullptr;
  const char* format = nullptr;
  S_CMWD* k = nullptr;
  bool header = false;
  if (gefuar(0, "s(Ts)", &t, &format)) {
  } else if (gefuar(0, "s(Tsc)", &t, &format, &k)) {
    // The prototype has matched, so another keyword is an error here and not a reason to return
    // -1.
    if (!isKeyword(k, cm_header)) return stringWrongArguments();
    header = true;
  } else {
    return -1;
  }
  const std::string f = format ? format : "";
  KivString out;
  // Only the start of the name is compared, so "tex" may be followed by more characters. A null
  // format has become "" and ends in the message below.
  if (f.compare(0, 3, "tex") == 0) out = VekTable(t).showAsTex(header);
  else if (f.compare(0, 4, "html") == 0) out = VekTable(t).showAsHtml(header);
  else return wrer("unsupported print format '%s'", f.c_str());
  return text(w, out.isNull() ? "" : out.c_str());
}

int stringOfDate(S_CMWD* w) {
  using namespace fstringobj;
  S_VAPTAY* p = nullptr;
  const char* format = nullptr;
  if (!gefuar(0, "s(e)", &p) && !gefuar(0, "s(es)", &p, &format)) return -1;
  // Only a single date has a text; no later form takes a date array.
  if (!p || p->size != 1) return stringWrongArguments();
  // Stands in for a null date item, so the formatting below has an object to work on.
  const KivDate none;
  const KivDate* d = p->pt && p->pt[0] ? static_cast<const KivDate*>(p->pt[0]) : &none;
  // The format argument wins over the TOOLS.dateFormat setting; the year-month-day form serves
  // when neither exists.
  const char* f = format ? format : settingText("TOOLS.dateFormat");
  return text(w, d->toStringFmt(f ? f : "%Y-%m-%d").c_str());
}

int stringOfModel(S_CMWD* w) {
  S_VAPTAY* p = nullptr;
  if (!gefuar(0, "s(F)", &p)) return -1;
  const VekPredModel* m = firstModelOf(p);
  if (!m) return wrer("[3993] %s does not contain models", p->name);
  // The learnt model's own text form; an item without one writes nothing.
  UOStrStream out;
  if (const SVM::PredictionModel* learnt = m->model.get()) learnt->write(&out);
  return fstringobj::text(w, out.str().isNull() ? "" : out.str().c_str());
}

// The prototypes are tried one after another and the first match decides the form; the array p is
// filled by whichever matches.
int stringOfItems(S_CMWD* w) {
  using namespace fstringobj;
  S_VAPTAY* p = nullptr;
  S_CMWD* k = nullptr;
  if (gefuar(0, "s(J)", &p)) return firstItemText(w, p, PT_SOAP_MESSAGE);
  if (gefuar(0, "s(k{html})", &p, &k)) return collectionQuery(w, p);
  if (gefuar(0, "s(K)", &p)) return firstItemText(w, p, p->itemKind);
  if (gefuar(0, "s(k)", &p)) return firstItemText(w, p, p->itemKind);
  if (gefuar(0, "s(X)", &p)) {
    // The SD text is an allocated string owned here, so it is freed only after text has used it. A
    // null result ends the call with 0.
    char* sd = chemical_as_sdf(reinterpret_cast<ChemicalData* const*>(p->pt), itemCount(p));
    if (!sd) return 0;
    const int r = text(w, sd);
    std::free(sd);
    return r;
  }
  if (gefuar(0, "s(q)", &p)) return variantsJson(w, p);
  return -1;
}

int stringOfMatrixTree(S_CMWD* w) {
  S_VAMT* m = nullptr;
  S_VASTAY* names = nullptr;
  S_CMWD* k = nullptr;
  if (!gefuar(0, "s(MSc)", &m, &names, &k)) return -1;
  if (!isKeyword(k, cm_tree)) return stringWrongArguments();
  // The tree is not returned directly: it is left in the setting s_out, which must be read right
  // after a successful call.
  if (!mkNewickMatrix(m, names)) return 0;
  return fstringobj::text(w, settingText("s_out"));
}

int stringOfAlignment(S_CMWD* w) {
  S_VAAL* a = nullptr;
  if (!gefuar(0, "s(A)", &a)) return -1;
  std::string t;
  for (int k = 0; k < a->nseq; k++) {
    const S_VASE* q = a->se[k];
    for (int j = 0; j < a->length; j++) {
      // Missing index rows, null members and indices outside the sequence all print as a gap, so
      // each line has exactly a->length characters. Two members of five columns give 12 characters
      // with the line ends.
      const int p = a->al && a->al[k] ? a->al[k][j] : -1;
      t += p >= 0 && q && p < q->length ? q->se[p] : '-';
    }
    t += '\n';
  }
  if (!fnStringResult(w, t.data(), t.size())) return stringWrongArguments();
  return 1;
}

int stringOfLoopEntry(S_CMWD* w) {
  S_CMWD* k = nullptr;
  long index = 0;
  if (!gefuar(0, "s({loop}o)", &k, &index)) return -1;
  return fstringobj::loopEntry(w, index);
}

int stringOfFirstMolfile(S_CMWD* w) {
  S_VAPTAY* p = nullptr;
  S_CMWD* k = nullptr;
  if (!gefuar(0, "s(Xc)", &p, &k)) return -1;
  if (!isKeyword(k, cm_mol)) return stringWrongArguments();
  if (fstringobj::itemCount(p) == 0) return fstringobj::text(w, "");
  // Only the first chemical is written. The string belongs to this function and is freed after
  // use.
  char* m = chemical_as_molfile(static_cast<ChemicalData*>(p->pt[0]), 0, 64);
  if (!m) return 0;
  const int r = fstringobj::text(w, m);
  std::free(m);
  return r;
}

int stringOfGuideTree(S_CMWD* w) {
  S_VAAL* a = nullptr;
  S_CMWD* k = nullptr;
  if (!gefuar(0, "s(Ac)", &a, &k)) return -1;
  if (!isKeyword(k, cm_tree)) return stringWrongArguments();
  // As in stringOfMatrixTree, the tree travels through s_out.
  if (!mkNewickA(a)) return 0;
  return fstringobj::text(w, settingText("s_out"));
}

int stringOfProjection(S_CMWD* w) {
  using namespace fstringobj;
  const char* s = nullptr;
  const char* fill = nullptr;
  S_VAAL* a = nullptr;
  S_VASE* q = nullptr;
  int i = 0;
  // The order of arguments sets the direction: string before alignment projects columns onto a
  // member, string before member projects residues onto columns. q stays null in the numbered
  // forms, and later tests use that to tell the two apart.
  if (gefuar(0, "s(sAi)", &s, &a, &i) || gefuar(0, "s(sAC)", &s, &a, &q)) {
    if (static_cast<int>(std::strlen(s ? s : "")) != a->length)
      return memberFailure("[1647] string and alignment have different sizes");
    // Member numbers are 1-based for the user and 0-based in the alignment, so 1 becomes k = 0. k
    // may be out of range until the tests below have passed.
    int k = q ? sequenceOf(a, q) : i - 1;
    if (q && k < 0) return memberFailure("[1648] sequence %s not in the alignment %s", q->name, a->name);
    if (!q && (i < 1 || i > a->nseq))
      return memberFailure("[1649] Sequence number out of range %d:%d (in the alignment %s)", 1, a->nseq, a->name);
    return ontoSequence(w, s, a, k);
  }
  if (gefuar(0, "s(siAs)", &s, &i, &a, &fill) || gefuar(0, "s(sCAs)", &s, &q, &a, &fill)) {
    int k = q ? sequenceOf(a, q) : i - 1;
    if (q && k < 0) return memberFailure("[1650] sequence %s not in the alignment %s", q->name, a->name);
    if (!q && (i < 1 || i > a->nseq))
      return memberFailure("[1651] Sequence number out of range %d:%d (in the alignment %s)", 1, a->nseq, a->name);
    // This follows the member tests because it reads a->se[k], which needs a valid k.
    if (static_cast<int>(std::strlen(s ? s : "")) != a->se[k]->length)
      return memberFailure("[1652] string and the sequence have different sizes");
    return ontoAlignment(w, s ? s : "", a, k, fill);
  }
  return -1;
}

int stringOfMacro(S_CMWD* w) {
  S_MACRO* m = nullptr;
  if (!gefuar(0, "s(z)", &m)) return -1;
  const KivString t = macroText(m);
  if (!fstringobj::text(w, t.isNull() ? "" : t.c_str())) return 0;
  // The flag goes on the result variable, which w->value holds only after text has succeeded;
  // hence the early return above.
  static_cast<S_VAST*>(w->value)->flags |= 0x1000;
  return 1;
}

int stringOfSlide(S_CMWD* w) {
  S_VAPTAY* p = nullptr;
  S_CMWD* k = nullptr;
  if (!gefuar(0, "s(Wc)", &p, &k)) return -1;
  // An empty array or null slide is refused before the item is handed to the layout call.
  if (!isKeyword(k, cm_gui) || fstringobj::itemCount(p) == 0 || !p->pt[0]) return stringWrongArguments();
  // The layout string of a slide is the display's: an engine without it
  // has none to give.
  KivString layout;
  if (!slideItemLayout(p->pt[0], &layout)) return notSupported();
  return fstringobj::text(w, layout.c_str());
}
