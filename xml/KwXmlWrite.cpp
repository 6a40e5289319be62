#include "xml/KwXmlWrite.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <ctime>
#include <filesystem>

#include "foundation/KwCodePage.h"
#include "foundation/KwDirectory.h"
#include "foundation/KwNumFormat.h"
#include "foundation/KwPath.h"
#include "foundation/KwTextCodec.h"
#include "platform/CFile.h"
#include "xml/KwXmlVersion.h"

// ---- escaping ------------------------------------------------------------------------

namespace {

bool IsHighSurrogate(char16_t c) { return c >= 0xD800 && c <= 0xDBFF; }
bool IsLowSurrogate(char16_t c) { return c >= 0xDC00 && c <= 0xDFFF; }
bool IsVariationSelector(char32_t cp) { return cp >= 0xE0100 && cp <= 0xE01EF; }
// The characters an XML 1.0 document may hold, directly or as a reference.
bool IsXmlChar(char32_t c) {
  return (c >= 0x20 && c < 0xD800) || c == u'\t' || c == u'\n' || c == u'\r' || (c >= 0xE000 && c <= 0xFFFD) ||
         (c >= 0x10000 && c <= 0x10FFFF);
}

// Calls emit(position, units, code point) for each character of the text that XML can
// carry: surrogate pairs whole; other controls than TAB, LF and CR (NUL included),
// U+FFFE, U+FFFF and lone surrogates are left out, as no XML 1.0 document may hold them,
// not even as character references.
template <class Emit>
void ForEachXmlChar(KwStringView text, Emit&& emit) {
  for (size_t i = 0; i < text.size(); ++i) {
    char16_t c = text[i];
    if (IsHighSurrogate(c) && i + 1 < text.size() && IsLowSurrogate(text[i + 1])) {
      emit(i, 2, 0x10000 + ((char32_t(c) - 0xD800) << 10) + (char32_t(text[i + 1]) - 0xDC00));
      ++i;
      continue;
    }
    if (IsXmlChar(c)) emit(i, 1, char32_t(c));
  }
}

bool IsBlank(char32_t c) { return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r'; }

KwString Escape(KwStringView text, bool attribute) {
  KwString out;
  out.reserve(text.size() + text.size() / 8);
  bool allBlank = true;
  ForEachXmlChar(text, [&](size_t, size_t, char32_t c) { allBlank = allBlank && IsBlank(c); });
  // A text of blanks only is written as references: readers take blanks between tags for
  // layout and drop them, so a value of blanks would come back empty.
  const bool blanksAsReferences = allBlank && !attribute;
  ForEachXmlChar(text, [&](size_t i, size_t units, char32_t c) {
    switch (c) {
      case u'<': out += u"&lt;"; return;
      case u'>': out += u"&gt;"; return;
      case u'\'': out += u"&apos;"; return;
      case u'"': out += u"&quot;"; return;
      case u'&': out += u"&amp;"; return;
      case u' ': out += blanksAsReferences ? u"&#32;" : u" "; return;
      case u'\t': out += attribute || blanksAsReferences ? u"&#9;" : u"\t"; return;
      case u'\n': out += attribute || blanksAsReferences ? u"&#10;" : u"\n"; return;
      // Readers make every raw CR a line feed (XML's end-of-line rule): written as a
      // reference, it comes back.
      case u'\r': out += u"&#13;"; return;
      default: out.append(text.substr(i, units));
    }
  });
  return out;
}

// Comment text: what XML cannot carry is dropped, and "--", which may not stand inside
// a comment, becomes "-"; a trailing "-" would run into the closing "-->" and goes too.
KwString CommentText(KwStringView text) {
  KwString out;
  ForEachXmlChar(text, [&](size_t i, size_t units, char32_t c) {
    if (c == u'-' && !out.empty() && out.back() == u'-') return;
    out.append(text.substr(i, units));
  });
  if (!out.empty() && out.back() == u'-') out.pop_back();
  return out;
}

KwString FormatGeneral(double x, int digits, int exponentLimit) {
  // A number too large for its text (read from "1e999", say) has no exponent to take; it
  // is written as the C library writes it.
  if (std::isnan(x)) return u"nan";
  if (std::isinf(x)) return x < 0 ? u"-inf" : u"inf";
  double a = std::fabs(x);
  if (a == 0) return u"0";
  const KwString exponentFormat = KwFormat(u"%%.%de", digits - 1);
  if (a < 0.1) return KwFormat(exponentFormat, x);
  int e = static_cast<int>(std::log(a) / std::log(10.0));
  if (e >= exponentLimit) return KwFormat(exponentFormat, x);
  return KwFormatDouble(x, std::clamp(digits - e, 1, digits));
}

}  // namespace

KwString XmlEscape(KwStringView text) { return Escape(text, false); }
KwString XmlEscapeAttr(KwStringView text) { return Escape(text, true); }

KwString FormatXmlDouble(double x) { return FormatGeneral(x, 15, 13); }
KwString FormatXmlFloat(float x) { return FormatGeneral(x, 7, 7); }

KwString FormatColorText(uint32_t c) {
  if ((c >> 24) == 0) return KwFormat(u"%d,%d,%d", c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF);
  return KwFormat(u"%d,%d,%d,%d", c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF, c >> 24);
}

KwString FormatArgbText(uint32_t c) {
  return KwFormat(u"%d,%d,%d,%d", c >> 24, c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF);
}

KwString Format5DoublesText(const Double5& d) {
  return KwFormat(u"%s,%s,%s,%s,%s", FormatXmlDouble(d.v[0]), FormatXmlDouble(d.v[1]), FormatXmlDouble(d.v[2]),
                  FormatXmlDouble(d.v[3]), FormatXmlDouble(d.v[4]));
}

KwString FormatRectText(const _FRECT& r) {
  return KwFormat(u"%s,%s,%s,%s", FormatXmlDouble(r.minx), FormatXmlDouble(r.miny), FormatXmlDouble(r.maxx),
                  FormatXmlDouble(r.maxy));
}

// ---- writer --------------------------------------------------------------------------

KwXmlWrite::KwXmlWrite() = default;
KwXmlWrite::~KwXmlWrite() = default;

int32_t KwXmlWrite::GetOption(const KwString& name) const {
  auto it = m_options.find(name);
  return it == m_options.end() ? 0 : it->second;
}

void KwXmlWrite::WriteBytes(const void* bytes, size_t count) {
  const auto* p = static_cast<const uint8_t*>(bytes);
  while (count > 0) {
    uint32_t piece = static_cast<uint32_t>(std::min<size_t>(count, 0x40000000));
    m_file->Write(p, piece);
    p += piece;
    count -= piece;
  }
}

void KwXmlWrite::WriteText(KwStringView text) {
  if (!m_file || text.empty()) return;
  if (m_encoding == 3) {
    std::string bytes;
    bytes.reserve(text.size() * 2);
    for (char16_t c : text) {
      bytes.push_back(static_cast<char>(c & 0xFF));
      bytes.push_back(static_cast<char>(c >> 8));
    }
    WriteBytes(bytes.data(), bytes.size());
  } else if (m_encoding == 2) {
    std::string bytes = KwUtf16ToUtf8(text);
    WriteBytes(bytes.data(), bytes.size());
  } else if (m_encoding == 1) {
    // Characters Shift_JIS lacks go out as character references, never as "?". Most
    // text converts whole; only text with such characters is taken one by one.
    std::string bytes;
    bool usedDefault = false;
    KwEncodeCodePage(kCp932, text, bytes, false, &usedDefault);
    if (!usedDefault && std::count(bytes.begin(), bytes.end(), '?') == std::count(text.begin(), text.end(), u'?') &&
        text.find(u'\xDB40') == KwStringView::npos) {
      WriteBytes(bytes.data(), bytes.size());
      return;
    }
    bytes.clear();
    KwString run;
    std::string piece;
    auto flushRun = [&] {
      if (run.empty()) return;
      piece.clear();
      KwEncodeCodePage(kCp932, run, piece, false);
      bytes += piece;
      run.clear();
    };
    for (size_t i = 0; i < text.size(); ++i) {
      char32_t cp = text[i];
      size_t units = 1;
      if (IsHighSurrogate(text[i]) && i + 1 < text.size() && IsLowSurrogate(text[i + 1])) {
        cp = 0x10000 + ((text[i] - 0xD800) << 10) + (text[i + 1] - 0xDC00);
        units = 2;
      }
      // Ideographic variation selectors are dropped, as every non-UTF-8 conversion does.
      if (IsVariationSelector(cp)) {
        i += units - 1;
        continue;
      }
      if (units == 1 && KwCp932CodeOf(text[i]) >= 0) {
        run.push_back(text[i]);
      } else {
        flushRun();
        // A reference to a character XML forbids would make the document unreadable.
        if (IsXmlChar(cp)) bytes += KwFormatA("&#%u;", static_cast<uint32_t>(cp));
      }
      i += units - 1;
    }
    flushRun();
    WriteBytes(bytes.data(), bytes.size());
  }
}

void KwXmlWrite::WriteLine(int depth, KwStringView text) {
  if (!m_file) return;
  if (depth > 0 && m_indentChar != 0) {
    size_t count = std::min<size_t>(static_cast<size_t>(std::min(depth, 255)) * m_perLevel, 255);
    WriteText(KwString(count, m_indentChar));
  }
  WriteText(text);
  WriteText(u"\r\n");
}

void KwXmlWrite::WriteDeclaration() {
  const char16_t* name = m_encoding == 2 ? u"utf-8" : m_encoding == 3 ? u"UTF-16" : u"Shift_JIS";
  PrintLine(0, u"<?xml version=\"1.0\" encoding=\"%s\"?>", name);
}

namespace {

std::atomic<KwXmlCommentClock> g_commentClock{nullptr};

}  // namespace

void KwXmlSetCommentClock(KwXmlCommentClock clock) { g_commentClock = clock; }

void KwXmlWrite::WriteLocalTimeComment(const KwString& head) {
  const KwXmlCommentClock clock = g_commentClock;
  std::time_t now = clock ? std::time_t(clock()) : std::time(nullptr);
  std::tm tm{};
  localtime_r(&now, &tm);
  PrintLine(0, u"<!-- %s on %d/%02d/%04d %d:%02d -->", head, tm.tm_mon + 1, tm.tm_mday, tm.tm_year + 1900,
            tm.tm_hour, tm.tm_min);
}

void KwXmlWrite::WriteGeneratedBy(const KwString& appName, bool withBuild) {
  WriteLocalTimeComment(KwFormat(u"Generated by %s %s", CommentText(appName), GetAppVersionText(withBuild)));
}

void KwXmlWrite::WriteGeneratedOn() { WriteLocalTimeComment(u"Generated"); }

void KwXmlWrite::WriteVltExVersion(int depth) {
  if (m_versionWritten) return;
  m_versionWritten = true;
  PrintLine(depth, u"<VltEx Version=\"%d.%02d\" />", m_versionMajor, m_versionMinor);
}

void KwXmlWrite::WriteCData(int depth, KwStringView text) {
  if (text.empty()) return;
  // The line break after the opening is the one the multi-line reader drops; the section
  // closes right after the text so that no line end or indentation is added to it.
  KwString body = u"\r\n";
  body += text;
  // Earlier files closed the section on a line of its own, and the multi-line reader
  // drops a final line break and its blanks for them; a text that itself ends that way
  // gets one more line break, the one the reader drops.
  size_t end = text.size();
  while (end > 0 && (text[end - 1] == u' ' || text[end - 1] == u'\t')) --end;
  if (end > 0 && (text[end - 1] == u'\n' || text[end - 1] == u'\r')) body += u"\r\n";
  WriteLine(depth + 1, u" " + CDataMarkup(body));
}

void KwXmlWrite::WriteStringList(int depth, const std::vector<KwString>& items) {
  KwString line;
  for (size_t i = 0; i < items.size(); ++i) {
    line += items[i];
    if (i + 1 < items.size()) line += u", ";
    if ((i + 1) % 10 == 0 || i + 1 == items.size()) {
      WriteLine(depth, line);
      line.clear();
    }
  }
}

void KwXmlWrite::WriteIntList(int depth, const int32_t* values, size_t count) {
  KwString line;
  for (size_t i = 0; i < count; ++i) {
    line += KwFormat(i + 1 < count ? u"%5d, " : u"%5d", values[i]);
    if ((i + 1) % 10 == 0 || i + 1 == count) {
      WriteLine(depth, line);
      line.clear();
    }
  }
}

void KwXmlWrite::WritePointList(int depth, const _FPOINT* points, size_t count) {
  KwString line;
  for (size_t i = 0; i < count; ++i) {
    line += KwFormat(i + 1 < count ? u"%s,%s, " : u"%s,%s", FormatXmlDouble(points[i].x), FormatXmlDouble(points[i].y));
    if ((i + 1) % 10 == 0 || i + 1 == count) {
      WriteLine(depth, line);
      line.clear();
    }
  }
}

void KwXmlWrite::WriteFont(int depth, const LOGFONTW& font, COLORREF color) {
  KwString colorText;
  if ((color & 0x80000000u) == 0)
    colorText = KwFormat(u"Color=\"%d,%d,%d\"", GetRValue(color), GetGValue(color), GetBValue(color));
  PrintLine(depth,
            u"<Font Name=\"%s\" Height=\"%.2f\" Width=\"%.2f\" Escapement=\"%d\" Orientation=\"%d\" "
            u"Weight=\"%d\" Italic=\"%d\" Underline=\"%d\" %s/>",
            XmlEscapeAttr(font.FaceName()), std::fabs(static_cast<double>(font.lfHeight)) * 72 / 96,
            std::fabs(static_cast<double>(font.lfWidth)) * 72 / 96, font.lfEscapement, font.lfOrientation,
            font.lfWeight, font.lfItalic, font.lfUnderline, colorText);
}

void KwXmlWrite::WriteBinary(const void* bytes, size_t length, bool compress, const KwString& key, int lineWidth) {
  if (!m_file) return;
  KwTextCodec codec;
  codec.m_compress = compress ? 1 : 0;
  if (!key.empty()) codec.SetKey(key);
  if (m_encoding == 3) codec.EncodeToFileW(bytes, static_cast<int64_t>(length), *m_file, lineWidth);
  else codec.EncodeToFileA(bytes, static_cast<int64_t>(length), *m_file, lineWidth);
}

// ---- element style -------------------------------------------------------------------

KwString KwXmlWrite::CDataMarkup(KwStringView text) const {
  KwString out;
  size_t open = KwString::npos;  // where the open section's text starts
  auto openSection = [&] {
    if (open != KwString::npos) return;
    out += u"<![CDATA[";
    open = out.size();
  };
  auto closeSection = [&] {
    if (open == KwString::npos) return;
    out += u"]]>";
    open = KwString::npos;
  };
  ForEachXmlChar(text, [&](size_t i, size_t units, char32_t c) {
    if (m_encoding == 1 && IsVariationSelector(c)) return;  // as every Shift_JIS conversion drops them
    if (m_encoding == 1 && (units == 2 || KwCp932CodeOf(text[i]) < 0)) {
      // Inside a section a reference would be read literally: it goes between two.
      closeSection();
      out += KwFormat(u"&#%u;", static_cast<uint32_t>(c));
      return;
    }
    openSection();
    // "]]>" would end the section: the ">" starts the next one.
    if (c == u'>' && out.size() - open >= 2 && out.compare(out.size() - 2, 2, u"]]") == 0) {
      closeSection();
      openSection();
    }
    out.append(text.substr(i, units));
  });
  // End inside a section, even an empty one, so that the line end and indentation that
  // follow a trailing reference are not read as part of the text.
  openSection();
  closeSection();
  return out;
}

int KwXmlWrite::BeginElement(const KwString& name) {
  m_stack.push_back(Record{});
  m_stack.back().name = name;
  if (m_stack.size() >= 2) {
    Record& parent = m_stack[m_stack.size() - 2];
    Flush(parent, static_cast<int>(m_stack.size()) - 2, 0);
    parent.startWritten = true;
  }
  return static_cast<int>(m_stack.size());
}

int KwXmlWrite::AddAttrText(const KwString& name, KwString value) {
  if (m_stack.empty()) return 0;
  m_stack.back().attrNames.push_back(name);
  m_stack.back().attrValues.push_back(std::move(value));
  return static_cast<int>(m_stack.size());
}

int KwXmlWrite::SetTextRaw(const KwString& text, bool raw) {
  if (m_stack.empty()) return 0;
  m_stack.back().text = text;
  m_stack.back().raw = raw;
  return static_cast<int>(m_stack.size());
}

int KwXmlWrite::SetCData(KwStringView text) {
  if (m_stack.empty()) return 0;
  return SetTextRaw(CDataMarkup(text), true);
}

int KwXmlWrite::EndElement(bool longForm) {
  if (m_stack.empty()) return 0;
  int depth = static_cast<int>(m_stack.size()) - 1;
  Flush(m_stack.back(), depth, (longForm || m_longEmpty) ? 2 : 1);
  m_stack.pop_back();
  return depth;
}

void KwXmlWrite::Flush(Record& r, int depth, int mode) {
  if (!m_file) return;
  KwString line;
  if (r.startWritten) {
    if (mode == 0) return;
    line = u"</" + r.name + u">";
  } else {
    line = u"<" + r.name;
    for (size_t i = 0; i < r.attrNames.size(); ++i)
      line += u" " + r.attrNames[i] + u"=\"" + XmlEscapeAttr(r.attrValues[i]) + u"\"";
    if (r.text.empty()) {
      line += mode == 0 ? u">" : mode == 1 ? u"/>" : u"></" + r.name + u">";
    } else {
      line += u">" + (r.raw ? r.text : XmlEscape(r.text));
      if (mode != 0) line += u"</" + r.name + u">";
    }
  }
  WriteLine(depth, line);
}

// ---- helpers -------------------------------------------------------------------------

KwString KwXmlWrite::GetFilePath() const {
  if (!m_path.empty()) return m_path;
  if (m_file) return m_file->GetFilePath();
  return {};
}

KwString KwXmlWrite::GetImagesFolder() const {
  KwString path = GetFilePath();
  if (path.empty()) return {};
  std::filesystem::path p(KwUtf16ToUtf8(path));
  std::filesystem::path folder = p.parent_path() / (p.stem().string() + ".Images");
  KwString result = KwUtf8ToUtf16(folder.string() + "/");
  KwCreateDirectories(result);
  return result;
}

KwString KwXmlWrite::GetAppVersionText(bool withBuild) {
  KwString text = KwFormat(u"Version %d.%d%d%d", kXmlAppVersion[0], kXmlAppVersion[1], kXmlAppVersion[2],
                           kXmlAppVersion[3]);
  if (!withBuild) return text;
  // Whole quarter hours from 2006-01-01 00:00 local time to the executable's last write.
  FILETIME written{};
  if (!KwGetFileTime(KwGetModulePath(nullptr, nullptr, true), nullptr, nullptr, &written)) return text;
  std::tm base{};
  base.tm_year = 106;
  base.tm_mon = 0;
  base.tm_mday = 1;
  base.tm_isdst = -1;
  std::time_t start = std::mktime(&base);
  const std::time_t modified = std::chrono::system_clock::to_time_t(written.ToTimePoint());
  long long seconds = static_cast<long long>(modified) - static_cast<long long>(start);
  return KwFormat(u"%s Build %d", text, static_cast<int32_t>(seconds / 900));
}
