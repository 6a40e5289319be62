#include "xml/COXParser.h"

#include <chrono>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

#include "foundation/KwProgress.h"
#include "platform/KwFormat.h"
#include "xml/KwXmlValue.h"

namespace {

bool IsSpace(char16_t c) { return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r'; }

// The characters that end a name, looked up rather than compared one by one: names make
// up much of a document.
struct NameEnds {
  bool at[128] = {};
  constexpr NameEnds() {
    for (char c : {'\0', ' ', '\t', '\n', '\r', '/', '>', '=', '<', '?'}) at[static_cast<unsigned char>(c)] = true;
  }
};
constexpr NameEnds kNameEnds;

bool IsNameEnd(char16_t c) { return c < 128 && kNameEnds.at[c]; }

bool AllSpace(const KwString& s) {
  for (char16_t c : s)
    if (!IsSpace(c)) return false;
  return true;
}

int64_t NowMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}


}  // namespace

const COXAttribute* COXParserElement::FindAttribute(KwStringView name) const {
  for (const auto& a : m_attributes)
    if (a.GetName() == name) return &a;
  return nullptr;
}

const COXParserElement* COXParserElement::FindElement(KwStringView name) const {
  for (const auto& o : m_objects)
    if (o->GetType() == kOxElement) {
      auto* e = static_cast<const COXParserElement*>(o.get());
      if (e->GetName() == name) return e;
    }
  return nullptr;
}

COXParser::COXParser() : m_root(std::make_unique<COXParserElement>(u"[Root]")) {}
COXParser::~COXParser() = default;

KwString COXParser::GetErrorText(int code) const {
  switch (code) {
    case kOxErrNullBuffer: return u"NULL buffer passed in";
    case kOxErrEndOfBuffer: return u"Unexpected end of buffer";
    case kOxErrOutOfMemory: return u"Out of memory";
    case kOxErrNoToken: return u"Unable to retrieve a token";
    case kOxErrIllegalChars: return u"Illegal characters encountered in token";
    case kOxErrUnexpectedToken: return u"Unexpected token type";
    case kOxErrMissingEndTag: return u"Missing end tag";
    case kOxErrBadEntity: return u"Bad entity string";
    case kOxErrBadInteger: return u"Bad integer value";
    case kOxErrMissingBracket: return u"Missing end bracket in tag";
    case kOxWarnUnexpectedEndTag: return u"Unexpected end tag";
    default: return u"Unknown Error";
  }
}

int COXParser::ReportError(int, KwStringView, int, int) { return 0; }

void COXParser::ResetParser() {
  m_root = std::make_unique<COXParserElement>(u"[Root]");
  m_entities.clear();
  m_skip = false;
  m_cancelled = false;
  m_tokens = 0;
  m_lastReportMs = NowMs();
  m_elementDepth = 0;
  m_expanded = 0;
  m_expansionStopped = false;
  m_atEnd = false;
  m_line = 1;
  m_column = 1;
}

int COXParser::Parse(KwStringView text) {
  ResetParser();
  m_buf = text.data();
  m_len = text.size();
  m_idx = 0;
  int result = ParseRoot();
  m_buf = nullptr;
  m_len = m_idx = 0;
  return result;
}

int COXParser::ParseRoot() {
  int result = ParseElement(m_root.get(), 0);
  m_skip = false;
  return result;
}

// ---- character source ---------------------------------------------------------------

bool COXParser::Ensure(size_t count) {
  while (m_len - m_idx < count)
    if (!Refill()) return false;
  return true;
}

char16_t COXParser::GetChar() {
  if (m_idx >= m_len && !Refill()) return 0;
  char16_t c = m_buf[m_idx++];
  if (c == u'\r') {
    if ((m_idx < m_len || Refill()) && m_buf[m_idx] == u'\n') ++m_idx;
    c = u'\n';
  }
  ++m_column;
  if (c == u'\n') {
    ++m_line;
    m_column = 0;
  }
  return c;
}

int COXParser::SkipWhitespace() {
  for (;;) {
    if (m_idx >= m_len && !Refill()) return 0;
    char16_t c = m_buf[m_idx];
    if (!((c >= 1 && c <= 0x0D) || c == u' ')) return 1;
    GetChar();
  }
}

bool COXParser::LookingAt(std::u16string_view s) {
  if (!Ensure(s.size())) return false;
  return KwStringView(m_buf + m_idx, s.size()) == s;
}

// ---- tokens --------------------------------------------------------------------------

void COXParser::PollProgress() {
  if (!m_progress || (++m_tokens & 4095) != 0) return;
  if (!IsStreaming()) {
    int64_t now = NowMs();
    if (now - m_lastReportMs > 1000) {
      m_lastReportMs = now;
      m_progress->SetPos(ConsumedChars(), TotalChars());
    }
  }
  if (m_progress->GetCancelFlag()) m_cancelled = true;
}

void COXParser::NextToken(Token& token) {
  token = Token{};
  PollProgress();
  for (;;) {
    if (m_cancelled) return;
    if (m_idx >= m_len && !Refill()) return;  // kEnd
    if (m_buf[m_idx] != u'<') {
      ReadText(token);
      if (token.kind != Token::kEnd) return;
      continue;  // white space only: no token
    }
    // Start and end tags are by far the most common markup: known from their second
    // character.
    if (m_idx + 1 < m_len && m_buf[m_idx + 1] != u'!' && m_buf[m_idx + 1] != u'?') {
      if (!(m_buf[m_idx + 1] == u'/' ? ReadEndTag(token) : ReadStartTag(token))) token.kind = Token::kError;
      return;
    }
    if (LookingAt(u"<!--")) {
      for (int i = 0; i < 4; ++i) GetChar();
      KwString text;
      if (!ReadUntil(u"-->", text)) break;
      token.kind = Token::kObject;
      token.object = std::make_unique<COXParserObject>(kOxComment, std::move(text));
      return;
    }
    if (LookingAt(u"<![CDATA[")) {
      for (int i = 0; i < 9; ++i) GetChar();
      KwString text;
      if (!ReadUntil(u"]]>", text)) break;
      token.kind = Token::kObject;
      token.object = std::make_unique<COXParserObject>(kOxCData, std::move(text));
      return;
    }
    if (LookingAt(u"<?")) {
      GetChar();
      GetChar();
      KwString text;
      if (!ReadUntil(u"?>", text)) break;
      token.kind = Token::kObject;
      token.object = std::make_unique<COXParserObject>(kOxProcessingInstruction, std::move(text));
      return;
    }
    if (LookingAt(u"<!")) {
      GetChar();
      GetChar();
      KwString text;
      if (!ReadDeclaration(text)) {
        token.kind = Token::kError;
        return;
      }
      ParseInternalSubset(text);
      token.kind = Token::kObject;
      token.object = std::make_unique<COXParserObject>(kOxMarkup, std::move(text));
      return;
    }
    if (LookingAt(u"</")) {
      if (!ReadEndTag(token)) token.kind = Token::kError;
      return;
    }
    if (!ReadStartTag(token)) token.kind = Token::kError;
    return;
  }
  ReportError(kOxErrEndOfBuffer, GetErrorText(kOxErrEndOfBuffer), m_line, m_column);
  token.kind = Token::kError;
}

bool COXParser::ReadUntil(std::u16string_view terminator, KwString& out) {
  for (;;) {
    if (LookingAt(terminator)) {
      for (size_t i = 0; i < terminator.size(); ++i) GetChar();
      return true;
    }
    char16_t c = GetChar();
    if (c == 0 && m_idx >= m_len) return false;
    out.push_back(c);
  }
}

bool COXParser::ReadDeclaration(KwString& out) {
  // Up to the closing '>' outside quotes and outside an internal subset in brackets.
  int bracket = 0;
  char16_t quote = 0;
  for (;;) {
    char16_t c = GetChar();
    if (c == 0 && m_idx >= m_len) {
      ReportError(kOxErrMissingBracket, GetErrorText(kOxErrMissingBracket), m_line, m_column);
      return false;
    }
    if (quote) {
      if (c == quote) quote = 0;
    } else if (c == u'"' || c == u'\'') {
      quote = c;
    } else if (c == u'[') {
      ++bracket;
    } else if (c == u']') {
      if (bracket > 0) --bracket;
    } else if (c == u'>' && bracket == 0) {
      return true;
    }
    out.push_back(c);
  }
}

size_t COXParser::NameEnd() const {
  size_t end = m_idx;
#ifdef __SSE2__
  // Eight characters at a time: any at or below a space, '/', or '<' to '?' may end the
  // name (the table decides for the one found).
  const __m128i space = _mm_set1_epi16(u' '), slash = _mm_set1_epi16(u'/'), ltMask = _mm_set1_epi16(short(0xFFFC)),
                lt = _mm_set1_epi16(u'<'), zero = _mm_setzero_si128();
  while (end + 8 <= m_len) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(m_buf + end));
    const __m128i hit = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi16(_mm_subs_epu16(v, space), zero),
                                                  _mm_cmpeq_epi16(v, slash)),
                                     _mm_cmpeq_epi16(_mm_and_si128(v, ltMask), lt));
    const int mask = _mm_movemask_epi8(hit);
    if (mask == 0) {
      end += 8;
      continue;
    }
    end += static_cast<size_t>(__builtin_ctz(mask)) / 2;
    if (IsNameEnd(m_buf[end])) return end;
    ++end;  // a control character within the name
  }
#endif
  while (end < m_len && !IsNameEnd(m_buf[end])) ++end;
  return end;
}

void COXParser::ReadName(KwString& out) {
  // A name holds no line break, so a run of it moves the column only.
  for (;;) {
    if (m_idx >= m_len && !Refill()) return;
    const size_t end = NameEnd();
    if (end == m_idx) return;
    out.append(m_buf + m_idx, end - m_idx);
    m_column += static_cast<int>(end - m_idx);
    m_idx = end;
  }
}

size_t COXParser::PlainRunEnd(char16_t stop1, char16_t stop2) const {
  size_t end = m_idx;
#ifdef __SSE2__
  // Eight characters at a time while none of them ends the run.
  const __m128i s1 = _mm_set1_epi16(static_cast<short>(stop1)), s2 = _mm_set1_epi16(static_cast<short>(stop2));
  const __m128i cr = _mm_set1_epi16(u'\r'), lf = _mm_set1_epi16(u'\n');
  for (; end + 8 <= m_len; end += 8) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(m_buf + end));
    const __m128i hit = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi16(v, s1), _mm_cmpeq_epi16(v, s2)),
                                     _mm_or_si128(_mm_cmpeq_epi16(v, cr), _mm_cmpeq_epi16(v, lf)));
    if (const int mask = _mm_movemask_epi8(hit); mask != 0) return end + static_cast<size_t>(__builtin_ctz(mask)) / 2;
  }
#endif
  while (end < m_len) {
    const char16_t c = m_buf[end];
    if (c == stop1 || c == stop2 || c == u'\r' || c == u'\n') break;
    ++end;
  }
  return end;
}

void COXParser::TakeRun(size_t end, KwString& out) {
  out.append(m_buf + m_idx, end - m_idx);
  m_column += static_cast<int>(end - m_idx);
  m_idx = end;
}

bool COXParser::ReadEndTag(Token& token) {
  GetChar();
  GetChar();
  m_endTagName.clear();  // its storage kept from tag to tag
  ReadName(m_endTagName);
  SkipWhitespace();
  if (GetChar() != u'>') {
    ReportError(kOxErrMissingBracket, GetErrorText(kOxErrMissingBracket), m_line, m_column);
    return false;
  }
  token.kind = Token::kEndTag;
  return true;
}

bool COXParser::ReadStartTag(Token& token) {
  GetChar();  // '<'
  KwString name;
  ReadName(name);
  if (name.empty()) {
    ReportError(kOxErrIllegalChars, GetErrorText(kOxErrIllegalChars), m_line, m_column);
    return false;
  }
  auto element = std::make_unique<COXParserElement>(std::move(name));
  for (;;) {
    if (!SkipWhitespace()) {
      ReportError(kOxErrMissingBracket, GetErrorText(kOxErrMissingBracket), m_line, m_column);
      return false;
    }
    char16_t c = m_buf[m_idx];
    if (c == u'>') {
      GetChar();
      break;
    }
    if (c == u'/') {
      GetChar();
      if (GetChar() != u'>') {
        ReportError(kOxErrMissingBracket, GetErrorText(kOxErrMissingBracket), m_line, m_column);
        return false;
      }
      token.empty = true;
      break;
    }
    KwString attrName;
    ReadName(attrName);
    if (attrName.empty()) {
      ReportError(kOxErrIllegalChars, GetErrorText(kOxErrIllegalChars), m_line, m_column);
      return false;
    }
    SkipWhitespace();
    if (m_idx < m_len && m_buf[m_idx] == u'=') {
      GetChar();
      SkipWhitespace();
      if (!ReadAttributeValue(std::move(attrName), *element)) return false;
    } else {
      element->AddAttribute(COXAttribute(std::move(attrName), KwString()));  // name without value
    }
  }
  token.kind = Token::kStartTag;
  token.element = std::move(element);
  return true;
}

bool COXParser::ReadAttributeValue(KwString&& name, COXParserElement& element) {
  if (m_idx >= m_len && !Refill()) {
    ReportError(kOxErrMissingBracket, GetErrorText(kOxErrMissingBracket), m_line, m_column);
    return false;
  }
  char16_t quote = m_buf[m_idx];
  if (quote == u'"' || quote == u'\'') {
    GetChar();
    KwString value;
    for (;;) {
      if (m_idx >= m_len && !Refill()) {
        ReportError(kOxErrMissingBracket, GetErrorText(kOxErrMissingBracket), m_line, m_column);
        return false;
      }
      if (const size_t end = PlainRunEnd(quote, quote); end > m_idx) {
        TakeRun(end, value);
        continue;
      }
      // Line breaks stay in the value as they are (no normalisation to spaces).
      char16_t c = GetChar();
      if (c == quote) break;
      value.push_back(c);
    }
    element.AddAttribute(COXAttribute(std::move(name), std::move(value)));
    return true;
  }
  // Unquoted: accepted when it is a decimal integer.
  KwString raw;
  while ((m_idx < m_len || Refill()) && !IsSpace(m_buf[m_idx]) && m_buf[m_idx] != u'>' &&
         !(m_buf[m_idx] == u'/' && LookingAt(u"/>")))
    raw.push_back(GetChar());
  size_t i = 0;
  bool negative = false;
  if (i < raw.size() && (raw[i] == u'-' || raw[i] == u'+')) negative = raw[i++] == u'-';
  int64_t v = 0;
  bool ok = i < raw.size();
  for (; i < raw.size() && ok; ++i) {
    if (raw[i] < u'0' || raw[i] > u'9') ok = false;
    else if ((v = v * 10 + (raw[i] - u'0')) > 0x80000000LL) ok = false;
  }
  if (ok && !negative && v > 0x7FFFFFFF) ok = false;
  if (!ok) {
    ReportError(kOxErrBadInteger, KwFormat(u"Bad integer value '%s'.", raw), m_line, m_column);
    return false;
  }
  element.AddAttribute(COXAttribute(std::move(name), static_cast<int32_t>(negative ? -v : v)));
  return true;
}

void COXParser::ReadText(Token& token) {
  KwString text;
  // Blanks written as references are content, not the layout between elements: a text of
  // blanks only is kept when any of it came from a reference.
  bool referenced = false;
  for (;;) {
    if (m_idx >= m_len && !Refill()) break;
    if (const size_t end = PlainRunEnd(u'<', u'&'); end > m_idx) {
      TakeRun(end, text);
      continue;
    }
    char16_t c = m_buf[m_idx];
    if (c == u'<') break;
    GetChar();
    if (c != u'&') {
      text.push_back(c == u'\r' ? u'\n' : c);
      continue;
    }
    // An entity reference: the name runs to ';' (bounded so that a stray '&' in a long
    // text does not swallow it).
    KwString name;
    bool closed = false;
    while (name.size() < 64) {
      if (m_idx >= m_len && !Refill()) break;
      char16_t n = m_buf[m_idx];
      if (n == u';') {
        GetChar();
        closed = true;
        break;
      }
      if (IsSpace(n) || n == u'<' || n == u'&') break;
      name.push_back(GetChar());
    }
    if (!closed) {
      ReportError(kOxErrBadEntity, KwFormat(u"Bad character entity '&%s;' encountered.", name), m_line,
                  m_column);
      text.push_back(u'&');
      text += name;
      continue;
    }
    DecodeReference(name, text, 0);
    referenced = true;
  }
  if (text.empty() || (!referenced && AllSpace(text))) return;
  token.kind = Token::kObject;
  token.object = std::make_unique<COXParserObject>(kOxText, std::move(text));
}

void COXParser::DecodeReference(KwStringView name, KwString& out, int depth) {
  if (name == u"lt") out.push_back(u'<');
  else if (name == u"gt") out.push_back(u'>');
  else if (name == u"amp") out.push_back(u'&');
  else if (name == u"quot") out.push_back(u'"');
  else if (name == u"apos") out.push_back(u'\'');
  else {
    if (!name.empty() && name[0] == u'#') {
      KwString ref(name);
      ref.push_back(u';');
      char32_t cp = 0;
      int used = 0;
      if (ParseXmlCharRef(ref.c_str(), cp, used) && static_cast<size_t>(used) == ref.size()) {
        out += KwUtf32ToUtf16(std::u32string_view(&cp, 1));
        return;
      }
    } else if (auto it = m_entities.find(KwString(name)); it != m_entities.end()) {
      const Entity& entity = it->second;
      if (entity.external) {
        // External entities are never fetched; the reference stays as written.
        ReportError(kOxErrBadEntity,
                    KwFormat(u"External entity '&%s;' is not loaded.", KwString(name)), m_line, m_column);
      } else if (m_expansionStopped) {
        return;  // the document is past its expansion limit: nothing more is added
      } else if (depth >= kMaxEntityDepth || m_expanded >= kMaxEntityExpansion) {
        // Reported once per document; later references stay as written silently.
        if (!m_expansionStopped)
          ReportError(kOxErrBadEntity,
                      KwFormat(u"Entity '&%s;' expands beyond the allowed limit.", KwString(name)), m_line,
                      m_column);
        m_expansionStopped = true;
      } else {
        ExpandEntityText(entity.value, out, depth + 1);
        return;
      }
      out.push_back(u'&');
      out += name;
      out.push_back(u';');
      return;
    }
    ReportError(kOxErrBadEntity, KwFormat(u"Bad character entity '&%s;' encountered.", KwString(name)), m_line,
                m_column);
    out.push_back(u'&');
    out += name;
    out.push_back(u';');
  }
}

void COXParser::ExpandEntityText(KwStringView text, KwString& out, int depth) {
  for (size_t i = 0; i < text.size() && !m_expansionStopped; ++i) {
    if (m_expanded >= kMaxEntityExpansion) {
      ReportError(kOxErrBadEntity, u"Entity expansion stopped at the allowed limit.", m_line, m_column);
      m_expansionStopped = true;
      break;
    }
    if (text[i] != u'&') {
      out.push_back(text[i]);
      ++m_expanded;
      continue;
    }
    // Every reference costs a unit of the budget, whatever it produces: entities that
    // expand to nothing, fanned out, would otherwise run unbounded.
    ++m_expanded;
    size_t semi = text.find(u';', i + 1);
    if (semi == KwStringView::npos || semi - i > 64) {
      out.push_back(u'&');
      continue;
    }
    DecodeReference(text.substr(i + 1, semi - i - 1), out, depth);
    i = semi;
  }
}

void COXParser::ParseInternalSubset(KwStringView decl) {
  // Only "DOCTYPE name [ ... ]" declares entities; the subset is scanned for
  // <!ENTITY name "value"> and <!ENTITY name SYSTEM|PUBLIC ...> (recorded, never loaded).
  if (decl.substr(0, 7) != u"DOCTYPE") return;
  size_t open = decl.find(u'[');
  if (open == KwStringView::npos) return;
  KwStringView subset = decl.substr(open + 1);
  size_t pos = 0;
  auto skipSpace = [&] {
    while (pos < subset.size() && IsSpace(subset[pos])) ++pos;
  };
  while ((pos = subset.find(u"<!ENTITY", pos)) != KwStringView::npos) {
    pos += 8;
    skipSpace();
    if (pos < subset.size() && subset[pos] == u'%') continue;  // parameter entity: unused here
    size_t start = pos;
    while (pos < subset.size() && !IsSpace(subset[pos]) && subset[pos] != u'>') ++pos;
    KwString name(subset.substr(start, pos - start));
    skipSpace();
    if (pos >= subset.size() || name.empty()) break;
    Entity entity;
    char16_t q = subset[pos];
    if (q == u'"' || q == u'\'') {
      size_t end = subset.find(q, pos + 1);
      if (end == KwStringView::npos) break;
      entity.value = KwString(subset.substr(pos + 1, end - pos - 1));
      pos = end + 1;
    } else {
      entity.external = true;
    }
    m_entities.emplace(std::move(name), std::move(entity));  // the first declaration wins
  }
}

// ---- element loop --------------------------------------------------------------------

int COXParser::ParseElement(COXParserElement* element, int depth) {
  if (depth > kMaxElementDepth) {
    ReportError(kOxErrUnexpectedToken, u"Elements are nested too deeply.", m_line, m_column);
    return 0;
  }
  EnterElement(element, depth);
  bool missingEnd = false;
  int result = ReadContent(element, depth, missingEnd);
  LeaveElement(element, depth);
  if (missingEnd)
    ReportError(kOxErrMissingEndTag, KwFormat(u"Missing end tag '%s'.", element->GetName()), m_line, m_column);
  return result;
}

int COXParser::ReadContent(COXParserElement* element, int depth, bool& missingEnd) {
  for (;;) {
    Token token;
    NextToken(token);
    switch (token.kind) {
      case Token::kEnd:
        m_atEnd = true;
        if (depth > 0) {
          missingEnd = true;
          return 0;
        }
        return 1;
      case Token::kError:
        return 0;
      case Token::kStartTag: {
        COXParserElement* child = token.element.get();
        if (!token.empty && !ParseElement(child, depth + 1)) {
          // Text that ended inside the child leaves this element open as well.
          missingEnd = m_atEnd && depth > 0;
          return 0;
        }
        if (!m_skip && AcceptChild(child, depth + 1)) element->AddObject(std::move(token.element));
        break;
      }
      case Token::kEndTag:
        if (m_endTagName == element->GetName()) return 1;
        if (depth == 0) {
          ReportError(kOxWarnUnexpectedEndTag, KwFormat(u"Unexpected end tag '%s'.", m_endTagName), m_line,
                      m_column);
          break;
        }
        ReportError(kOxErrMissingEndTag,
                    KwFormat(u"Expecting end tag '%s'. Found end tag '%s' instead.", element->GetName(),
                             m_endTagName),
                    m_line, m_column);
        if (m_stopOnError) return 0;
        break;
      case Token::kObject:
        if (!m_skip) element->AddObject(std::move(token.object));
        break;
    }
  }
}
