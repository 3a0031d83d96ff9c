// KivEval: the home of the expression evaluator. The expression subsystem
// fills it in; until then it parses nothing: setExpression reports that no
// evaluator is available and eval gives Null.
#ifndef VKB_BASE_KIVEVAL_H
#define VKB_BASE_KIVEVAL_H

#include "base/kivstring.h"  // for the error message

class KivVariant;

class KivEval {
public:
  KivEval() {}

  // Parses the expression text; false on a syntax error, with the message
  // in errorMessage().
  bool setExpression(const char* text);
  // The value of the parsed expression.
  KivVariant eval();
  // The message of the last failed parse; null when none was recorded.
  const KivString& errorMessage() const { return error_; }

private:
  KivString error_;
};

#endif
