// Fixture of the small structure readers' tests: a file written in the
// test's home and read by a read command, and the objects made, their
// molecules, atoms and bond lists as texts.
#ifndef VKB_TESTS_ENGINE_IO_READ_STRUCTFIXTURE_H
#define VKB_TESTS_ENGINE_IO_READ_STRUCTFIXTURE_H

#include <cstring>
#include <string>

#include "engine/objects/model/objtree.h"
#include "engine/shell/interp/vkshell.h"
#include "tests/engine/testscript.h"

namespace structfixture {

inline int objectCount() {
  int n = 0;
  for (S_OB* o = sh->firstObject; o; o = o->next) n++;
  return n;
}

inline S_OB* objectNamed(const char* name) {
  for (S_OB* o = sh->firstObject; o; o = o->next)
    if (!std::strcmp(o->name, name)) return o;
  return nullptr;
}

// "name:atoms " per molecule.
inline std::string moleculeNames(const S_OB* ob) {
  std::string s;
  for (const S_ML* ml = ob ? ob->firstMol : nullptr; ml; ml = ml->next) {
    int n = 0;
    for (const S_RE* re = ml->firstRes; re; re = re->next)
      for (const S_AT* a = re->firstAtom; a && a->re == re; a = a->next) n++;
    s += std::string(ml->name) + ":" + std::to_string(n) + " ";
  }
  return s;
}

// The atoms of the object's chain, blank-separated names.
inline std::string atomNames(const S_OB* ob) {
  std::string s;
  const S_AT* a = ob && ob->firstMol && ob->firstMol->firstRes ? ob->firstMol->firstRes->firstAtom : nullptr;
  for (; a; a = a->next) s += std::string(a->name) + " ";
  return s;
}

inline S_AT* atomNamed(S_OB* ob, const char* name) {
  S_AT* a = ob && ob->firstMol && ob->firstMol->firstRes ? ob->firstMol->firstRes->firstAtom : nullptr;
  for (; a; a = a->next)
    if (!std::strcmp(a->name, name)) return a;
  return nullptr;
}

// The bonded atoms of an atom in list order with their codes, "name/code ".
inline std::string bondsOf(const S_AT* a) {
  std::string s;
  for (int k = 0; a && a->nb && a->nb[k]; k++)
    s += std::string(a->nb[k]->name) + "/" + std::to_string((a->bondCodes >> (4 * k)) & 15) + " ";
  return s;
}

class StructTest : public testscript::ScriptTest {
protected:
  // Writes text as the file name in the home and runs "read kind" on it
  // with the words given (as input of the source mode given); the number
  // of objects the read added.
  int read(const std::string& kind, const std::string& name, const std::string& text,
           const std::string& words = "", int mode = 0) {
    testshell::writeFile(home + "/" + name, text);
    int before = objectCount();
    run(("read " + kind + " \"" + home + "/" + name + "\" " + words + "\n").c_str(), mode);
    return objectCount() - before;
  }
};

}  // namespace structfixture

#endif
