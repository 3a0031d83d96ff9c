// Spell-check dictionary: a word list kept in a letter trie, answering exact
// and case-tolerant lookups, wildcard ("?") searches and spelling
// suggestions. A process-wide instance is read from wspell.dat.
#ifndef VKB_BASE_IO_SPELLCHECK_H
#define VKB_BASE_IO_SPELLCHECK_H

class KivString;
class KivStringVector;

namespace SpellCheck_sp {

// Forbids copying of the classes that own trie nodes.
class Uncopyable {
protected:
  Uncopyable() {}
  ~Uncopyable() {}
  Uncopyable(const Uncopyable&) = delete;
  Uncopyable& operator=(const Uncopyable&) = delete;
};

// One letter of the trie. letter 0 ends a word, 0xFF ends a removed word.
// A node owns its sibling and its child.
class NodeDAWG : Uncopyable {
public:
  explicit NodeDAWG(char l) : letter(l), sibling(nullptr), child(nullptr) {}
  virtual ~NodeDAWG();

  char letter;
  NodeDAWG* sibling;  // next alternative letter at the same position
  NodeDAWG* child;    // first node of the next position
};

// Match level of a lookup.
enum WordMatch : int {
  WordListed = 0,         // listed as written
  WordCapitalised = 1,    // only the first letter upper where the list has it lower
  WordOtherCase = 2,      // listed when case is ignored
  WordNotListed = 3,
  WordNoContinuation = 4  // no word given, or it ran into a dead end
};

class IDictionary {
public:
  virtual ~IDictionary() {}
  virtual void insertWord(const char* word) = 0;
  virtual bool removeWord(const char* word) = 0;
  virtual WordMatch isWordListed(const char* word) const = 0;
  virtual int suggestions(const char* word, KivStringVector& out, bool caseOnly) const = 0;
  virtual int patternMatchWord(const char* pattern, KivStringVector& out) = 0;
  virtual int wordCount() const = 0;
  virtual bool loadFromFile(const KivString& path) = 0;
  virtual bool saveIntoFile(const KivString& path) = 0;
};

class DictionaryDAWG : public IDictionary, Uncopyable {
public:
  DictionaryDAWG() : root(nullptr) {}
  ~DictionaryDAWG() override;

  void insertWord(const char* word) override;
  bool removeWord(const char* word) override;
  WordMatch isWordListed(const char* word) const override;
  int suggestions(const char* word, KivStringVector& out, bool caseOnly) const override;
  int patternMatchWord(const char* pattern, KivStringVector& out) override;
  int wordCount() const override;
  bool loadFromFile(const KivString& path) override;
  bool saveIntoFile(const KivString& path) override;  // not supported: false

  // The process-wide dictionary read from <home>/wspell.dat; null while the
  // file is missing or empty (the next call tries again).
  static DictionaryDAWG* instance();

private:
  NodeDAWG* root;
};

// False for a null dictionary; else stores the level (when match is given)
// and accepts levels 0 and 1.
bool checkWord(IDictionary* dictionary, const KivString& word, WordMatch* match);

}  // namespace SpellCheck_sp

#endif
