// The residue-library search list of the tests: LIBRARY.res set to the
// built-in "vek" followed by the files given.
#ifndef VKB_TESTS_ENGINE_LIBRARYFILES_H
#define VKB_TESTS_ENGINE_LIBRARYFILES_H

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <string>

#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/vars/vkvars.h"

namespace libraryfiles {

inline void setResidueLibraries(std::initializer_list<std::string> files) {
  int type = 0;
  S_VASTAY* a = static_cast<S_VASTAY*>(fnimnaValue("LIBRARY.res", &type));
  ASSERT_EQ(type, WD_SARRAY);
  for (int i = 0; i < a->size; i++)
    if (a->pt[i] != sh->emptyText) free(a->pt[i]);
  free(a->pt);
  a->size = static_cast<int>(files.size()) + 1;
  a->pt = static_cast<char**>(calloc(static_cast<size_t>(a->size), sizeof(char*)));
  a->pt[0] = strdup("vek");
  int i = 1;
  for (const std::string& f : files) a->pt[i++] = strdup(f.c_str());
}

}  // namespace libraryfiles

#endif
