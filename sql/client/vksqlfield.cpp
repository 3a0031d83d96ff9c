// SqlColumn: the constructors by category, the fit, narrowing and widening
// rules between two columns, the number-text sizes, the type and description
// texts, the conversion to a string column, the value type, the fetch buffer
// size and values parsed from SQL texts; the database integer clamps.
#include "sql/client/vksqlfield.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>

#include "base/values/kivdate.h"
#include "sql/client/vksql.h"  // VekSqlError, dbIntMax, dbIntMin

namespace {

[[noreturn]] void columnError(unsigned short code, const char* text) {
  throw VekSqlError(code, KivString(text), KivString());
}

int64_t intDigits(const SqlColumn& c) { return static_cast<int64_t>(c.precision) - c.scale; }

uint32_t clampPrecision(int64_t p) {
  if (p < 0) return 0;
  if (p > static_cast<int64_t>(UINT32_MAX)) return UINT32_MAX;
  return static_cast<uint32_t>(p);
}

// This column turned into a limited character string of the given length.
void becomeText(SqlColumn& c, uint32_t length) {
  c.dataType = SqlColumn::DataString;
  c.unlimited = false;
  c.length = length;
  c.fixedLength = false;
  c.character = true;
}

}  // namespace

const int32_t SqlColumn::undefScale = 2147483647;
const SqlColumn SqlColumn::integer("Integer", SqlColumn::Number(), true, 9, 0, KivString());

int64_t toDbInt(int64_t n) {
  if (n < dbIntMin) return dbIntMin;
  if (n > dbIntMax) return dbIntMax;
  return n;
}

int64_t toDbUInt(int64_t n) {
  if (n < 0) {
    KivString text("Negative number ");
    text.appendf(0, "%lld", static_cast<long long>(n));
    throw VekSqlError(4123, text, KivString());
  }
  return n > dbIntMax ? dbIntMax : n;
}

// ---- construction

SqlColumn::SqlColumn(const KivString& name, Number, bool nullable, uint32_t precision,
                     int32_t scale, const KivString& defaultValue)
    : name(name), dataType(DataNumber), nullable(nullable), defaultValue(defaultValue),
      precision(precision), scale(scale) {}

SqlColumn::SqlColumn(const KivString& name, String, bool nullable, uint32_t length,
                     bool fixedLength, bool character, const KivString& defaultValue)
    : name(name), dataType(DataString), nullable(nullable), defaultValue(defaultValue),
      length(length), fixedLength(fixedLength), character(character) {}

SqlColumn::SqlColumn(const KivString& name, Lob, bool nullable, bool character,
                     const KivString& defaultValue)
    : name(name), dataType(DataString), nullable(nullable), defaultValue(defaultValue),
      unlimited(true), character(character) {}

SqlColumn::SqlColumn(const KivString& name, Date, bool nullable, const KivString& defaultValue)
    : name(name), dataType(DataDate), nullable(nullable), defaultValue(defaultValue) {}

SqlColumn::SqlColumn(const KivString& name, Boolean, bool nullable, const KivString& defaultValue)
    : name(name), dataType(DataNumber), nullable(nullable), defaultValue(defaultValue),
      precision(1), scale(0) {}

SqlColumn::SqlColumn(const KivString& name, KivColor, bool nullable, const KivString& defaultValue)
    : name(name), dataType(DataString), nullable(nullable), defaultValue(defaultValue), length(4),
      fixedLength(true), character(false) {}

// ---- fit, narrowing, widening

bool SqlColumn::fits(const SqlColumn& other) const {
  if (dataType != other.dataType) return false;
  if (nullable && !other.nullable) return false;
  if (dataType == DataString) {
    if (other.unlimited) return true;
    if (unlimited) return false;
    return length <= other.length;
  }
  if (dataType != DataNumber) return true;
  if (other.scale == undefScale) return precision <= other.precision;
  if (scale == undefScale || other.scale < scale) return false;
  return intDigits(*this) <= intDigits(other);
}

bool SqlColumn::makeFit(const SqlColumn& other) {
  if (dataType != other.dataType) return false;
  if (!other.nullable) nullable = false;
  if (dataType == DataNumber) {
    uint32_t p = precision < other.precision ? precision : other.precision;
    if (scale == undefScale) {
      precision = p;
      if (other.scale < scale) scale = other.scale;
    } else if (other.scale == undefScale) {
      precision = p;
    } else {
      int64_t d = std::min(intDigits(*this), intDigits(other));
      int64_t s = std::min(scale, other.scale);
      if (s + d <= 0) return false;
      precision = static_cast<uint32_t>(s + d);  // s + d <= this precision
      scale = static_cast<int32_t>(s);
    }
  } else if (dataType == DataString) {
    if (unlimited) {
      unlimited = other.unlimited;
      length = other.length;
    } else if (!other.unlimited && other.length < length) {
      length = other.length;
    }
    if (other.fixedLength) fixedLength = true;
    if (other.character) character = true;
  }
  return true;
}

void SqlColumn::generalize(const SqlColumn& other) {
  if (other.nullable) nullable = true;
  if (other.dataType == DataNull) return;
  if (dataType == DataNull) {
    *this = other;
    return;
  }
  if (dataType == DataNumber) {
    if (other.dataType == DataNumber) {
      uint32_t p = precision > other.precision ? precision : other.precision;
      if (scale == undefScale) {
        precision = p;
      } else if (other.scale == undefScale) {
        precision = p;
        scale = undefScale;
      } else {
        int64_t s = std::max(scale, other.scale);
        precision = clampPrecision(s + std::max(intDigits(*this), intDigits(other)));
        scale = static_cast<int32_t>(s);
      }
    } else if (other.dataType == DataString) {
      uint32_t n = num2maxLength();
      dataType = DataString;
      unlimited = other.unlimited;
      length = unlimited ? 0 : std::max(n, other.length);
      character = other.character;
      fixedLength = false;
      precision = 0;
      scale = 0;
    } else if (other.dataType == DataDate) {
      becomeText(*this, std::max(num2maxLength(), KivDate::dateTimeLen));
      precision = 0;
      scale = 0;
    }
  } else if (dataType == DataString) {
    if (other.dataType == DataString) {
      if (!unlimited && !other.unlimited && length != other.length) {
        fixedLength = false;
        length = std::max(length, other.length);
      } else {
        if (!unlimited && other.unlimited) {
          unlimited = true;
          length = 0;
        }
        if (!other.fixedLength) fixedLength = false;
      }
      if (!other.character) character = false;
    } else if (other.dataType == DataNumber) {
      length = std::max(length, other.num2maxLength());
      fixedLength = false;
    } else if (other.dataType == DataDate) {
      length = std::max(length, KivDate::dateTimeLen);
      fixedLength = false;
    }
  } else if (dataType == DataDate) {
    if (other.dataType == DataNumber) {
      becomeText(*this, std::max(other.num2maxLength(), KivDate::dateTimeLen));
    } else if (other.dataType == DataString) {
      dataType = DataString;
      unlimited = other.unlimited;
      character = other.character;
      length = unlimited ? 0 : std::max(KivDate::dateTimeLen, other.length);
      fixedLength = false;
    }
  }
}

// ---- number texts

uint32_t SqlColumn::num2maxLength() const {
  uint32_t n = precision;
  if (scale > 0) n += 1;
  if (scale < 0) n += 0u - static_cast<uint32_t>(scale);
  if (scale == undefScale) n += 5;
  return n;
}

uint32_t SqlColumn::integer2bytes() const {
  uint32_t digits = precision - static_cast<uint32_t>(scale);
  // At most (2^32 - 1) x log2(10) / 8 + 1, well within 32 bits.
  uint64_t bits = static_cast<uint64_t>(std::floor(digits * 3.3219280948873626));
  return static_cast<uint32_t>(bits / 8 + 1);
}

// Counted exactly: floor(log10(n + 0.1)) + 1 in doubles answers one digit
// too many for 10^k - 1 beyond 15 digits.
uint32_t SqlColumn::num2precision(uint64_t n) {
  uint32_t digits = 1;
  while (n >= 10) {
    n /= 10;
    ++digits;
  }
  return digits;
}

// ---- texts

KivString SqlColumn::type() const {
  KivString t("");
  switch (dataType) {
    case DataNumber:
      if (scale == undefScale)
        t.appendf(0, "FLOAT(%u)", precision);
      else
        t.appendf(0, "INTEGER(%u,%d)", precision, scale);
      break;
    case DataString:
      if (!fixedLength) t += "VAR";
      t += character ? "CHAR(" : "BIN(";
      if (unlimited)
        t += "unlimited";
      else
        t.appendf(0, "%u", length);
      t += ")";
      break;
    case DataDate: t = "DATE"; break;
    default: t = "NULL"; break;
  }
  return t;
}

KivString SqlColumn::str(bool withName) const {
  KivString s("");
  if (withName) s += name;
  KivString t = type();
  if (!s.isEmpty() && !t.isEmpty()) s += " ";
  s += t;
  if (!nullable) s += "  not null";
  if (!defaultValue.isNull()) {
    s += "  default ";
    if (dataType == DataString || dataType == DataDate)
      s += KivString("'") + defaultValue + "'";
    else if (dataType == DataNumber)
      s += defaultValue;
  }
  if (autoPopulated) s += "  auto-populated";
  return s;
}

SqlColumn SqlColumn::toString() const {
  switch (dataType) {
    case DataString: return *this;
    case DataDate: return SqlColumn(name, String(), nullable, KivDate::dateTimeLen, false, true, KivString());
    case DataNumber:
      return SqlColumn(name, String(), nullable, num2maxLength(), false, true, KivString());
    default: return SqlColumn();
  }
}

// ---- values

KivVariantType SqlColumn::getKivVariantType() const {
  switch (dataType) {
    case DataString: return KV_String;
    case DataDate: return KV_Date;
    case DataNumber: return fits(integer) ? KV_Int : KV_Real;
    default: columnError(4153, "SqlColumn::dataType");
  }
}

uint64_t SqlColumn::getResultSize() const {
  if (getKivVariantType() == KV_String) {
    if (unlimited) return UINT64_MAX;
    return static_cast<uint64_t>(length) + 9;
  }
  return 9;
}

// The whole text as a decimal number: leading blanks and a sign allowed,
// nothing after it; 64 bits, so that row ids beyond 2^31 come back whole.
static bool wholeInt64(const KivString& text, int64_t& out) {
  KivString own(text.c_str(), text.length());  // terminated copy
  const char* p = own.c_str();
  char* end = nullptr;
  errno = 0;
  long long v = std::strtoll(p, &end, 10);
  if (end == p || end != p + own.length() || errno == ERANGE) return false;
  out = v;
  return true;
}

KivVariant SqlColumn::getKivVariant(const KivString& text) const {
  if (text.isNull()) return KivVariant();
  switch (getKivVariantType()) {
    case KV_String: return KivVariant(text);
    case KV_Int: {
      int64_t v = 0;
      if (!wholeInt64(text, v)) columnError(4154, "SqlColumn: Bad int");
      return KivVariant(v);
    }
    case KV_Real: {
      bool ok = false;
      double v = text.toDouble(&ok);
      if (!ok) columnError(4155, "SqlColumn: Bad double");
      return KivVariant(v);
    }
    default: {
      KivDate d;
      if (!d.fromString(text)) columnError(4156, "SqlColumn: Bad date");
      return KivVariant(d);
    }
  }
}

bool SqlColumn::operator==(const SqlColumn& other) const {
  if (!(name == other.name) || dataType != other.dataType || nullable != other.nullable ||
      !(defaultValue == other.defaultValue) || autoPopulated != other.autoPopulated)
    return false;
  switch (dataType) {
    case DataNumber: return precision == other.precision && scale == other.scale;
    case DataString:
      return unlimited == other.unlimited && length == other.length &&
             fixedLength == other.fixedLength && character == other.character;
    case DataDate: return true;
    default: return false;
  }
}
