// KivColor: a colour packed as 0xAARRGGBB with the reserved unknown value
// 0x00010101, the table of 149 named colours, parsing of names and "#" hex
// texts, HSV, blends and the 4-byte and old binary forms. KivPen: the
// 32-bit drawing pen stored by cluster trees.
#ifndef VKB_BASE_VALUES_KIVCOLOR_H
#define VKB_BASE_VALUES_KIVCOLOR_H

class KivString;
class KivStringVector;
class OBinStream;
class IBinStream;
template <class T> class GVector;

// Priority of a named colour: 3 basic, 2 common, 1 other, 0 alias.
typedef int NamedColorPriority;

class KivColor {
public:
  static constexpr unsigned int Unknown = 0x00010101u;
  static constexpr int NamedColorCount = 149;

  KivColor() : rgba_(Unknown) {}
  explicit KivColor(unsigned int rgba) : rgba_(rgba) {}
  KivColor(double r, double g, double b);

  unsigned int rgba() const { return rgba_; }
  void setRgba(unsigned int rgba) { rgba_ = rgba; }
  int alpha() const { return rgba_ >> 24; }
  int red() const { return (rgba_ >> 16) & 0xFF; }
  int green() const { return (rgba_ >> 8) & 0xFF; }
  int blue() const { return rgba_ & 0xFF; }
  bool isUnknown() const { return rgba_ == Unknown; }

  // Channel byte of a real in [0, 1]: floor(255 x + 0.5).
  static unsigned int colorF(double x);
  void setRgbaF(double r, double g, double b, double a);
  void setRgbOpaqueF(double r, double g, double b);
  bool checkSetRgbOpaqueF(double r, double g, double b);

  // The named-colour table.
  static KivColor namedColorByIndex(int index);
  static int namedColorIndex(const char* name);
  static KivColor randomNamedColor();
  static KivStringVector listNamedColors(GVector<KivColor>* colors = nullptr,
                                         NamedColorPriority minPriority = 0,
                                         GVector<int>* indices = nullptr);

  // Text forms.
  static KivColor fromString(const KivString& text);
  KivString hexName(const char* prefix) const;
  KivString niceName() const;

  // HSV and derived colours; alpha is kept.
  void toHsv(double& h, double& s, double& v) const;
  void fromHsv(double h, double s, double v);
  KivColor light() const;
  KivColor blendOpaqueWith(const KivColor& other, double t) const;
  KivColor saturate() const;

  // Binary forms.
  bool writeBinary4(OBinStream* os) const;
  bool readBinary4(IBinStream* is);
  bool writeBinary_old(OBinStream* os) const;
  bool readBinary_old(IBinStream* is);

  bool operator==(const KivColor& o) const { return rgba_ == o.rgba_; }
  bool operator!=(const KivColor& o) const { return rgba_ != o.rgba_; }
  bool operator<(const KivColor& o) const { return rgba_ < o.rgba_; }

private:
  // Stores a computed value, turning the unknown value into 0.
  void setComputed(unsigned int rgba) { rgba_ = rgba == Unknown ? 0u : rgba; }

  unsigned int rgba_;
};

class KivPen {
public:
  static constexpr unsigned int DefaultPen = 0x00010001u;

  KivPen() : value_(DefaultPen) {}
  explicit KivPen(unsigned int value) : value_(value) {}

  unsigned int value() const { return value_; }
  void setValue(unsigned int value) { value_ = value; }

  bool writeBinary(OBinStream* os) const;
  bool readBinary(IBinStream* is);

  bool operator==(const KivPen& o) const { return value_ == o.value_; }

private:
  unsigned int value_;
};

#endif
