// The letter-trie dictionary: insertion, removal, the exact and
// case-tolerant lookup, the "?" pattern walk, suggestions by one edit and
// the word-list file reader.
#include "base/io/spellcheck.h"

#include <vector>

#include "base/io/kivengine.h"
#include "base/io/ustream.h"
#include "base/values/kivsort.h"
#include "base/values/kivstring.h"
#include "base/values/kivstringvector.h"

namespace SpellCheck_sp {

namespace {

// Overwrites the end marker of a removed word. Being different from 0 it no longer ends a word,
// and the nodes need not be unlinked.
const char kRemoved = static_cast<char>(0xFF);

char lowered(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }
bool isUpper(char c) { return c >= 'A' && c <= 'Z'; }

// The lookup at node for the rest of word w; level is carried and raised
// on the way (see WordMatch).
void lookup(const NodeDAWG* node, const char* w, bool exact, bool first, int& level) {
  for (;;) {
    if (node->letter == *w) {
      if (*w == 0) return;
      if (!node->child) {
        level = WordNoContinuation;
        return;
      }
      lookup(node->child, w + 1, exact, false, level);
      // Level 0 cannot be bettered, so the search stops here. A level of 1 or more may still be
      // improved by the lower-case spelling tried next.
      if (level == WordListed) return;
      // An upper-case letter may also be listed lower-case further along.
      if (isUpper(node->letter) && node->sibling && !exact) {
        // The second attempt gets its own level, and the smaller one wins, so WordMatch must stay
        // ordered from best to worst. With "Catalog" and then "cat" listed, "Cat" follows C-a-t
        // and ends in 3; the sibling "c" yields 1, which is kept.
        int alt = WordListed;
        lookup(node->sibling, w, exact, first, alt);
        if (alt < level) level = alt;
      }
      return;
    }
    if (exact || lowered(node->letter) != lowered(*w)) {
      if (!node->sibling) {
        level = WordNotListed;
        return;
      }
      node = node->sibling;
      continue;
    }
    // Equal when lowered: a sibling may still match exactly.
    if (level == WordListed) {
      if (node->sibling) {
        lookup(node->sibling, w, false, first, level);
        if (level == WordListed || level == WordNoContinuation) return;
      } else {
        level = WordNotListed;
      }
    }
    if (!node->child) {
      level = WordNoContinuation;
      return;
    }
    // Only a capital first letter over a listed lower-case one counts as capitalised; any other
    // difference gives WordOtherCase. With "paris" listed, "Paris" stays at 1 because its
    // remaining letters match exactly, while "PAris" is raised to 2 at the second letter.
    level = first && node->letter == lowered(*w) ? WordCapitalised : WordOtherCase;
    lookup(node->child, w + 1, false, false, level);
    return;
  }
}

// Appends to out every listed word matching pattern p (case-insensitive,
// "?" any one letter), spelled as listed; prefix holds the letters so far.
void patternWalk(const NodeDAWG* node, const char* p, KivString& prefix, KivStringVector& out) {
  for (; node; node = node->sibling) {
    bool matches = node->letter == *p || lowered(node->letter) == lowered(*p) || *p == '?';
    if (!matches) continue;
    if (node->letter == 0 && *p == 0) {
      out.append(prefix);
      return;
    }
    // The end marker has no child, so "?" cannot stand for the end of a word: "ca?" finds "cat"
    // but not "ca".
    if (node->child && *p != 0) {
      int keep = prefix.length();
      prefix.append(node->letter);
      patternWalk(node->child, p + 1, prefix, out);
      // Takes the letter off again, so that the next sibling starts from the same prefix.
      prefix.resize(keep);
    }
  }
}

void walkAsPattern(const NodeDAWG* root, const KivString& pattern, KivStringVector& out) {
  KivString prefix("");
  patternWalk(root, pattern.c_str(), prefix, out);
}

// Reads lines into dict, keeping a last line that lacks its newline; true
// when at least one line was read.
bool insertLines(UIStream& in, DictionaryDAWG& dict) {
  bool any = false;
  KivString line;
  for (;;) {
    bool terminated = in.get(line, '\n');
    if (!terminated && line.isEmpty()) return any;
    dict.insertWord(line.c_str());
    any = true;
    if (!terminated) return any;
  }
}

}  // namespace

NodeDAWG::~NodeDAWG() {
  // Iterative, so that long words and sibling chains cannot exhaust the stack.
  std::vector<NodeDAWG*> todo;
  if (sibling) todo.push_back(sibling);
  if (child) todo.push_back(child);
  while (!todo.empty()) {
    NodeDAWG* n = todo.back();
    todo.pop_back();
    if (n->sibling) todo.push_back(n->sibling);
    if (n->child) todo.push_back(n->child);
    // Both links are already on the work list. Cutting them makes the destructor run by the delete
    // below find nothing to do; otherwise it would free the same nodes again.
    n->sibling = n->child = nullptr;
    delete n;
  }
}

DictionaryDAWG::~DictionaryDAWG() { delete root; }

// Follows the letters already present and adds nodes only where the word departs from them. After
// "cat", inserting "car" reuses c and a, adds r as a sibling of t and gives it an end marker. A
// word already listed reaches its marker and changes nothing.
void DictionaryDAWG::insertWord(const char* word) {
  if (!word) return;
  if (!root) root = new NodeDAWG(word[0]);
  NodeDAWG* n = root;
  for (const char* p = word;;) {
    if (n->letter == *p) {
      if (*p == 0) return;
      // The new child already carries the next character, so the next round matches it at once.
      // After the last letter that character is 0, which creates the end marker.
      if (!n->child) n->child = new NodeDAWG(p[1]);
      n = n->child;
      ++p;
    } else {
      if (!n->sibling) n->sibling = new NodeDAWG(*p);
      n = n->sibling;
    }
  }
}

// Matches the spelling exactly, case included. Only the end marker changes, so removing "cat"
// leaves "cats" intact, and inserting "cat" later adds a fresh marker.
bool DictionaryDAWG::removeWord(const char* word) {
  if (!word) return false;
  const char* p = word;
  for (NodeDAWG* n = root; n;) {
    if (n->letter != *p) {
      n = n->sibling;
    } else if (*p == 0) {
      n->letter = kRemoved;
      return true;
    } else {
      n = n->child;
      ++p;
    }
  }
  return false;
}

// Makes an exact pass first, so an exact spelling wins over any variant in another case. Only if
// that fails does a second, tolerant pass, started again from level 0, determine the answer.
WordMatch DictionaryDAWG::isWordListed(const char* word) const {
  if (!word) return WordNoContinuation;
  if (!root) return WordNotListed;
  int level = WordListed;
  lookup(root, word, true, true, level);
  if (level == WordListed) return WordListed;
  level = WordListed;
  lookup(root, word, false, true, level);
  return static_cast<WordMatch>(level);
}

// Gathers case variants and, unless caseOnly is set, words one edit away. A word listed as written
// adds nothing. Unlike patternMatchWord this does not clear out, so entries already there are
// sorted and counted too.
int DictionaryDAWG::suggestions(const char* word, KivStringVector& out, bool caseOnly) const {
  if (!root) return 0;
  if (word && isWordListed(word) != WordListed) {
    KivString w(word);
    walkAsPattern(root, w, out);
    if (!caseOnly) {
      int n = w.length();
      // Substitution and insertion use "?" to try all letters in one walk: "cet" becomes "?et",
      // "c?t" and "ce?", and the second finds "cat".
      for (int i = 0; i < n; ++i) {  // one substitution
        KivString t(w);
        t.replace(i, 1, 1, "?");
        walkAsPattern(root, t, out);
      }
      // Runs up to and including n, because a letter may also be missing after the last one.
      for (int i = 0; i <= n; ++i) {  // one insertion
        KivString t(w);
        t.insert(i, '?');
        walkAsPattern(root, t, out);
      }
      // Here the shortened word itself is added, in the letter case the caller used and not as the
      // list spells it.
      for (int i = 0; i < n; ++i) {  // one deletion
        KivString t(w);
        t.remove(i, 1);
        if (isWordListed(t.c_str()) != WordNotListed) out.append(t);
      }
      for (int i = 0; i + 1 < n; ++i) {  // one transposition
        const char swapped[2] = {w[i + 1], w[i]};
        KivString t(w);
        t.replace(i, 2, 2, swapped);
        if (isWordListed(t.c_str()) != WordNotListed) out.append(t);
      }
    }
  }
  if (out.size() > 1) {
    // Different edits can lead to the same word: dropping either "a" of "caat" gives "cat" twice.
    // The list is therefore sorted and then made unique.
    kivSort(out, 1);
    out.unique();
  }
  return out.size();
}

int DictionaryDAWG::patternMatchWord(const char* pattern, KivStringVector& out) {
  out.clear();
  if (!pattern || !root) return 0;
  walkAsPattern(root, KivString(pattern), out);
  return out.size();
}

int DictionaryDAWG::wordCount() const {
  int count = 0;
  std::vector<const NodeDAWG*> todo;
  if (root) todo.push_back(root);
  while (!todo.empty()) {
    const NodeDAWG* n = todo.back();
    todo.pop_back();
    // Counts end markers, one for each distinct word. Removed words carry kRemoved instead and are
    // left out.
    if (n->letter == 0) ++count;
    if (n->sibling) todo.push_back(n->sibling);
    if (n->child) todo.push_back(n->child);
  }
  return count;
}

// Adds to the words already present. True means that the file could be opened, even if it held no
// lines.
bool DictionaryDAWG::loadFromFile(const KivString& path) {
  UIFileStream in;
  if (!in.open(path, "r")) return false;
  insertLines(in, *this);
  return true;
}

bool DictionaryDAWG::saveIntoFile(const KivString&) { return false; }

DictionaryDAWG* DictionaryDAWG::instance() {
  static DictionaryDAWG* dictionary = nullptr;
  if (dictionary) return dictionary;
  KivString path(kivHomeDirectory());
  path.appendWithSep(KivString("/"), KivString("wspell"));
  path.appendWithSep(KivString("."), KivString("dat"));
  UIFileStream in;
  if (!in.open(path, "r")) return nullptr;
  DictionaryDAWG* made = new DictionaryDAWG;
  if (!insertLines(in, *made)) {
    delete made;
    return nullptr;
  }
  // Stored only after lines were read, so a failed attempt leaves the pointer null and is not
  // remembered.
  dictionary = made;
  return dictionary;
}

// Accepting WordCapitalised lets a word at the start of a sentence pass, such as "The" when "the"
// is listed. With a null dictionary match is left untouched.
bool checkWord(IDictionary* dictionary, const KivString& word, WordMatch* match) {
  if (!dictionary) return false;
  WordMatch level = dictionary->isWordListed(word.c_str());
  if (match) *match = level;
  return level == WordListed || level == WordCapitalised;
}

}  // namespace SpellCheck_sp
