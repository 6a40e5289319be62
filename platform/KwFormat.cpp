#include "platform/KwFormat.h"

#include <algorithm>
#include <clocale>
#include <cstdio>
#include <locale.h>

namespace {

// Runs printf-family formatting of one number in the C locale on this thread.
class CLocaleScope {
 public:
  CLocaleScope() {
    thread_local locale_t cLocale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0));
    m_previous = uselocale(cLocale);
  }
  ~CLocaleScope() { uselocale(m_previous); }

 private:
  locale_t m_previous;
};

struct Spec {
  std::string flags;
  int width = -1;         // -1: none
  int precision = -1;     // -1: none
  bool leftAlign = false;
  enum class Size { None, Hh, H, L, Ll, Big, Wide } size = Size::None;
  char conv = 0;
};

std::string FormatNumber(const Spec& s, const KwFormatArg* arg) {
  std::string fmt = "%" + s.flags;
  if (s.width >= 0) fmt += std::to_string(s.width);
  if (s.precision >= 0) fmt += "." + std::to_string(s.precision);
  const char c = s.conv;
  char buf[512];
  auto print = [&](auto value, const char* lengthMod) {
    std::string f = fmt + lengthMod + c;
    CLocaleScope scope;
    int n = std::snprintf(buf, sizeof buf, f.c_str(), value);
    if (n < 0) return std::string(kKwFormatBadArg);
    if (static_cast<size_t>(n) < sizeof buf) return std::string(buf, n);
    std::string big(static_cast<size_t>(n) + 1, '\0');
    std::snprintf(big.data(), big.size(), f.c_str(), value);
    big.resize(n);
    return big;
  };
  if (!arg) return std::string(kKwFormatBadArg);
  switch (c) {
    case 'd':
    case 'i': {
      if (!arg->IsInteger()) return std::string(kKwFormatBadArg);
      int64_t v = arg->AsInt();
      switch (s.size) {
        case Spec::Size::Hh: return print(static_cast<int>(static_cast<signed char>(v)), "");
        case Spec::Size::H: return print(static_cast<int>(static_cast<int16_t>(v)), "");
        case Spec::Size::Ll:
        case Spec::Size::Big: return print(static_cast<long long>(v), "ll");
        default: return print(static_cast<int>(static_cast<int32_t>(v)), "");
      }
    }
    case 'u':
    case 'x':
    case 'X':
    case 'o': {
      if (!arg->IsInteger()) return std::string(kKwFormatBadArg);
      uint64_t v = arg->AsUInt();
      switch (s.size) {
        case Spec::Size::Hh: return print(static_cast<unsigned>(static_cast<uint8_t>(v)), "");
        case Spec::Size::H: return print(static_cast<unsigned>(static_cast<uint16_t>(v)), "");
        case Spec::Size::Ll:
        case Spec::Size::Big: return print(static_cast<unsigned long long>(v), "ll");
        default: return print(static_cast<unsigned>(static_cast<uint32_t>(v)), "");
      }
    }
    case 'f':
    case 'F':
    case 'e':
    case 'E':
    case 'g':
    case 'G':
    case 'a':
    case 'A':
      if (arg->IsString()) return std::string(kKwFormatBadArg);
      return print(arg->AsDouble(), "");
    case 'p': {
      if (!arg->IsInteger()) return std::string(kKwFormatBadArg);
      // Pointers print as sixteen upper-case hex digits, as on the 64-bit original.
      char tmp[32];
      std::snprintf(tmp, sizeof tmp, "%016llX", static_cast<unsigned long long>(arg->AsUInt()));
      std::string body = tmp;
      if (s.width > static_cast<int>(body.size()))
        body = s.leftAlign ? body + std::string(s.width - body.size(), ' ')
                           : std::string(s.width - body.size(), ' ') + body;
      return body;
    }
    default: return std::string(kKwFormatBadArg);
  }
}

template <class Ch>
struct Out;

template <>
struct Out<char16_t> {
  KwString text;
  void Ascii(std::string_view s) { text.append(s.begin(), s.end()); }
  void Str16(KwStringView s) { text.append(s); }
  void Str8(std::string_view s) { text += KwUtf8ToUtf16(s); }
  void Unit(uint64_t v) { text.push_back(static_cast<char16_t>(v)); }
  void Fill(size_t n) { text.append(n, u' '); }
};

template <>
struct Out<char> {
  std::string text;
  void Ascii(std::string_view s) { text.append(s); }
  void Str16(KwStringView s) { text += KwUtf16ToUtf8(s); }
  void Str8(std::string_view s) { text.append(s); }
  void Unit(uint64_t v) { text.push_back(static_cast<char>(v)); }
  void Fill(size_t n) { text.append(n, ' '); }
};

template <class Ch>
auto FormatImpl(std::basic_string_view<Ch> f, std::span<const KwFormatArg> args) {
  Out<Ch> out;
  size_t next = 0;
  auto take = [&]() -> const KwFormatArg* { return next < args.size() ? &args[next++] : nullptr; };
  const size_t n = f.size();
  size_t i = 0;
  while (i < n) {
    Ch c = f[i];
    if (c != Ch('%')) {
      size_t j = i;
      while (j < n && f[j] != Ch('%')) ++j;
      out.text.append(f.substr(i, j - i));
      i = j;
      continue;
    }
    const size_t specStart = i++;
    if (i >= n) {  // a lone '%' ends the format: written as it stands
      out.text.append(f.substr(specStart));
      break;
    }
    if (f[i] == Ch('%')) {
      out.Ascii("%");
      ++i;
      continue;
    }
    Spec s;
    while (i < n && (f[i] == Ch('-') || f[i] == Ch('+') || f[i] == Ch(' ') || f[i] == Ch('#') || f[i] == Ch('0'))) {
      if (f[i] == Ch('-')) s.leftAlign = true;
      s.flags.push_back(static_cast<char>(f[i]));
      ++i;
    }
    if (i < n && f[i] == Ch('*')) {
      const KwFormatArg* a = take();
      // Read as the int printf reads; a negative width left-justifies (INT_MIN included,
      // negated without overflow).
      int64_t w = (a && a->IsInteger()) ? static_cast<int>(a->AsInt()) : 0;
      if (w < 0) {
        s.leftAlign = true;
        s.flags.push_back('-');
        w = -w;
      }
      s.width = static_cast<int>(std::min<int64_t>(w, kKwFormatMaxWidth));
      ++i;
    } else {
      while (i < n && f[i] >= Ch('0') && f[i] <= Ch('9')) {
        s.width = (s.width < 0 ? 0 : s.width) * 10 + (f[i] - Ch('0'));
        if (s.width > kKwFormatMaxWidth) s.width = kKwFormatMaxWidth;
        ++i;
      }
    }
    if (i < n && f[i] == Ch('.')) {
      ++i;
      s.precision = 0;
      if (i < n && f[i] == Ch('*')) {
        const KwFormatArg* a = take();
        int p = (a && a->IsInteger()) ? static_cast<int>(a->AsInt()) : 0;
        s.precision = p < 0 ? -1 : std::min(p, kKwFormatMaxWidth);
        ++i;
      } else {
        while (i < n && f[i] >= Ch('0') && f[i] <= Ch('9')) {
          s.precision = s.precision * 10 + (f[i] - Ch('0'));
          if (s.precision > kKwFormatMaxWidth) s.precision = kKwFormatMaxWidth;
          ++i;
        }
      }
    }
    // Size prefixes.
    auto at = [&](size_t k) -> Ch { return i + k < n ? f[i + k] : Ch(0); };
    if (at(0) == Ch('h') && at(1) == Ch('h')) { s.size = Spec::Size::Hh; i += 2; }
    else if (at(0) == Ch('h')) { s.size = Spec::Size::H; ++i; }
    else if (at(0) == Ch('l') && at(1) == Ch('l')) { s.size = Spec::Size::Ll; i += 2; }
    else if (at(0) == Ch('l')) { s.size = Spec::Size::L; ++i; }
    else if (at(0) == Ch('I') && at(1) == Ch('6') && at(2) == Ch('4')) { s.size = Spec::Size::Big; i += 3; }
    else if (at(0) == Ch('I') && at(1) == Ch('3') && at(2) == Ch('2')) { s.size = Spec::Size::None; i += 3; }
    else if (at(0) == Ch('I') || at(0) == Ch('z') || at(0) == Ch('j') || at(0) == Ch('t')) { s.size = Spec::Size::Big; ++i; }
    else if (at(0) == Ch('L')) { ++i; }
    else if (at(0) == Ch('w')) { s.size = Spec::Size::Wide; ++i; }
    if (i >= n) {  // a conversion cut off by the end of the format: written as it stands
      out.text.append(f.substr(specStart));
      break;
    }
    Ch conv = f[i++];
    s.conv = static_cast<char>(conv);
    if (conv == Ch('%')) {  // "%5%" and the like: flags and width do not apply
      out.Ascii("%");
      continue;
    }
    auto pad = [&](size_t len, auto&& body) {
      size_t w = s.width > 0 ? static_cast<size_t>(s.width) : 0;
      if (!s.leftAlign && w > len) out.Fill(w - len);
      body();
      if (s.leftAlign && w > len) out.Fill(w - len);
    };
    if (conv == Ch('s') || conv == Ch('S')) {
      const KwFormatArg* a = take();
      if (!a || !a->IsString()) {
        out.Ascii(kKwFormatBadArg);
        continue;
      }
      // Cut by precision in units of the argument's own width, then write.
      if (a->kind() == KwFormatArg::Kind::Str16) {
        KwStringView v = a->AsStr16();
        if (s.precision >= 0 && v.size() > static_cast<size_t>(s.precision)) v = v.substr(0, s.precision);
        if constexpr (std::is_same_v<Ch, char16_t>) pad(v.size(), [&] { out.Str16(v); });
        else { std::string u = KwUtf16ToUtf8(v); pad(u.size(), [&] { out.Ascii(u); }); }
      } else {
        std::string_view v = a->AsStr8();
        if (s.precision >= 0 && v.size() > static_cast<size_t>(s.precision)) v = v.substr(0, s.precision);
        if constexpr (std::is_same_v<Ch, char16_t>) { KwString w = KwUtf8ToUtf16(v); pad(w.size(), [&] { out.Str16(w); }); }
        else pad(v.size(), [&] { out.Ascii(v); });
      }
      continue;
    }
    if (conv == Ch('c') || conv == Ch('C')) {
      const KwFormatArg* a = take();
      if (!a || !a->IsInteger()) {
        out.Ascii(kKwFormatBadArg);
        continue;
      }
      pad(1, [&] { out.Unit(a->AsUInt()); });
      continue;
    }
    if (conv == Ch('n')) {  // never writes through an argument
      take();
      out.Ascii(kKwFormatBadArg);
      continue;
    }
    if (conv > Ch(0x7F)) {
      out.Ascii(kKwFormatBadArg);
      continue;
    }
    out.Ascii(FormatNumber(s, take()));
  }
  return out.text;
}

}  // namespace

KwString KwFormatV(KwStringView format, std::span<const KwFormatArg> args) {
  return FormatImpl<char16_t>(format, args);
}

std::string KwFormatAV(std::string_view format, std::span<const KwFormatArg> args) {
  return FormatImpl<char>(format, args);
}
