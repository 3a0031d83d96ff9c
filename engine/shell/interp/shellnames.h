// Shell names: legal names made from any text, names free for a new
// variable or object, the output name of a command, shortened texts, the
// selection text of a slot and whether a named thing is displayed.
#ifndef VKB_ENGINE_SHELL_INTERP_SHELLNAMES_H
#define VKB_ENGINE_SHELL_INTERP_SHELLNAMES_H

#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "base/values/kivstring.h"

struct S_OB_;

// A name free for a value of word type `type` (either code of a kind; 42
// counts every known name as taken): the name itself when it is unknown
// or names such a value, else a numbered name. *index (when given) gets
// the name-table index of a value of that type, else -1.
KivString getUniqueVekName(const KivString& name, int type, int* index);
// The prefix numbered names are made of: the name up to a trailing "_"
// with at most two digits after it, else the name and "_" ("a" and "v"
// doubled first).
KivString preprocessNamePrefix(const KivString& name);
// A name that no molecular object has (at most 63 characters).
KivString getUniqueObjectName(const KivString& name);
// The object names of the chain, taken once, for a run of new objects named
// one after another by getUniqueObjectName's rule at a cost that does not
// grow with the chain. Valid while the chain changes only by objects named
// through takeObjectName.
struct S_OBNAMES {
  bool filled = false;
  std::unordered_set<std::string> names;
  std::unordered_map<std::string, long long> highest;  // by prefix asked for
};
// getUniqueObjectName(name) for the chain that names holds.
KivString uniqueObjectNameIn(S_OBNAMES& names, const KivString& name);
// Records that an object named name joined the chain.
void takeObjectName(S_OBNAMES& names, const char* name);
// The chain's objects by name for a run of one command that adds, renames
// and deletes objects of its own: taken from the chain when first asked,
// then kept by the run (obIndexJoin, obIndexLeave), so that a name is
// found, and a free one made by getUniqueObjectName's rule, at a cost that
// does not grow with the chain. Valid while only the run changes the chain
// and the names of its objects.
struct S_OBINDEX {
  bool filled = false;
  std::unordered_map<std::string, std::vector<S_OB_*>> objects;  // by name, in chain order
  std::unordered_map<std::string, long long> highest;           // by prefix asked for
};
// findObjectByName(name) for the chain that index holds.
S_OB_* obIndexFind(S_OBINDEX& index, const char* name);
// getUniqueObjectName(name) for the chain that index holds.
KivString obIndexUnique(S_OBINDEX& index, const KivString& name);
// Records that object joined the chain at its end under its name.
void obIndexJoin(S_OBINDEX& index, S_OB_* object);
// Records that object, named name, leaves the chain or is about to take
// another name (then joined again under it).
void obIndexLeave(S_OBINDEX& index, S_OB_* object, const char* name);
// The output variable name of the current command: its option name= when
// valid and not busy (else the null string after [3989]), or a free
// variant of the default.
KivString getOutputName(const KivString& defaultName, int type);
// The first object of the shell's chain named exactly name, or null.
S_OB_* findObjectByName(const char* name);
// The selection text of what mask marks at level 1 to 4 ("a_o.m/r/a"),
// walking from object (null: the first); the null string for another level.
KivString slst(S_OB_* object, unsigned int mask, int level);
// 1 when the named variable is true or displayed, or the named object or
// selection is displayed; 0 when not; 2 when the name denotes nothing that
// can be judged. *type and *level (when given) say what was judged.
int objectIsDisplayed(const char* name, int* type, int* level);

#endif
