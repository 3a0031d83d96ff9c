// What the text writers of shell values share: the default file name
// (the value's own name, a fixed name for a scratch temporary, the only
// user variable of the store or a name for all of them), the name made
// whole with the kind's extension, the file opened with the write
// command's mode, and the closing information line.
#ifndef VKB_ENGINE_PROJECTFILE_VALUEFILE_H
#define VKB_ENGINE_PROJECTFILE_VALUEFILE_H

#include <cstddef>  // for size_t
#include <cstdio>   // for FILE
#include <string>
#include <vector>

struct S_VAANY;

// The user variables of a store (system records and emptied slots left
// out), in store order.
template <typename R>
std::vector<R*> userRecords(R* store, int n, int nSys) {
  std::vector<R*> out;
  for (int i = nSys; store && i < n; i++)
    if (store[i].name[0]) out.push_back(&store[i]);
  return out;
}

// The default file name: given's name, or temporary when given lives in
// the scratch area; with no value given, the name of first when the store
// holds count == 1 user variables, else several.
const char* valueFileDefault(const S_VAANY* given, const char* temporary, size_t count, const S_VAANY* first,
                             const char* several);

// name split and joined again with ext as its default extension; "" when
// the name could not be split.
std::string valueFilePath(const char* name, const char* ext);

// The file at path opened with mode through efopen (overwrite question,
// page gate); null after its message.
FILE* valueFileOpen(const std::string& path, const char* mode);

// Closes f; under l_info " Info> %d <noun>%s <mode word> <path>" with the
// plural ending when n is not 1.
void valueFileClose(FILE* f, int n, const char* noun, const char* plural, const char* mode,
                    const std::string& path);

#endif
