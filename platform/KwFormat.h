#pragma once
// Type-safe, printf-compatible formatting. Format strings are used verbatim as the
// system has always written them: flags, width, precision, '*', the conversions
// %d %i %u %x %X %o %c %s %S %f %F %e %E %g %G %a %A %p %% and the size prefixes
// h, hh, l, ll, I64, I32, I, z, j, t, L, w.
//
// Rules of the original platform that the program relies on:
//  - In a KwFormat (UTF-16) format, %s takes a UTF-16 string and %S a narrow one; in a
//    KwFormatA (narrow) format it is the other way round. %ls/%ws always mean UTF-16,
//    %hs always narrow. A string of the other width is converted (narrow text is UTF-8).
//  - Integers are read at the width the conversion names: %d and %ld are 32-bit, %hd
//    16-bit, %lld and %I64d 64-bit; a wider argument is cut to that width as the
//    original's varargs did, and %u/%x of a negative value show its two's complement.
//  - Output is always in the C locale, whatever the process locale is; exponents have
//    at least two digits.
//  - A missing argument, or one of the wrong kind (a string for %d, a number for %s,
//    a floating value for %d), prints the visible marker "<?>" instead of undefined
//    behaviour. An integer given to a floating conversion is converted.
//  - Widths and precisions, from the format or from a '*' argument, are capped at
//    kKwFormatMaxWidth (4,096) characters: "%5000d" pads to 4,096. A negative '*' width
//    left-justifies as printf does, INT_MIN too (capped like any other width); a negative
//    '*' precision counts as none.
//  - "%%" with flags or a width between ("%5%") prints a single '%', as glibc does. A '%'
//    or an unfinished conversion at the very end of the format is written as it stands.
#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>

#include "platform/KwString.h"

class KwFormatArg {
 public:
  enum class Kind { Int, UInt, Double, Str16, Str8, Ptr };

  template <class T>
    requires(std::is_integral_v<T> && std::is_signed_v<T> && !std::is_same_v<T, char16_t>)
  KwFormatArg(T v) : m_kind(Kind::Int), m_int(static_cast<int64_t>(v)) {}
  template <class T>
    requires(std::is_integral_v<T> && std::is_unsigned_v<T> && !std::is_same_v<T, bool>)
  KwFormatArg(T v) : m_kind(Kind::UInt), m_uint(static_cast<uint64_t>(v)) {}
  KwFormatArg(bool v) : m_kind(Kind::Int), m_int(v ? 1 : 0) {}
  template <class T>
    requires std::is_enum_v<T>
  KwFormatArg(T v) : m_kind(Kind::Int), m_int(static_cast<int64_t>(v)) {}
  KwFormatArg(double v) : m_kind(Kind::Double), m_double(v) {}
  KwFormatArg(float v) : m_kind(Kind::Double), m_double(v) {}
  KwFormatArg(long double v) : m_kind(Kind::Double), m_double(static_cast<double>(v)) {}
  KwFormatArg(const char16_t* s) : m_kind(Kind::Str16), m_str16(s ? KwStringView(s) : KwStringView(u"(null)")) {}
  KwFormatArg(const KwString& s) : m_kind(Kind::Str16), m_str16(s) {}
  KwFormatArg(KwStringView s) : m_kind(Kind::Str16), m_str16(s) {}
  KwFormatArg(const char* s) : m_kind(Kind::Str8), m_str8(s ? std::string_view(s) : std::string_view("(null)")) {}
  KwFormatArg(const std::string& s) : m_kind(Kind::Str8), m_str8(s) {}
  KwFormatArg(std::string_view s) : m_kind(Kind::Str8), m_str8(s) {}
  KwFormatArg(const void* p) : m_kind(Kind::Ptr), m_uint(reinterpret_cast<uintptr_t>(p)) {}
  KwFormatArg(void* p) : m_kind(Kind::Ptr), m_uint(reinterpret_cast<uintptr_t>(p)) {}

  Kind kind() const { return m_kind; }
  int64_t AsInt() const { return m_kind == Kind::Int ? m_int : static_cast<int64_t>(m_uint); }
  uint64_t AsUInt() const { return m_kind == Kind::Int ? static_cast<uint64_t>(m_int) : m_uint; }
  double AsDouble() const {
    return m_kind == Kind::Double ? m_double
           : m_kind == Kind::Int  ? static_cast<double>(m_int)
                                  : static_cast<double>(m_uint);
  }
  KwStringView AsStr16() const { return m_str16; }
  std::string_view AsStr8() const { return m_str8; }
  bool IsInteger() const { return m_kind == Kind::Int || m_kind == Kind::UInt || m_kind == Kind::Ptr; }
  bool IsString() const { return m_kind == Kind::Str16 || m_kind == Kind::Str8; }

 private:
  Kind m_kind;
  union {
    int64_t m_int;
    uint64_t m_uint;
    double m_double;
  };
  KwStringView m_str16;
  std::string_view m_str8;
};

// The largest width or precision a conversion gets.
inline constexpr int kKwFormatMaxWidth = 4096;

// The marker printed for a missing or mistyped argument.
inline constexpr std::string_view kKwFormatBadArg = "<?>";

KwString KwFormatV(KwStringView format, std::span<const KwFormatArg> args);
std::string KwFormatAV(std::string_view format, std::span<const KwFormatArg> args);

template <class... A>
KwString KwFormat(KwStringView format, const A&... args) {
  const std::array<KwFormatArg, sizeof...(A)> list{KwFormatArg(args)...};
  return KwFormatV(format, list);
}

template <class... A>
std::string KwFormatA(std::string_view format, const A&... args) {
  const std::array<KwFormatArg, sizeof...(A)> list{KwFormatArg(args)...};
  return KwFormatAV(format, list);
}
