// The model folder: the shell's list of built-in models read from the
// folder named by s_vekhome (binary "bm" model files, "ibm" project files
// holding a model parray, and text "m" and "sm" files), and the lookup of
// a model by name. Only regular files are read; files that do not hold a
// model are passed over.
#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "base/io/ubinstream.h"
#include "base/values/kivstring.h"
#include "chem/fingerprints/fpdefinition.h"
#include "chem/shell/predmodel_services.h"
#include "engine/io/read/rdmatrix.h"
#include "engine/projectfile/container.h"
#include "engine/projectfile/records.h"
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/nametable.h"  // settingText
#include "engine/shell/interp/pagegate.h"  // pageShownInstallPath
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/vars/vkvars.h"
#include "learn/models/predictionmodel.h"
#include "learn/models/vekpredmodel.h"
#include "tables/shell/parray.h"
#include "tables/shell/pitem.h"

namespace modelfolder {

// The whole regular file, or false.
bool readWhole(const std::string& path, std::string& out) {
  struct stat st;
  if (stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_size <= 0 || st.st_size > 0x7ffffffe)
    return false;
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return false;
  out.assign(size_t(st.st_size), '\0');
  size_t got = std::fread(&out[0], 1, out.size(), f);
  std::fclose(f);
  out.resize(got);
  return got > 0;
}

bool isRegular(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// One chemical input column named mol, predicting the model's own name.
void chemicalInput(VekPredModel* m) {
  KivStringVector columns(0);
  columns.append(KivString("mol,chem"));
  m->setColumnStats(KivString(predictor_get_name(m)), columns, nullptr, NumVector<double>());
}

// A parray record of model items that is no shell variable.
struct ScratchModels {
  S_VAPTAY record;
  ScratchModels() {
    std::memset(static_cast<void*>(&record), 0, sizeof record);
    record.itemKind = PT_MODEL;
    record.flags = 1;  // a record with flags reads its items (0 only checks)
  }
  ~ScratchModels() { freeParray(&record); }
  // The first item, handed over to the caller.
  VekPredModel* take() {
    if (!record.pt || record.size <= 0) return nullptr;
    VekPredModel* m = static_cast<VekPredModel*>(record.pt[0]);
    record.pt[0] = nullptr;
    return m;
  }
};

}  // namespace modelfolder

VekPredModel* readKivBinaryModel(IBinStream* in) {
  URefPointer<SVM::PredictionModel> body = SVM::PredictionModel::createFromBinary(in);
  if (!body.get()) return nullptr;
  VekPredModel* m = new VekPredModel(body, KivString());
  m->fpStat = S_FP_STAT::readBinary(in);
  return m;
}

namespace modelfolder {

// The models read from the folder; they end with the list when the
// process ends.
struct ModelList {
  std::vector<VekPredModel*> models;
  ModelList() {}
  ModelList(const ModelList&) = delete;
  ModelList& operator=(const ModelList&) = delete;
  ~ModelList() {
    for (VekPredModel* m : models) predictor_free(m);
  }
};

}  // namespace modelfolder

std::vector<VekPredModel*>& chemmodels() {
  static modelfolder::ModelList list;
  return list.models;
}

int rdPredictionModels(const char* directory, int* count) {
  if (count) *count = 0;
  std::string dir = directory ? directory : "";
  DIR* d = opendir(dir.empty() ? "." : dir.c_str());
  if (!d) return 0;
  std::vector<std::string> entries;
  while (dirent* e = readdir(d)) entries.push_back(e->d_name);
  closedir(d);
  std::sort(entries.begin(), entries.end());
  std::vector<VekPredModel*>& list = chemmodels();
  for (VekPredModel* m : list) predictor_free(m);
  list.clear();
  for (const std::string& name : entries) {
    size_t dot = name.rfind('.');
    if (dot == std::string::npos || dot == 0) continue;
    std::string ext = name.substr(dot + 1), base = name.substr(0, dot);
    if (ext != "m" && ext != "sm" && ext != "bm" && ext != "ibm") continue;
    std::string path = dir + name;
    if (!modelfolder::isRegular(path)) continue;
    VekPredModel* m = nullptr;
    if (ext == "bm") {
      std::string bytes;
      if (!modelfolder::readWhole(path, bytes)) continue;
      IBinStream in(bytes.data(), int64_t(bytes.size()));
      m = readKivBinaryModel(&in);
      if (m) m->setName(KivString(base.c_str()));
    } else if (ext == "ibm") {
      modelfolder::ScratchModels scratch;
      if (readOrCheckModel(path.c_str(), &scratch.record)) m = scratch.take();
      if (m) m->setName(KivString(base.c_str()));
    } else {
      m = predictor_from_textfile(path.c_str());
      if (m) m->setParamsFromFname(name.c_str());
    }
    if (!m) continue;
    modelfolder::chemicalInput(m);
    list.push_back(m);
  }
  if (count) *count = int(list.size());
  return 1;
}

namespace modelfolder {

// The model of that name in the list, loading the folder when the list is
// empty; loud reports the empty folder and the missing model.
VekPredModel* findModel(const char* name, bool loud) {
  if (!name) return nullptr;
  const char* home = settingText("s_vekhome");
  std::string dir = home ? home : "";
  if (chemmodels().empty()) {
    int n = 0;
    rdPredictionModels(dir.c_str(), &n);
  }
  if (chemmodels().empty()) {
    if (loud) wrer(" no models found in '%s'\n", pageShownInstallPath(dir.c_str()));
    return nullptr;
  }
  for (VekPredModel* m : chemmodels())
    if (std::strcmp(predictor_get_name(m), name) == 0) return m;
  if (loud) wrer(" cannot find model '%s' in '%s'\n", name, pageShownInstallPath(dir.c_str()));
  return nullptr;
}

}  // namespace modelfolder

VekPredModel* loadStandardPredictionModel(const char* name) { return modelfolder::findModel(name, true); }

VekPredModel* find_builtin_model(const char* name) { return modelfolder::findModel(name, false); }

bool readOrCheckModel(const char* path, S_VAPTAY* models) {
  if (!path || !modelfolder::isRegular(path)) return false;
  S_VKBNFILE f;
  std::memset(static_cast<void*>(&f), 0, sizeof f);
  if (!binopen(path, 0, &f)) return false;
  modelfolder::ScratchModels scratch;
  S_VAPTAY* target = models ? models : &scratch.record;
  bool found = false;
  for (int i = 0; i < f.nEntries && f.dir_list && !found; ++i) {
    S_VKDIRENTRY& e = f.dir_list[i];
    if (e.kind != WD_PARRAYCONST && e.kind != WD_PARRAY) continue;
    found = rdBinaryVar(&f, &e, nullptr, 0, target) != nullptr;
  }
  binclose(&f, 0);
  return found;
}

VekPredModel* predictor_by_name(const char* name) {
  if (!name) return nullptr;
  for (VekPredModel* m : chemmodels())
    if (std::strcmp(predictor_get_name(m), name) == 0) return m;
  return nullptr;
}
