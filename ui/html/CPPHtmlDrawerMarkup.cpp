// The markup of the HTML drawer: the tokenizer, the tag table, text runs, rules, strings and
// QR codes, vertical placement and the line layout of one stretch of text between tables.
#include <algorithm>
#include <cstdlib>

#include "ui/html/CPPHtmlDrawer.h"
#include "ui/html/HtmlNumbers.h"
#include "ui/qr/KwQrCode.h"

using namespace htmlnum;

namespace {

constexpr KwStringView kBlanks = u" \t\r\n";
// The outline round text is drawn at most this wide (each pixel of width draws the text again).
constexpr int32_t kMaxEdge = 32;

bool IsWordChar(char16_t c, bool operators) {
  if (IsDigit(c) || (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || c == u'.') return true;
  return operators && (c == u'*' || c == u'+' || c == u'-' || c == u'/');
}

COLORREF AutoEdgeColor(COLORREF c) {
  return RGB((GetRValue(c) + 127) & 0xFF, (GetGValue(c) + 127) & 0xFF, (GetBValue(c) + 127) & 0xFF);
}

}  // namespace

// ---- tokenizer ----

KwString CPPHtmlDrawer::Lower(KwStringView text) {
  KwString out(text);
  for (char16_t& c : out)
    if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c + 32);
  return out;
}

char16_t CPPHtmlDrawer::FindOneOf(KwStringView text, int32_t& pos, KwStringView set) {
  const int32_t n = static_cast<int32_t>(text.size());
  for (; pos < n; ++pos)
    if (set.find(text[pos]) != KwStringView::npos) return text[pos];
  pos = n;
  return 0;
}

char16_t CPPHtmlDrawer::SkipChars(KwStringView text, int32_t& pos, KwStringView set) {
  const int32_t n = static_cast<int32_t>(text.size());
  for (; pos < n; ++pos)
    if (set.find(text[pos]) == KwStringView::npos) return text[pos];
  pos = n;
  return 0;
}

bool CPPHtmlDrawer::ExpectChar(KwStringView text, int32_t& pos, char16_t c) {
  if (pos < static_cast<int32_t>(text.size()) && text[pos] == c) {
    ++pos;
    return true;
  }
  return false;
}

bool CPPHtmlDrawer::SkipToWord(KwStringView text, int32_t& pos, bool operators) {
  const int32_t n = static_cast<int32_t>(text.size());
  while (pos < n && !IsWordChar(text[pos], operators)) ++pos;
  return pos < n;
}

bool CPPHtmlDrawer::FindTag(KwStringView lower, int32_t& pos, KwStringView name) {
  const size_t from = static_cast<size_t>(std::max(pos, 0));
  size_t at = lower.find(u'<', from);
  while (at != KwStringView::npos) {
    if (lower.substr(at + 1, name.size()) == name) {
      pos = static_cast<int32_t>(at);
      return true;
    }
    at = lower.find(u'<', at + 1);
  }
  pos = static_cast<int32_t>(lower.size());
  return false;
}

void CPPHtmlDrawer::SplitNextTag(KwStringView text, int32_t& pos, KwString& run, KwString& tag) const {
  run.clear();
  tag.clear();
  const int32_t n = static_cast<int32_t>(text.size());
  for (;;) {
    const int32_t start = pos;
    const char16_t c = FindOneOf(text, pos, u"<\n\r\t");
    run.append(text.substr(start, pos - start));
    if (c == 0) return;
    if (c != u'<') {
      ++pos;
      if (m_breakOnControl) {
        tag.assign(1, c);
        return;
      }
      continue;
    }
    if (pos + 1 < n && text[pos + 1] != u'<') {
      const size_t end = text.find(u'>', pos + 1);
      if (end == KwStringView::npos) {
        tag.assign(text.substr(pos + 1));
        pos = n;
      } else {
        tag.assign(text.substr(pos + 1, end - pos - 1));
        pos = static_cast<int32_t>(end + 1);
      }
      return;
    }
    // "<<" stands for one "<"; so does a "<" that ends the text.
    run += u'<';
    pos = std::min(pos + 2, n);
  }
}

KwString CPPHtmlDrawer::GetTagName(KwStringView text, int32_t& pos) {
  SkipChars(text, pos, kBlanks);
  const int32_t start = pos;
  FindOneOf(text, pos, u" \t\r\n=");
  return KwString(text.substr(start, pos - start));
}

KwString CPPHtmlDrawer::GetAttrName(KwStringView text, int32_t& pos) {
  if (!SkipToWord(text, pos)) return KwString();
  const int32_t start = pos;
  FindOneOf(text, pos, u" \t\r\n=");
  return KwString(text.substr(start, pos - start));
}

KwString CPPHtmlDrawer::GetAttrValue(KwStringView text, int32_t& pos, char16_t separator, KwStringView delimiters) {
  const int32_t n = static_cast<int32_t>(text.size());
  SkipChars(text, pos, kBlanks);
  if (!ExpectChar(text, pos, separator)) return KwString();
  KwString skip(kBlanks);
  skip += delimiters;
  SkipChars(text, pos, skip);
  if (pos >= n) return KwString();
  if (text[pos] == u'"') {
    const size_t close = text.find(u'"', pos + 1);
    if (close == KwStringView::npos) {
      pos = n;
      return KwString();
    }
    KwString v(text.substr(pos + 1, close - pos - 1));
    pos = static_cast<int32_t>(close + 1);
    return v;
  }
  const int32_t start = pos;
  FindOneOf(text, pos, delimiters);
  return KwString(text.substr(start, pos - start));
}

// ---- style stack and fonts ----

bool CPPHtmlDrawer::PushPopStyle(bool closing) {
  if (!closing) {
    if (m_styleStack.size() >= kMaxNesting) return false;
    m_styleStack.push_back(m_style);
    return true;
  }
  if (m_styleStack.empty() || m_styleStack.back().name != m_style.name) return false;
  m_style = std::move(m_styleStack.back());
  m_styleStack.pop_back();
  return true;
}

void CPPHtmlDrawer::SelectRunFont(gfx::DC& dc) {
  m_logFont.lfHeight = std::clamp(m_style.size, -kMaxFontPixels, kMaxFontPixels);
  m_logFont.lfWidth = std::clamp(m_style.width, -kMaxFontPixels, kMaxFontPixels);
  m_logFont.lfWeight = std::clamp(m_style.weight, 0, 1000);
  m_logFont.lfItalic = m_style.italic ? 1 : 0;
  m_logFont.lfUnderline = m_style.underline ? 1 : 0;
  m_logFont.lfStrikeOut = m_style.strikeOut ? 1 : 0;
  m_logFont.SetFaceName(m_style.face);
  dc.SelectObject(gfx::Font(m_logFont));
  m_tm = dc.GetTextMetrics();
  dc.SetBkMode(m_style.bkMode == gfx::OPAQUE ? gfx::OPAQUE : gfx::TRANSPARENT);
  dc.SetTextColor(m_style.textColor);
  dc.SetBkColor(m_style.bkColor);
}

// ---- one stretch ----

SIZE CPPHtmlDrawer::DrawHtmlLine(gfx::DC& dc, KwStringView text, const RECT& rect, bool measure) {
  m_rect = rect;
  m_widest = 0;
  if (text.empty()) return SIZE{};
  KwString body = u"<body>";
  body += text;
  // A single "<" at the end of the stretch is text; doubled, it stays text in front of the
  // closing wrapper instead of swallowing it.
  size_t trailing = 0;
  while (trailing < text.size() && text[text.size() - 1 - trailing] == u'<') ++trailing;
  if (trailing % 2 == 1) body += u'<';
  body += u"</body>";
  const int32_t firstLine = m_lineIndex;
  m_pen = POINT{rect.left, rect.top};
  BeginLine(measure);
  ApplyStyleRule(u"body", m_style);
  int32_t pos = 0;
  KwString run, tag;
  while (pos < static_cast<int32_t>(body.size())) {
    SplitNextTag(body, pos, run, tag);
    if (!run.empty()) TextRun(dc, run, measure, true);
    if (!tag.empty()) HandleTag(dc, tag, measure);
  }
  NewLine(1, measure);
  const int32_t height = Clamp(int64_t{m_pen.y} - rect.top, kMaxCoord);
  for (int32_t i = firstLine; i < m_lineIndex && i < static_cast<int32_t>(m_lines.size()); ++i) {
    const HtmlLineInfo& line = m_lines[static_cast<size_t>(i)];
    const int64_t w = int64_t{line.width} + MulDiv(line.percent, m_widest, 100);
    m_widest = std::max(m_widest, Clamp(w, kMaxCoord));
  }
  return SIZE{m_widest, height};
}

void CPPHtmlDrawer::HandleTag(gfx::DC& dc, const KwString& written, bool measure) {
  if (written == u"\n") return NewLine(1, measure);
  if (written == u"\t") return Tab(1);
  if (written == u"\r") return;
  const KwString tag = Lower(written);
  m_style.name.clear();
  int32_t pos = 0;
  KwString name = GetTagName(tag, pos);
  const bool closing = !name.empty() && name[0] == u'/';
  if (closing) name.erase(0, 1);

  // A tag that changes the style: pushed with its canonical name, restored by the same name.
  auto styled = [&](KwStringView canonical, auto change) {
    m_style.name.assign(canonical);
    if (!closing) {
      if (!PushPopStyle(false)) return;
      change();
      SelectRunFont(dc);
    } else if (PushPopStyle(true)) {
      SelectRunFont(dc);
    }
  };
  static constexpr KwStringView kRuleTags[] = {u"body", u"h1",  u"h2",  u"h3",    u"h4",  u"h5",  u"h6",
                                               u"code", u"pre", u"big", u"small", u"sub", u"sup"};
  if (std::find(std::begin(kRuleTags), std::end(kRuleTags), name) != std::end(kRuleTags)) {
    styled(name, [&] { ApplyStyleRule(name, m_style); });
  } else if (name == u"b") {
    styled(u"bold", [&] { m_style.weight = m_style.weight >= 450 ? 900 : m_style.weight * 2; });
  } else if (name == u"i" || name == u"em") {
    styled(u"italic", [&] { m_style.italic = !m_style.italic; });
  } else if (name == u"u") {
    styled(u"underline", [&] { m_style.underline = !m_style.underline; });
  } else if (name == u"s" || name == u"strike") {
    styled(u"strikeout", [&] { m_style.strikeOut = !m_style.strikeOut; });
  } else if (name == u"font") {
    styled(u"font", [&] {
      for (;;) {
        const KwString attr = GetAttrName(tag, pos);
        if (attr.empty()) break;
        const KwString v = GetAttrValue(tag, pos, u'=', u" ");
        HtmlStyle& s = m_style;
        if (attr == u"face") {
          if (!v.empty()) s.face = v;
        } else if (attr == u"size") {
          s.size = static_cast<int32_t>(ReadLength(v, s.size, true));
        } else if (attr == u"width") {
          s.width = static_cast<int32_t>(ReadLength(v, s.width, true));
        } else if (attr == u"edge") {
          s.edge = static_cast<int32_t>(ReadLength(v, s.edge, true));
        } else if (attr == u"edgecolor") {
          s.edgeColor = static_cast<int32_t>(ParseColor(v, static_cast<COLORREF>(s.edgeColor)));
        } else if (attr == u"color") {
          if (!m_keepTextColor) s.textColor = ParseColor(v, s.textColor);
        } else if (attr == u"style") {
          ParseFontStyleLetters(v, s);
        } else if (attr == u"weight") {
          s.weight = ParseFontWeight(v);
        } else if (attr == u"bkgnd") {
          if (v.empty() || v == u"transparent") {
            s.bkMode = gfx::TRANSPARENT;
          } else {
            s.bkMode = gfx::OPAQUE;
            s.bkColor = ParseColor(v, s.bkColor);
          }
        }
      }
    });
  } else if (name == u"left" || name == u"center" || name == u"right") {
    const int32_t align = name == u"left" ? 0 : name == u"center" ? 1 : 2;
    styled(name, [&] { m_style.textAlign = align; });
  } else if (name == u"top" || name == u"middle" || name == u"vcenter" || name == u"bottom" || name == u"baseline") {
    const int32_t v = name == u"top" ? 0 : name == u"bottom" ? 2 : name == u"baseline" ? 3 : 1;
    const KwStringView canonical = v == 0 ? u"top" : v == 1 ? u"vcenter" : v == 2 ? u"bottom" : u"baseline";
    styled(canonical, [&] { m_style.verticalAlign = v; });
  } else if (name == u"span") {
    m_style.name = u"span";
    if (closing) {
      if (PushPopStyle(true)) SelectRunFont(dc);
      return;
    }
    const KwString attr = GetAttrName(tag, pos);
    if (attr != u"class" && attr != u"style") return;
    const KwString v = GetAttrValue(tag, pos, u'=', u" ");
    if (!PushPopStyle(false)) return;
    // "style" applies its declarations like "class" applies a rule, to the pushed copy only.
    if (attr == u"class") ApplyStyleRule(u"." + v, m_style);
    else ApplyDeclarations(v, m_style);
    SelectRunFont(dc);
  } else if (name == u"a") {
    m_style.name = u"link";
    if (closing) {
      if (PushPopStyle(true)) SelectRunFont(dc);
      return;
    }
    const bool pushed = PushPopStyle(false);
    ++m_linkId;
    if (!pushed) return;
    m_style.linkKind = 2;
    m_style.linkTarget.clear();
    // Names come from the lower-cased text, values as written (link targets keep their case).
    int32_t writtenPos = pos;
    for (;;) {
      const KwString attr = GetAttrName(tag, pos);
      if (attr.empty()) break;
      writtenPos = pos;
      const KwString v = GetAttrValue(written, writtenPos, u'=', u" ");
      GetAttrValue(tag, pos, u'=', u" ");
      if (attr == u"href") {
        m_style.linkKind = 1, m_style.linkTarget = v;
      } else if (attr == u"msg") {
        m_style.linkKind = 2, m_style.linkTarget = v;
      } else if (attr == u"rel") {
        m_style.linkKind = 3;
        const size_t at = written.find(u"rel=");
        m_style.linkTarget = at == KwString::npos ? v : written.substr(at + 4);
      }
    }
    ApplyStyleRule(m_linkId == m_hoverLink ? u"a:hover" : u"a:link", m_style);
    SelectRunFont(dc);
  } else if (name == u"br" || name == u"t") {
    int32_t count = ReadInteger(GetAttrValue(tag, pos, u'=', u" "), 0);
    if (count == 0) count = 1;
    if (name == u"br") NewLine(count, measure);
    else Tab(count);
  } else if (name == u"hr") {
    HorizontalRule(dc, tag, pos, measure);
  } else if (name == u"img" || name == u"bmp" || name == u"icon" || name == u"ilst") {
    ImageElement(dc, name, tag, pos, measure);
  } else if (name == u"string") {
    StringElement(dc, tag, pos, measure);
  } else if (name == u"qrcode") {
    QrElement(dc, tag, pos, measure);
  }
  // Any other tag ("p" among them) is ignored.
}

void CPPHtmlDrawer::TextRun(gfx::DC& dc, KwString text, bool measure, bool transform) {
  if (transform && m_style.textTransform != 0) {
    for (char16_t& c : text) {
      if (m_style.textTransform == 1 && c >= u'a' && c <= u'z') c = static_cast<char16_t>(c - 32);
      else if (m_style.textTransform != 1 && c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c + 32);
    }
    if (m_style.textTransform == 3) {
      for (size_t i = 0; i < text.size(); ++i)
        if ((i == 0 || text[i - 1] == u' ') && text[i] >= u'a' && text[i] <= u'z') text[i] = static_cast<char16_t>(text[i] - 32);
    }
  }
  SIZE extent;
  if (!measure && m_runIndex < m_runExtents.size()) {
    extent = m_runExtents[m_runIndex++];
  } else {
    extent = dc.GetTextExtent(text);
    if (measure) m_runExtents.push_back(extent);
  }
  if (measure) {
    PlaceText(extent.cy, true);
    m_line.align = m_style.textAlign;
  } else {
    const POINT corner = PlaceText(extent.cy, false);
    AddLinkArea(RECT{corner.x, corner.y, corner.x + extent.cx, corner.y + extent.cy});
    TextOutWithEdge(dc, corner.x, corner.y, text, m_style.edge, m_style.edgeColor);
    if (transform && m_style.overline) {
      const gfx::Pen old = dc.SelectObject(gfx::Pen::Create(gfx::PS_SOLID, m_style.weight >= 700 ? 2 : 1, m_style.textColor));
      dc.MoveTo(m_pen.x, m_pen.y);
      dc.LineTo(m_pen.x + extent.cx, m_pen.y);
      dc.SelectObject(old);
    }
  }
  MoveX(extent.cx);
}

void CPPHtmlDrawer::TextOutWithEdge(gfx::DC& dc, int32_t x, int32_t y, KwStringView text, int32_t edge,
                                    int32_t edgeColor) {
  if (edge > 0) {
    edge = std::min(edge, kMaxEdge);
    const COLORREF colour = edgeColor < 0 ? AutoEdgeColor(dc.GetTextColor()) : static_cast<COLORREF>(edgeColor);
    const COLORREF old = dc.SetTextColor(colour);
    for (int32_t i = -edge; i <= edge; ++i)
      for (int32_t j = -edge; j <= edge; ++j) dc.TextOut(x - i, y - j, text);
    dc.SetTextColor(old);
  }
  dc.TextOut(x, y, text);
}

void CPPHtmlDrawer::AddLinkArea(const RECT& rect) {
  if (m_style.linkKind == 0) return;
  m_linkAreas.push_back(HtmlLinkArea{rect, m_style.linkKind, m_linkId, m_style.linkTarget});
}

void CPPHtmlDrawer::HorizontalRule(gfx::DC& dc, KwStringView tag, int32_t pos, bool measure) {
  HtmlStyle rule = m_style;
  rule.borderWidth = 0;
  ApplyStyleRule(u"hr", rule);
  int32_t thickness = rule.borderWidth > 0 ? rule.borderWidth : 1;
  int32_t percent = 100, length = 0;
  COLORREF colour = rule.textColor;
  for (;;) {
    const KwString attr = GetAttrName(tag, pos);
    if (attr.empty()) break;
    const KwString v = GetAttrValue(tag, pos, u'=', u" ");
    if (attr == u"width") {
      if (!v.empty() && v.back() == u'%') {
        percent = Clamp(static_cast<int64_t>(ReadDecimal(v.substr(0, v.size() - 1))), kMaxCoord);
      } else {
        percent = 0;
        length = static_cast<int32_t>(ReadLength(v, length, false));
      }
    } else if (attr == u"size") {
      thickness = static_cast<int32_t>(ReadLength(v, thickness, false));
    } else if (attr == u"color") {
      colour = ParseColor(v, colour);
    }
  }
  if (measure) {
    if (percent > 0) m_line.percent = Clamp(int64_t{m_line.percent} + percent, kMaxCoord);
    else MoveX(length);
    m_line.height = std::max(m_line.height, Clamp(int64_t{thickness} + 8, kMaxCoord));
    m_line.align = m_style.textAlign;
    return;
  }
  const int32_t width = percent > 0 ? MulDiv(m_rect.right - m_rect.left, percent, 100) : length;
  const int32_t y = m_pen.y + m_line.height / 2;
  m_drawManager.StrokeLine(dc, m_pen.x, y, Clamp(int64_t{m_pen.x} + width, kMaxCoord), y, colour, 1, thickness);
  MoveX(width);
}

void CPPHtmlDrawer::StringElement(gfx::DC& dc, KwStringView tag, int32_t pos, bool measure) {
  int32_t idres = 0, iddll = 0;
  KwString srcdll;
  for (;;) {
    const KwString attr = GetAttrName(tag, pos);
    if (attr.empty()) break;
    const KwString v = GetAttrValue(tag, pos, u'=', u" ");
    if (attr == u"idres") idres = ReadInteger(v, idres);
    else if (attr == u"iddll") iddll = ReadInteger(v, iddll);
    else if (attr == u"srcdll" && !v.empty()) srcdll = v;
  }
  KwString text;
  if (idres != 0) text = LoadStringFromApp(idres);
  else if (iddll != 0 && !srcdll.empty()) text = LoadStringFromModule(iddll, srcdll);
  if (!text.empty()) TextRun(dc, std::move(text), measure, false);
}

void CPPHtmlDrawer::QrElement(gfx::DC& dc, KwStringView tag, int32_t pos, bool measure) {
  HtmlImageAttrs a;
  a.width = a.height = 32;  // the system icon size
  ReadImageAttrs(tag, pos, a);
  if (a.idres == 0 && a.iddll == 0 && a.handle == 0 && a.file.empty()) return;
  const KwString& text = a.file.empty() ? a.srcdll : a.file;
  if (!text.empty()) {
    const POINT corner = PlaceObject(a.height, measure);
    if (!measure && a.width > 0 && a.height > 0) {
      const PackedDib dib = MakeQRCodeDib(text, kQrLevelM, 1);
      if (!dib.empty())
        DrawDibStretched(&dc, RECT{corner.x, corner.y, corner.x + a.width - 1, corner.y + a.height - 1}, &dib);
    }
  }
  MoveX(a.width);
}

// ---- placement and lines ----

void CPPHtmlDrawer::MoveX(int64_t dx) { m_pen.x = Clamp(int64_t{m_pen.x} + dx, kMaxCoord); }

POINT CPPHtmlDrawer::PlaceText(int32_t e, bool measure) {
  if (measure) {
    m_line.height = std::max(m_line.height, m_tm.ascent);
    m_line.descent = std::max(m_line.descent, e - m_tm.ascent);
    return m_pen;
  }
  const int64_t y = m_pen.y, H = m_line.height, D = m_line.descent;
  int64_t top = y;
  switch (m_style.verticalAlign) {
    case 0: break;
    case 1: top = y + (H - m_tm.height) / 2; break;
    case 2: top = y + H - m_tm.ascent; break;
    default: top = y + H - D - m_tm.ascent; break;
  }
  return POINT{m_pen.x, Clamp(top, kMaxCoord)};
}

POINT CPPHtmlDrawer::PlaceObject(int32_t h, bool measure) {
  if (measure) {
    m_line.height = std::max(m_line.height, h);
    return m_pen;
  }
  const int64_t y = m_pen.y, H = m_line.height, D = m_line.descent;
  int64_t top = y;
  switch (m_style.verticalAlign) {
    case 0: break;
    case 1: top = y + (H - h) / 2; break;
    case 2: top = y + H - h; break;
    default: top = y + H - D - h; break;
  }
  return POINT{m_pen.x, Clamp(top, kMaxCoord)};
}

void CPPHtmlDrawer::BeginLine(bool measure) {
  if (measure) {
    m_line = HtmlLineInfo{};
    m_line.align = m_style.textAlign;
    m_lines.push_back(m_line);
    return;
  }
  // A record the measure pass did not leave (it cannot happen after DrawHtml's own measure)
  // reads as an empty line.
  m_line = m_lineIndex >= 0 && m_lineIndex < static_cast<int32_t>(m_lines.size())
               ? m_lines[static_cast<size_t>(m_lineIndex)]
               : HtmlLineInfo{};
  if (m_line.percent != 0)
    m_line.width = Clamp(int64_t{m_line.width} + MulDiv(m_rect.right - m_rect.left, m_line.percent, 100), kMaxCoord);
  AlignLineStart();
}

void CPPHtmlDrawer::AlignLineStart() {
  const int64_t w = int64_t{m_rect.right} - m_rect.left;
  int64_t x = m_rect.left;
  if (m_line.align == 1) x += (w - m_line.width) / 2;
  else if (m_line.align == 2) x += w - m_line.width;
  m_pen.x = Clamp(x, kMaxCoord);
}

void CPPHtmlDrawer::NewLine(int64_t count, bool measure) {
  if (count <= 0) count = 1;
  if (measure) {
    if (m_line.height == 0) m_line.height = m_tm.height;
    const int32_t width = Clamp(int64_t{m_pen.x} - m_rect.left, kMaxCoord);
    m_widest = std::max(m_widest, width);
    m_line.width = width;
    const double h = double(m_line.height) + m_line.descent;
    m_line.height = Clamp(static_cast<int64_t>(h * m_lineFactor + 0.5), kMaxCoord);
    if (m_lineIndex >= 0 && m_lineIndex < static_cast<int32_t>(m_lines.size()))
      m_lines[static_cast<size_t>(m_lineIndex)] = m_line;
  }
  m_pen.y = Clamp(int64_t{m_pen.y} + int64_t{m_line.height} * count, kMaxCoord);
  ++m_lineIndex;
  m_pen.x = m_rect.left;
  BeginLine(measure);
}

void CPPHtmlDrawer::Tab(int64_t count) {
  if (count <= 0) count = 1;
  const int64_t off = int64_t{m_pen.x} - m_rect.left;
  int64_t x = off;
  if (off % 32 != 0) {
    x = (off >= 0 ? off / 32 + 1 : off / 32) * 32;
    --count;
  }
  x += 32 * std::min<int64_t>(count, kMaxCoord);
  m_pen.x = Clamp(m_rect.left + x, kMaxCoord);
}
