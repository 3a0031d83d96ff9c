// FuncSearch, a registry of functions with its name index, its folder tree
// (FuncFolder) and the filters that pick functions by result type, first
// argument, folder and syntax.
#include "base/eval/funcsearch.h"

namespace funcsearch_cpp {

// The first-argument filter of f or of the nearest parent that has one.
FuncArg0Filter inheritedArg0Filter(const FuncDesc* f) {
  for (; f; f = f->parent)
    if (f->arg0Filter) return f->arg0Filter;
  return nullptr;
}

bool hasResultOf(const FuncDesc* f, const TypeDesc& type) {
  for (int k = 0; k < f->nofSignatures(); ++k)
    if (f->signatureAt(k)->result.isSupersetOf(type)) return true;
  return false;
}

bool hasFirstArgOf(const FuncDesc* f, const TypeDesc& type) {
  for (int k = 0; k < f->nofSignatures(); ++k) {
    const FuncSignature* s = f->signatureAt(k);
    if (s->nofArgs() > 0 && s->types[0].isSupersetOf(type)) return true;
  }
  return false;
}

}  // namespace funcsearch_cpp

using namespace funcsearch_cpp;

// ---- FuncFolder ----

FuncFolder::FuncFolder(FuncFolder* p, const KivString& shortText, const KivString& display,
                       const KivString& about)
    : parent(p), shortName(shortText), name(display.isEmpty() ? shortText : display),
      description(about) {}

int FuncFolder::depth() const {
  int d = 0;
  for (const FuncFolder* f = parent; f; f = f->parent) ++d;
  return d;
}

int FuncFolder::countFunc(const KivBitSet& set) const {
  int n = 0;
  for (int i = 0; i < functions.size(); ++i) {
    int f = functions[i];
    if (f >= 0 && f < set.size() && set[f]) ++n;
  }
  return n;
}

// ---- FuncSearch: building and lookup ----

FuncSearch::FuncSearch() : nameIndex(100), modified(true), refCount(0) {}

FuncSearch::~FuncSearch() {
  for (int i = 0; i < functions.size(); ++i) delete functions[i];
  for (int i = 0; i < folders.size(); ++i) delete folders[i];
}

LocalPreference FuncSearch::findGlobalPreference(const KivString&) const {
  return LocalPreference();
}

int FuncSearch::addFolder(FuncFolder* folder) {
  modified = true;
  folders.append(folder);
  return folders.size() - 1;
}

int FuncSearch::addFunc(FuncDesc* f) {
  if (!f) return -1;
  modified = true;
  functions.append(f);
  int index = functions.size() - 1;
  nameIndex.add(f->name, index);  // unique: a repeated name keeps its first index
  return index;
}

void FuncSearch::insertFuncIntoFolder(int function, int folder) {
  // Indices come from addFunc and addFolder; anything else is ignored
  // rather than written outside the lists.
  if (function < 0 || function >= functions.size() || folder < 0 || folder >= folders.size())
    return;
  modified = true;
  folders[folder]->functions.append(function);
  functions[function]->folders.append(folder);
}

FuncDesc* FuncSearch::funcByName(const KivString& name) const {
  int index = -1;
  if (!nameIndex.find(name, &index)) return nullptr;
  if (index < 0 || index >= functions.size()) return nullptr;
  return functions[index];
}

// ---- FuncSearch: folders and filters ----

int FuncSearch::folderLength(int folder) const {
  if (folder < 0 || folder >= folders.size()) return 0;
  int depth = folders[folder]->depth();
  int n = 1;
  for (int j = folder + 1; j < folders.size(); ++j, ++n)
    if (!folders[j]->parent || folders[j]->depth() <= depth) break;
  return n;
}

KivBitSet FuncSearch::filterByReturnType(const KivBitSet& set, const TypeDesc& type) const {
  KivBitSet out(set);
  for (int f = 0; f < out.size(); ++f)
    if (out[f] && (f >= functions.size() || !hasResultOf(functions[f], type))) out.setBit(f, false);
  return out;
}

KivBitSet FuncSearch::filterFuncsByArg0(const KivBitSet& set, const TypeDesc& type,
                                        const KivString& text) const {
  KivBitSet out(set);
  for (int f = 0; f < out.size(); ++f) {
    if (!out[f]) continue;
    bool keep = f < functions.size() && hasFirstArgOf(functions[f], type);
    if (keep && type.acceptsArray()) {
      FuncArg0Filter accepts = inheritedArg0Filter(functions[f]);
      keep = !accepts || accepts(text);
    }
    if (!keep) out.setBit(f, false);
  }
  return out;
}

KivBitSet FuncSearch::filterFuncsByFolderRecurrent(const KivBitSet& set, int folder) {
  if (modified) {
    for (int i = 0; i < folders.size(); ++i) folders[i]->subtreeCache = KivBitSet();
    modified = false;
  }
  if (folder < 0 || folder >= folders.size()) return KivBitSet(set.size());
  FuncFolder* start = folders[folder];
  if (!start->subtreeCache.isNull()) return set & start->subtreeCache;
  const int nFunctions = functions.size();
  KivBitSet subtree(nFunctions);
  int end = folder + folderLength(folder);
  for (int j = folder; j < end; ++j) {
    const NumVector<int>& listed = folders[j]->functions;
    for (int i = 0; i < listed.size(); ++i)
      if (listed[i] >= 0 && listed[i] < nFunctions) subtree.setBit(listed[i]);
  }
  // Only large subtrees are worth keeping; small ones are cheap to rebuild.
  if (subtree.weight() > nFunctions / 3) start->subtreeCache = subtree;
  return set & subtree;
}

KivBitSet FuncSearch::funcsWithSyntax() const {
  KivBitSet out(functions.size());
  for (int f = 0; f < functions.size(); ++f)
    if (!(functions[f]->flags & (FuncDesc::NoSyntaxFlag | FuncDesc::UnavailableFlag)))
      out.setBit(f);
  return out;
}

KivBitSet FuncSearch::funcsWithSqlSyntax() const {
  KivBitSet out(functions.size());
  for (int f = 0; f < functions.size(); ++f)
    if (!(functions[f]->flags & FuncDesc::UnavailableFlag) && !functions[f]->syntaxSql().isEmpty())
      out.setBit(f);
  return out;
}

KivString FuncSearch::listFoldersContaining(const FuncDesc* f) const {
  if (!f || f->folders.isEmpty()) return KivString();
  KivString out("");
  for (int i = 0; i < f->folders.size(); ++i) {
    int folder = f->folders[i];
    if (folder < 0 || folder >= folders.size()) continue;
    if (!out.isEmpty()) out.append(',');
    out += folders[folder]->name;
  }
  return out;
}
