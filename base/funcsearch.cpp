// The function registry (stub bodies while the registry is built).
#include "base/funcsearch.h"

#include "base/kivvariantvector.h"

int FuncMessageIO::info(const KivString&) { return 0; }
int FuncMessageIO::warn(const KivString&) { return 0; }
void FuncMessageIO::addError(const KivString& t) { messages.append(t); }
// The code is not kept. The default-constructed variant lets a caller record the error and return
// in one statement.
KivVariant FuncMessageIO::error(int, const KivString& t) { addError(t); return KivVariant(); }
KivVariant FuncMessageIO::argShouldBeError(int, const KivString& e) { return error(2, e); }
void FuncMessageIO::resetErrorCounts() { messages.clear(); errorCounts = NumVector<int>(4, 0); }

bool LocalPreference::fromString(const KivString&) { return true; }
// The int is not written, so a caller may use it only after a true result.
bool LocalPreference::valueByName(const KivString&, int*) const { return false; }
KivString LocalPreference::syntaxByName(const KivString&) const { return KivString(); }
void LocalPreference::clearWords() {}

FuncDesc::FuncDesc(const KivString& n)
    : hasSignature(false), parent(nullptr), flags(0), arg0Filter(nullptr), evalFn(nullptr), name(n) {}
// The alternatives made by newTemplate are owned here and must not be deleted elsewhere; parent is
// only a link back.
FuncDesc::~FuncDesc() { for (int i = 0; i < alternatives.size(); ++i) delete alternatives[i]; }
bool FuncDesc::setSignature(const KivString& t, const KivString& s, const KivString& e) {
  syntax = s; extraText = e; hasSignature = true; return signature.fromString(t);
}
void FuncDesc::setSignature(const FuncSignature& s) { signature = s; hasSignature = true; }
bool FuncDesc::setEvalFunc(const KivString& t, FuncEvalFn fn) {
  // A text that does not parse leaves evalFn and flags as they were, but syntax and extraText have
  // already been replaced by null strings.
  if (!setSignature(t, KivString(), KivString())) return false;
  // Bit 0 of flags follows whether a function is set, and the other bits are kept. isEvalFunc
  // reads this bit, so evalFn and flags have to change together.
  evalFn = fn; flags = fn ? (flags | 1) : (flags & ~1); return true;
}
void FuncDesc::setDefaults(int, const KivStringVector&) {}
void FuncDesc::setDefaults(const GVector<KivStringVector>& all) { suggestedValues = all; }
void FuncDesc::setLocalWords(int, const LocalPreference&) {}
void FuncDesc::setLocalWords(const GVector<LocalPreference>& all) { localWords = all; }
bool FuncDesc::setSqlSyntax(const KivString& t, bool) { sqlSyntax = t; return true; }
void FuncDesc::setSpecial(const KivString& a, const KivString& b) { showSyntax = a; specialText = b; }
// The caller gets a borrowed pointer. The parent link lets the template fall back on this
// function's evaluation.
FuncDesc* FuncDesc::newTemplate() { FuncDesc* t = new FuncDesc(KivString()); t->parent = this; alternatives.append(t); return t; }
bool FuncDesc::isEvalFunc() const { return (flags & 1) || (parent && parent->isEvalFunc()); }
// The nearest function wins: a template's own one first, then its parent's, and null when the
// chain has none.
FuncEvalFn FuncDesc::findEvalFn() const { return evalFn ? evalFn : parent ? parent->findEvalFn() : nullptr; }
// Each alternative counts as one, whether or not it has been given a signature.
int FuncDesc::nofSignatures() const { return (hasSignature ? 1 : 0) + alternatives.size(); }
// The index is ignored. The pointer leads into this object, so it is never null and lasts only as
// long as the object.
const FuncSignature* FuncDesc::signatureAt(int) const { return &signature; }
const FuncSignature* FuncDesc::firstSignature() const { return &signature; }
bool FuncDesc::checkSignatureMatch(const KivVariantVector&, KivString*) const { return true; }
TypeDesc FuncDesc::allowedForArg(int, const KivBitSet&) const { return TypeDesc(); }
KivBitSet FuncDesc::filterSignByArg(const KivBitSet& s, int, const TypeDesc&) const { return s; }
KivString FuncDesc::stdAlnumName() const { return name; }
KivString FuncDesc::stdCall(bool, const KivString&, const KivString&, const KivString&) const { return name; }
KivString FuncDesc::syntaxShow(bool) const { return showSyntax; }
KivString FuncDesc::syntaxSql() const { return sqlSyntax; }
KivString FuncDesc::preferenceAsSyntax(const FuncSearch&, int, const KivString& w) const { return w; }
bool FuncDesc::addDefaultsToSyntaxCall(const FuncSearch&, KivStringVector&, int) const { return false; }
bool setEvalFuncSignature(FuncDesc* f, const KivString& t) { return f->setSignature(t, KivString(), KivString()); }

FuncFolder::FuncFolder(FuncFolder* p, const KivString& s, const KivString& n, const KivString& d)
    : parent(p), shortName(s), name(n.isEmpty() ? s : n), description(d) {}
// A folder without a parent has depth 0, its child 1. The recursion relies on the parent chain
// having no loop.
int FuncFolder::depth() const { return parent ? parent->depth() + 1 : 0; }
int FuncFolder::countFunc(const KivBitSet&) const { return 0; }

FuncSearch::FuncSearch() : nameIndex(100), modified(true), refCount(0) {}
FuncSearch::~FuncSearch() {
  // Functions and folders handed to addFunc and addFolder are owned from then on, so pointers from
  // funcByName end with the registry.
  for (int i = 0; i < functions.size(); ++i) delete functions[i];
  for (int i = 0; i < folders.size(); ++i) delete folders[i];
}
LocalPreference FuncSearch::findGlobalPreference(const KivString&) const { return LocalPreference(); }
int FuncSearch::addFolder(FuncFolder* f) { folders.append(f); return folders.size() - 1; }
int FuncSearch::addFunc(FuncDesc* f) {
  // The returned index is the function's position in the list, and nameIndex and the folders store
  // it too, so entries must not be moved. The name is indexed as it is now; a later change to it
  // is not seen.
  modified = true; functions.append(f); int i = functions.size() - 1; nameIndex.add(f->name, i); return i;
}
void FuncSearch::insertFuncIntoFolder(int f, int folder) {
  // Both sides record the link by index, so the two lists must change together. Neither index is
  // checked for range, and a repeated call adds the link twice.
  modified = true; folders[folder]->functions.append(f); functions[f]->folders.append(folder);
}
// i has no value until find succeeds, so it is read only in the true branch.
FuncDesc* FuncSearch::funcByName(const KivString& n) const { int i; return nameIndex.find(n, &i) ? functions[i] : nullptr; }
int FuncSearch::folderLength(int) const { return 1; }
// The filters hand the selection back unchanged, so they exclude nothing.
KivBitSet FuncSearch::filterByReturnType(const KivBitSet& s, const TypeDesc&) const { return s; }
KivBitSet FuncSearch::filterFuncsByArg0(const KivBitSet& s, const TypeDesc&, const KivString&) const { return s; }
KivBitSet FuncSearch::filterFuncsByFolderRecurrent(const KivBitSet& s, int) { return s; }
// The set has one bit per registered function, none of them set, so its size fits selections by
// function index.
KivBitSet FuncSearch::funcsWithSyntax() const { return KivBitSet(functions.size()); }
KivBitSet FuncSearch::funcsWithSqlSyntax() const { return KivBitSet(functions.size()); }
KivString FuncSearch::listFoldersContaining(const FuncDesc*) const { return KivString(); }
