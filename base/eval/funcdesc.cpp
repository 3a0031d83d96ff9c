// FuncDesc, one function of a registry with its signatures, variants,
// texts and keyword tables, and LocalPreference, the keyword table of one
// argument. What a variant does not hold it takes from its chain of parents.
#include "base/eval/funcsearch.h"

#include <climits>  // for INT_MAX

#include "base/values/kivstringrep.h"
#include "base/values/kivvariantvector.h"

namespace funcdesc_cpp {

// Drops every string's payload at once, then empties the list; a null list
// becomes an empty one.
void releaseStrings(KivStringVector& v) {
  if (v.isNull()) {
    v = KivStringVector(0);
    return;
  }
  v.unlink();
  for (int i = 0; i < v.size(); ++i) v.r(i) = KivString();
  v.clear();
}

bool isAlnumByte(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

}  // namespace funcdesc_cpp

using namespace funcdesc_cpp;

// ---- LocalPreference ----

bool LocalPreference::fromString(const KivString& text) {
  if (text.isEmpty()) return true;
  KivStringVector parts(text.split('|'));
  int n = parts.size();
  words.resize(n);
  values.resize(n, 0);
  int code = 0;
  for (int i = 0; i < n; ++i) {
    const KivString& part = parts[i];
    int eq = part.index('=');
    KivString word = part;
    if (eq >= 0) {
      bool ok = false;
      int v = part.mid(eq + 1).toInt(&ok);
      if (!ok) return false;
      word = part.mid(0, eq);
      code = v;
    }
    words.setAt(i, word);
    values.setAt(i, code);
    if (code < INT_MAX) ++code;
  }
  return true;
}

bool LocalPreference::valueByName(const KivString& word, int* value) const {
  int i = words.find(word);
  if (i < 0 || i >= values.size()) return false;
  if (value) *value = values[i];
  return true;
}

KivString LocalPreference::syntaxByName(const KivString& word) const {
  int i = words.find(word);
  if (i < 0) return KivString();
  if (i < syntaxes.size() && !syntaxes[i].isNull()) return syntaxes[i];
  return words[i];
}

void LocalPreference::clearWords() {
  releaseStrings(words);
  releaseStrings(syntaxes);
  if (!values.isNull()) values.clear();
}

// ---- FuncDesc: building ----

FuncDesc::FuncDesc(const KivString& n)
    : hasSignature(false),
      parent(nullptr),
      flags(0),
      arg0Filter(nullptr),
      evalFn(nullptr),
      name(n) {}

FuncDesc::~FuncDesc() {
  for (int i = 0; i < alternatives.size(); ++i) delete alternatives[i];
}

bool FuncDesc::setSignature(const KivString& text, const KivString& syntaxText,
                            const KivString& extra) {
  syntax = syntaxText;
  extraText = extra;
  hasSignature = signature.fromString(text);
  return hasSignature;
}

void FuncDesc::setSignature(const FuncSignature& s) {
  signature = s;
  hasSignature = true;
}

bool FuncDesc::setEvalFunc(const KivString& text, FuncEvalFn fn) {
  if (!setSignature(text, KivString(), KivString())) return false;
  evalFn = fn;
  if (fn)
    flags |= EvalFuncFlag;
  else
    flags &= ~EvalFuncFlag;
  return true;
}

void FuncDesc::setDefaults(int position, const KivStringVector& values) {
  if (position < 0) return;
  while (suggestedValues.size() <= position) suggestedValues.append(KivStringVector());
  suggestedValues.setAt(position, values);
}

void FuncDesc::setDefaults(const GVector<KivStringVector>& all) { suggestedValues = all; }

void FuncDesc::setLocalWords(int position, const LocalPreference& words) {
  if (position < 0) return;
  while (localWords.size() <= position) localWords.append(LocalPreference());
  localWords.setAt(position, words);
}

void FuncDesc::setLocalWords(const GVector<LocalPreference>& all) { localWords = all; }

bool FuncDesc::setSqlSyntax(const KivString& text, bool) {
  sqlSyntax = text;
  return true;
}

void FuncDesc::setSpecial(const KivString& show, const KivString& special) {
  showSyntax = show;
  specialText = special;
}

FuncDesc* FuncDesc::newTemplate() {
  FuncDesc* t = new FuncDesc(KivString());
  t->parent = this;
  alternatives.append(t);
  return t;
}

bool setEvalFuncSignature(FuncDesc* f, const KivString& text) {
  FuncSignature parsed;
  if (!f || !parsed.fromString(text)) return false;
  f->setSignature(parsed.vectorizedNonDef());
  return true;
}

// ---- FuncDesc: reading ----

bool FuncDesc::isEvalFunc() const {
  for (const FuncDesc* f = this; f; f = f->parent)
    if (f->flags & EvalFuncFlag) return true;
  return false;
}

FuncEvalFn FuncDesc::findEvalFn() const {
  for (const FuncDesc* f = this; f; f = f->parent)
    if (f->evalFn) return f->evalFn;
  return nullptr;
}

int FuncDesc::nofSignatures() const { return (hasSignature ? 1 : 0) + alternatives.size(); }

const FuncSignature* FuncDesc::signatureAt(int number) const {
  if (hasSignature) {
    if (number == 0) return &signature;
    --number;
  }
  if (number < 0 || number >= alternatives.size()) return nullptr;
  return &alternatives[number]->signature;
}

const FuncSignature* FuncDesc::firstSignature() const { return signatureAt(0); }

bool FuncDesc::checkSignatureMatch(const KivVariantVector& args, KivString* message) const {
  int required = signature.nofArgs() - signature.nofDefaults();
  if (args.size() >= required) return true;
  if (message) *message = KivStringRep("%1 arguments required").arg(signature.nofArgs());
  return false;
}

TypeDesc FuncDesc::allowedForArg(int position, const KivBitSet& signatures) const {
  TypeDesc out;
  for (int k = 0; k < signatures.size(); ++k) {
    if (!signatures[k]) continue;
    const FuncSignature* s = signatureAt(k);
    if (s && position >= 0 && position < s->nofArgs()) out |= s->types[position];
  }
  return out;
}

KivBitSet FuncDesc::filterSignByArg(const KivBitSet& signatures, int position,
                                    const TypeDesc& type) const {
  if (nofSignatures() == 0) return signatures;
  KivBitSet out(signatures);
  for (int k = 0; k < out.size(); ++k) {
    if (!out[k]) continue;
    const FuncSignature* s = signatureAt(k);
    bool keep = s && position >= 0 && position < s->nofArgs() &&
                s->types[position].isSupersetOf(type);
    if (!keep) out.setBit(k, false);
  }
  return out;
}

KivString FuncDesc::stdAlnumName() const {
  KivString out("");
  const int n = name.length();
  bool inBlanks = false;
  for (int i = 0; i < n; ++i) {
    char c = name[i];
    if (i == 0 && c >= 'A' && c <= 'Z') c = char(c + 32);
    if (c == ' ') {
      if (!inBlanks) out.append('_');
      inBlanks = true;
      continue;
    }
    inBlanks = false;
    if (isAlnumByte(c)) out.append(c);
  }
  return out;
}

KivString FuncDesc::stdCall(bool withNames, const KivString& separator, const KivString& open,
                            const KivString& close) const {
  // A variant has no name of its own: it is called by its parent's.
  const FuncDesc* named = this;
  while (named->name.isNull() && named->parent) named = named->parent;
  KivString out = named->name.isNull() ? KivString("") : named->name;
  const FuncSignature* s = firstSignature();
  if (!s) return out;
  out += open;
  for (int i = 0; i < s->nofArgs(); ++i) {
    if (i > 0) out += separator;
    KivString argName = s->argName(i);
    if (withNames && !argName.isEmpty()) {
      out += argName;
      out.append('=');
    }
    out.append('%');
    out += itoa(i + 1);
  }
  out += close;
  return out;
}

KivString FuncDesc::syntaxShow(bool inherited) const {
  if (!showSyntax.isEmpty()) return showSyntax;
  if (parent) {
    KivString fromParent = parent->syntaxShow(true);
    if (!fromParent.isEmpty()) return fromParent;
  }
  if (inherited) return KivString();
  return stdCall(true, ",", "(", ")");
}

KivString FuncDesc::syntaxSql() const {
  for (const FuncDesc* f = this; f; f = f->parent)
    if (!f->sqlSyntax.isEmpty()) return f->sqlSyntax;
  return KivString();
}

KivString FuncDesc::preferenceAsSyntax(const FuncSearch& registry, int position,
                                       const KivString& word) const {
  if (isEvalFunc()) return KivString::dressSingleQuote(word, true);
  LocalPreference table;
  if (position >= 0 && position < localWords.size()) table = localWords[position];
  if (!table.name.isEmpty()) table = registry.findGlobalPreference(table.name);
  return table.syntaxByName(word);
}

bool FuncDesc::addDefaultsToSyntaxCall(const FuncSearch& registry, KivStringVector& args,
                                       int first) const {
  const FuncSignature* s = firstSignature();
  if (!s) return false;
  const int n = s->nofArgs();
  args.resize(n);
  for (int i = first < 0 ? 0 : first; i < n; ++i) {
    if (!s->hasDefault(i)) return false;
    const KivString& d = s->defaults[i];
    KivString text;
    if (s->types[i].allows(KV_Enum))
      text = preferenceAsSyntax(registry, i, d);
    else if (s->types[i].allows(KV_String))
      text = isEvalFunc() ? KivString::dressSingleQuote(d, true) : d.dressed();
    else
      text = d;
    args.setAt(i, text);
  }
  return true;
}
