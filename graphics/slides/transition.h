// TransitionEffect: the parsed transition text with which a slide is
// entered ("move[=ms][,blur]" and "blend[=ms]" parts joined by ';').
#ifndef VKB_GRAPHICS_SLIDES_TRANSITION_H
#define VKB_GRAPHICS_SLIDES_TRANSITION_H

#include "base/values/gvector.h"

class KivString;

class TransitionEffect {
public:
  enum { MoveTime = 0, Blur = 1, BlendTime = 2 };
  // moveTime, blur, blendTime; a time of -1 means "the caller's default".
  GVector<int> values;

  TransitionEffect() : values(3, 0) {}
  int moveTime() const { return values[MoveTime]; }
  int blur() const { return values[Blur]; }
  int blendTime() const { return values[BlendTime]; }

  // False at the first part that is neither form; what was set before
  // stays. Keywords are case-sensitive.
  bool fromString(const KivString& text);
  KivString toString() const;
  // Whether text parses (into a fresh value).
  static bool testString(const KivString& text);
};

#endif
