// The fixture of the function tests that read values back: scripts run
// through the command loop with warnings off, the objects made deleted at
// the end, and the real, real-array, integer-array and matrix values an
// expression gives.
#ifndef VKB_TESTS_ENGINE_FUNCTIONS_OBJECTS_VALUEFIXTURE_H
#define VKB_TESTS_ENGINE_FUNCTIONS_OBJECTS_VALUEFIXTURE_H

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/vars/vkvars.h"
#include "tests/engine/objects/commands/buildfixture.h"

namespace valuefixture {

class ValueTest : public buildfixture::BuildScriptTest {
protected:
  void SetUp() override {
    BuildScriptTest::SetUp();
    if (HasFatalFailure()) return;
    setLogical("l_info", 0);
  }
  // The value of expr assigned to a variable of that name; what was
  // reported stays in `reported`.
  const void* valueOf(const std::string& expr, const char* variable, int type) {
    run((std::string(variable) + " = " + expr + "\n").c_str());
    EXPECT_EQ(reported, "") << expr;
    int got = 0;
    const void* v = fnimnaValue(variable, &got);
    return reported.empty() && got == type ? v : nullptr;
  }
  double real(const std::string& expr) {
    const S_VADB* v = static_cast<const S_VADB*>(valueOf(expr, "r_got", WD_REAL));
    return v ? v->value : -1e300;
  }
  long long whole(const std::string& expr) {
    const S_VAII* v = static_cast<const S_VAII*>(valueOf(expr, "i_got", WD_INTEGER));
    return v ? v->value : -1000000;
  }
  std::vector<double> reals(const std::string& expr) {
    const S_VADBAY* v = static_cast<const S_VADBAY*>(valueOf(expr, "R_got", WD_RARRAY));
    return v ? std::vector<double>(v->pt, v->pt + v->size) : std::vector<double>();
  }
  std::vector<int> integers(const std::string& expr) {
    const S_VAIIAY* v = static_cast<const S_VAIIAY*>(valueOf(expr, "I_got", WD_IARRAY));
    return v ? std::vector<int>(v->pt, v->pt + v->size) : std::vector<int>();
  }
  // Rows of the matrix; empty when expr gave none.
  std::vector<std::vector<double>> rows(const std::string& expr) {
    const S_VAMT* m = static_cast<const S_VAMT*>(valueOf(expr, "M_got", WD_MATRIX));
    std::vector<std::vector<double>> r;
    for (int i = 0; m && i < m->rows; i++) r.emplace_back(m->mt[i], m->mt[i] + m->cols);
    return r;
  }
  static std::vector<double> systemReals(const char* name) {
    int type = 0;
    const S_VADBAY* v = static_cast<const S_VADBAY*>(fnimnaValue(name, &type));
    return type == WD_RARRAY && v ? std::vector<double>(v->pt, v->pt + v->size) : std::vector<double>();
  }
  static void expectNear(const std::vector<double>& got, const std::vector<double>& want, double tolerance,
                         const std::string& what) {
    ASSERT_EQ(got.size(), want.size()) << what;
    for (size_t i = 0; i < got.size(); i++) EXPECT_NEAR(got[i], want[i], tolerance) << what << " [" << i << "]";
  }
};

}  // namespace valuefixture

#endif
