// The expression evaluator's entry points as they stand without the
// expression subsystem: no text parses, and evaluation gives Null.
#include "base/kiveval.h"

#include "base/kivvariant.h"

bool KivEval::setExpression(const char*) {
  error_ = "expression evaluator not available";
  return false;
}

KivVariant KivEval::eval() { return KivVariant(); }
