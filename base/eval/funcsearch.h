// The function registry: FuncDesc (one callable function with its
// signatures, syntax texts, keyword tables and evaluator function),
// LocalPreference (the keyword table of one argument), FuncFolder (a folder
// of the registry's folder tree), FuncSearch (the registry with its name
// index, folders and filters) and FuncMessageIO (the message sink handed to
// evaluator functions).
#ifndef VKB_BASE_EVAL_FUNCSEARCH_H
#define VKB_BASE_EVAL_FUNCSEARCH_H

#include "base/eval/typedesc.h"       // for the signatures
#include "base/values/kivstringhash.h"  // for the name index
#include "base/values/kivvariant.h"     // for constant values and results

class FuncDesc;
class FuncSearch;
class KivVariantVector;

// Collects the error texts of evaluator functions, with per-class limits
// once resetErrorCounts has run, and passes texts to optional callbacks.
class FuncMessageIO {
public:
  // Error classes: 0 wrong call, 1 wrong argument type, 2 bad argument
  // value, 3 errors that may repeat up to a limit.
  enum ErrorType { WrongCall = 0, WrongType = 1, BadValue = 2, Repeating = 3 };

  int (*infoFn)(const char*);
  int (*errorFn)(const char*);
  int (*warnFn)(const char*);
  KivStringVector messages;   // stored error texts
  NumVector<int> errorCounts; // one counter per class; null until the first reset
  FuncDesc* current;          // the function being evaluated; not owned

  FuncMessageIO() : infoFn(nullptr), errorFn(nullptr), warnFn(nullptr), current(nullptr) {}

  // Pass the text to infoFn or warnFn; 0 when it is not set.
  int info(const KivString& text);
  int warn(const KivString& text);
  // Passes the text to errorFn and stores it while fewer than 10 are stored
  // (the eleventh slot holds the total-limit text).
  void addError(const KivString& text);
  // "[name]: text" stored within the class's limit; returns Null.
  KivVariant error(int cls, const KivString& text);
  // Class 2 "argument <position + 1> should be <expected>"; returns Null.
  KivVariant argShouldBeError(int position, const KivString& expected);
  // Empties messages and sets four zero counters.
  void resetErrorCounts();
};

// Computes a function's value from its argument values.
typedef KivVariant (*FuncEvalFn)(const KivVariantVector&, FuncMessageIO&);
// Decides whether an array value named by the text suits a first argument.
typedef bool (*FuncArg0Filter)(const KivString&);

// The keyword table of one argument: words, the text of each in a call, and
// an integer code for each. Copies share the lists.
class LocalPreference {
public:
  KivString name;            // non-empty: a global preference supplies the table
  KivStringVector words;
  KivStringVector syntaxes;  // null or missing entry: the word itself
  NumVector<int> values;

  LocalPreference() {}
  explicit LocalPreference(const KivString& text) { fromString(text); }

  // "any=-1|left=1|right": words with codes, a bare word taking the running
  // code; false at the first code that is not an integer.
  bool fromString(const KivString& text);
  // The code of the word (exact bytes) through value; false when absent.
  bool valueByName(const KivString& word, int* value) const;
  // The null string for an unknown word, else its syntax or the word.
  KivString syntaxByName(const KivString& word) const;
  // Empties words, syntaxes and values; the name stays.
  void clearWords();
};

// One registered function or named constant, or a variant (template) of one.
class FuncDesc {
public:
  enum {
    EvalFuncFlag = 1,  // an evaluator function is set
    NoSyntaxFlag = 2,  // left out of funcsWithSyntax
    UnavailableFlag = 4  // left out of funcsWithSyntax and funcsWithSqlSyntax
  };

  FuncSignature signature;
  bool hasSignature;                      // an argument list was parsed or given
  FuncDesc* parent;                       // not owned
  int flags;
  GVector<FuncDesc*> alternatives;        // owned variants, in creation order
  GVector<LocalPreference> localWords;    // per argument position
  GVector<KivStringVector> suggestedValues;  // per argument position
  NumVector<int> folders;                 // indices of the folders listing it
  FuncArg0Filter arg0Filter;
  FuncEvalFn evalFn;                      // null for named constants
  KivVariant constValue;
  KivString name;
  KivString syntax;
  KivString showSyntax;
  KivString sqlSyntax;
  KivString specialText;
  KivString extraText;
  KivString description;
  KivString resultFormat;                 // printf format for results

  explicit FuncDesc(const KivString& name);
  ~FuncDesc();
  FuncDesc(const FuncDesc&) = delete;
  FuncDesc& operator=(const FuncDesc&) = delete;

  // Stores syntax and extra text, then parses the signature text.
  bool setSignature(const KivString& text, const KivString& syntax, const KivString& extra);
  // Shares every part of the given signature.
  void setSignature(const FuncSignature& s);
  // setSignature with empty texts; on success sets evalFn and flag bit 0.
  bool setEvalFunc(const KivString& text, FuncEvalFn fn);
  void setDefaults(int position, const KivStringVector& values);
  void setDefaults(const GVector<KivStringVector>& all);
  void setLocalWords(int position, const LocalPreference& words);
  void setLocalWords(const GVector<LocalPreference>& all);
  // Stores the SQL template; the check flag has no effect. Always true.
  bool setSqlSyntax(const KivString& text, bool check = false);
  void setSpecial(const KivString& show, const KivString& special);
  // A new nameless variant owned by this function, with this as parent.
  FuncDesc* newTemplate();

  // Flag bit 0 here or up the chain of parents.
  bool isEvalFunc() const;
  // The evaluator function here or up the chain; null when none.
  FuncEvalFn findEvalFn() const;
  // Signatures numbered: 0 the own one when present, then the alternatives.
  int nofSignatures() const;
  const FuncSignature* signatureAt(int number) const;
  // The own signature, else the first alternative's; null when none.
  const FuncSignature* firstSignature() const;

  // Enough values for the arguments without default; else "%1 arguments
  // required" in *message.
  bool checkSignatureMatch(const KivVariantVector& args, KivString* message) const;
  TypeDesc allowedForArg(int position, const KivBitSet& signatures) const;
  KivBitSet filterSignByArg(const KivBitSet& signatures, int position,
                            const TypeDesc& type) const;
  KivString stdAlnumName() const;
  KivString stdCall(bool withNames, const KivString& separator, const KivString& open,
                    const KivString& close) const;
  KivString syntaxShow(bool inherited = false) const;
  KivString syntaxSql() const;
  KivString preferenceAsSyntax(const FuncSearch& registry, int position,
                               const KivString& word) const;
  bool addDefaultsToSyntaxCall(const FuncSearch& registry, KivStringVector& args,
                               int first) const;
};

// Gives the function the vectorised form of the signature text; false and
// no change when the text does not parse.
bool setEvalFuncSignature(FuncDesc* f, const KivString& text);

// One folder of a registry's tree; subfolders follow their folder directly.
class FuncFolder {
public:
  FuncFolder* parent;  // null for a root
  KivString shortName;
  KivString name;      // the short name when given empty
  KivString description;
  NumVector<int> functions;
  KivBitSet subtreeCache;  // null when not cached

  FuncFolder(FuncFolder* parent, const KivString& shortName, const KivString& name,
             const KivString& description);
  // Number of parents up to a root.
  int depth() const;
  // How many of the folder's own functions are in the set.
  int countFunc(const KivBitSet& set) const;
};

// A registry of functions with folders and a name index.
class FuncSearch {
public:
  KivString kind;
  GVector<FuncFolder*> folders;    // owned, depth first
  GVector<FuncDesc*> functions;    // owned; the index is the function's index
  KivStringHash<int> nameIndex;    // 100 buckets
  bool modified;
  int refCount;                    // for URefPointer holders

  FuncSearch();
  virtual ~FuncSearch();
  FuncSearch(const FuncSearch&) = delete;
  FuncSearch& operator=(const FuncSearch&) = delete;

  // The keyword table of a global preference; empty here.
  virtual LocalPreference findGlobalPreference(const KivString& name) const;

  // Appends a folder (taking ownership); its index.
  int addFolder(FuncFolder* folder);
  // Appends a function (taking ownership); its index. A repeated name keeps
  // the first index in the name index.
  int addFunc(FuncDesc* f);
  void insertFuncIntoFolder(int function, int folder);
  FuncDesc* funcByName(const KivString& name) const;

  int folderLength(int folder) const;
  KivBitSet filterByReturnType(const KivBitSet& set, const TypeDesc& type) const;
  KivBitSet filterFuncsByArg0(const KivBitSet& set, const TypeDesc& type,
                              const KivString& text) const;
  KivBitSet filterFuncsByFolderRecurrent(const KivBitSet& set, int folder);
  KivBitSet funcsWithSyntax() const;
  KivBitSet funcsWithSqlSyntax() const;
  KivString listFoldersContaining(const FuncDesc* f) const;
};

#endif
