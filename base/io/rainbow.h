// ColorInterpolator: colour maps read from their short text form, mapping
// values to colours by blending neighbouring control colours (optionally
// through a transfer curve) or by integer index, and pinwheel palettes.
#ifndef VKB_BASE_IO_RAINBOW_H
#define VKB_BASE_IO_RAINBOW_H

#include "base/io/plotcurve.h"
#include "base/values/extreal.h"
#include "base/values/gvector.h"
#include "base/values/kivcolor.h"

class KivString;

class ColorInterpolator {
public:
  // Palette 0 is the 44 pastel colours; any other value gives no colours.
  enum Palette : int { PastelPalette = 0 };

  ColorInterpolator();
  explicit ColorInterpolator(const KivString& text);
  ColorInterpolator(const KivString& text, const RRange& range, bool noRange);
  ColorInterpolator(bool discrete, const KivString& text);
  ColorInterpolator(bool discrete, const KivString& text, int steps);
  explicit ColorInterpolator(Palette p);
  virtual ~ColorInterpolator();

  bool makeRainbow(const KivString& text, bool noRange, const RRange& range, int steps);
  bool update(const KivString& text);
  void update();
  void setRange(const RRange& r);
  void allocRainbow(const GVector<KivColor>& colors, const RRange& r);
  void initRainbow();
  void freeRainbow();
  void makeRainbowRgbf(float* c1, float* c2, float* c3, const RRange& r);
  void makeRainbowRgbf(float* c1, float* c2, const RRange& r);
  void makePinwheel(const GVector<KivColor>& base, int n);

  double mapValue(double v) const;
  double unmapValue(double p) const;
  virtual bool getColorRgbaf(double v, float* rgba) const;
  KivColor getColor(double v) const;
  GVector<KivColor> getColors(const NumVector<double>& values);
  KivString toString() const;
  void initFrom(const ColorInterpolator& other);

  RRange range;
  double scale;
  bool discrete;
  bool pinwheel;
  bool rangeGiven;
  GVector<KivColor> colors;
  PlotCurve curve;
};

#endif
