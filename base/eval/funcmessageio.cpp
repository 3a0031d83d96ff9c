// FuncMessageIO: the message sink of evaluator functions. Errors are stored
// up to a total of ten texts; once the counters exist (after the first
// resetErrorCounts), classes 0 to 2 keep only their first error and class 3
// its first ten.
#include "base/eval/funcsearch.h"

#include "base/values/kivstringrep.h"

namespace funcmessageio_cpp {

const int kTotalLimit = 10;  // stored texts before the total-limit text
const int kClassLimit = 11;  // class-3 errors; the eleventh is the class-limit text

int callText(int (*fn)(const char*), const KivString& text) {
  return fn ? fn(text.c_str()) : 0;
}

}  // namespace funcmessageio_cpp

using namespace funcmessageio_cpp;

int FuncMessageIO::info(const KivString& text) { return callText(infoFn, text); }

int FuncMessageIO::warn(const KivString& text) { return callText(warnFn, text); }

void FuncMessageIO::addError(const KivString& text) {
  if (errorFn) errorFn(text.c_str());
  int stored = messages.size();
  if (stored == kTotalLimit)
    messages.append(KivStringRep("total error limit exceeded: more than %1 errors").arg(kTotalLimit));
  else if (stored < kTotalLimit)
    messages.append(text);
}

KivVariant FuncMessageIO::error(int cls, const KivString& text) {
  if (cls < WrongCall) cls = WrongCall;
  if (cls > Repeating) cls = Repeating;
  int n = 0;
  if (errorCounts.size() > cls) {
    n = errorCounts[cls] + 1;
    errorCounts.setAt(cls, n);
  }
  KivString message = KivStringRep("[%1]: %2").arg(current ? current->name : KivString(""), text);
  if (cls == Repeating) {
    if (n == kClassLimit)
      addError(KivStringRep("limit exceeded for this class of errors: more than %1 errors")
                   .arg(kClassLimit));
    else if (n < kClassLimit)
      addError(message);
  } else if (n < 2) {
    addError(message + " [this error message will be only reported once]");
  }
  return KivVariant();
}

KivVariant FuncMessageIO::argShouldBeError(int position, const KivString& expected) {
  return error(BadValue, KivStringRep("argument %1 should be %2").arg(itoa(position + 1), expected));
}

void FuncMessageIO::resetErrorCounts() {
  messages.clear();
  errorCounts = NumVector<int>(4, 0);
}
