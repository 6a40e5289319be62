#pragma once
// The tolerant XML tokenizer and element tree under KwXmlParser. It reads UTF-16 text,
// either held in memory or pulled chunk by chunk from a derived class, builds a tree of
// elements, attributes and content objects, and hands each element to the overridable
// ParseElement so that derived parsers can react while the document is read.
//
// It is deliberately lenient where real-world files are sloppy (unquoted numeric
// attribute values, stray end tags at the top level, undeclared entities) and strict
// where input could hurt: internal entities expand only to a bounded depth and total
// size, and external entities are never fetched.
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/KwString.h"

class KwProgress;

// Types of the objects in the tree.
enum : int {
  kOxCData = 1,
  kOxComment = 2,
  kOxElement = 3,
  kOxMarkup = 4,
  kOxText = 5,
  kOxProcessingInstruction = 6,
};

// Error codes reported through ReportError.
enum : int {
  kOxErrNullBuffer = 101,
  kOxErrEndOfBuffer = 102,
  kOxErrOutOfMemory = 103,
  kOxErrNoToken = 104,
  kOxErrIllegalChars = 105,
  kOxErrUnexpectedToken = 106,
  kOxErrMissingEndTag = 107,
  kOxErrBadEntity = 108,
  kOxErrBadInteger = 109,
  kOxErrMissingBracket = 110,
  kOxWarnUnexpectedEndTag = 201,
};

// A content object: text, comment, CDATA, declaration or processing instruction.
class COXParserObject {
 public:
  explicit COXParserObject(int type, KwString text = {}) : m_type(type), m_text(std::move(text)) {}
  virtual ~COXParserObject() = default;
  COXParserObject(const COXParserObject&) = delete;
  COXParserObject& operator=(const COXParserObject&) = delete;

  int GetType() const { return m_type; }
  // Text objects hold their text with entity references decoded.
  const KwString& GetText() const { return m_text; }
  void SetText(KwString text) { m_text = std::move(text); }

 private:
  int m_type;
  KwString m_text;
};

// An attribute: text (kind 0, held as written, entity references undecoded) or a 32-bit
// integer (kind 1, made for an unquoted numeric value).
class COXAttribute {
 public:
  enum : int { kText = 0, kInteger = 1 };
  COXAttribute() = default;
  COXAttribute(KwString name, KwString text) : m_name(std::move(name)), m_text(std::move(text)) {}
  COXAttribute(KwString name, int32_t value) : m_name(std::move(name)), m_kind(kInteger), m_int(value) {}

  const KwString& GetName() const { return m_name; }
  int GetKind() const { return m_kind; }
  const KwString& GetText() const { return m_text; }
  int32_t GetInt() const { return m_int; }

 private:
  KwString m_name;
  int m_kind = kText;
  KwString m_text;
  int32_t m_int = 0;
};

class COXParserElement : public COXParserObject {
 public:
  explicit COXParserElement(KwString name = {}) : COXParserObject(kOxElement), m_name(std::move(name)) {}

  const KwString& GetName() const { return m_name; }
  void SetName(KwString name) { m_name = std::move(name); }

  size_t NumAttributes() const { return m_attributes.size(); }
  const COXAttribute* GetAttribute(size_t index) const {
    return index < m_attributes.size() ? &m_attributes[index] : nullptr;
  }
  // The first attribute of that exact name, or null.
  const COXAttribute* FindAttribute(KwStringView name) const;
  void AddAttribute(COXAttribute attribute) { m_attributes.push_back(std::move(attribute)); }

  size_t NumObjects() const { return m_objects.size(); }
  const COXParserObject* GetObject(size_t index) const {
    return index < m_objects.size() ? m_objects[index].get() : nullptr;
  }
  void AddObject(std::unique_ptr<COXParserObject> object) { m_objects.push_back(std::move(object)); }
  void ClearObjects() { m_objects.clear(); }
  // The first child element of that exact name, or null.
  const COXParserElement* FindElement(KwStringView name) const;
  // Calls f(const COXParserElement*) for every child element, in document order.
  template <class F>
  void ForEachChildElement(F f) const;
  // Calls f(const KwString& name, const COXAttribute*) for every attribute, in order.
  template <class F>
  void ForEachAttribute(F f) const {
    for (const COXAttribute& a : m_attributes) f(a.GetName(), &a);
  }

 private:
  KwString m_name;
  std::vector<COXAttribute> m_attributes;
  std::vector<std::unique_ptr<COXParserObject>> m_objects;
};

template <class F>
void COXParserElement::ForEachChildElement(F f) const {
  for (const auto& o : m_objects)
    if (o && o->GetType() == kOxElement) f(static_cast<const COXParserElement*>(o.get()));
}

class COXParser {
 public:
  COXParser();
  virtual ~COXParser();
  COXParser(const COXParser&) = delete;
  COXParser& operator=(const COXParser&) = delete;

  // Parses a whole text held in memory into the tree under Root(); non-zero on success.
  int Parse(KwStringView text);
  COXParserElement* Root() { return m_root.get(); }
  const COXParserElement* Root() const { return m_root.get(); }

  void SetStopOnError(bool stop) { m_stopOnError = stop; }
  void SetProgressObject(KwProgress* progress) { m_progress = progress; }
  KwProgress* GetProgressObject() const { return m_progress; }

  virtual KwString GetErrorText(int code) const;
  // Reads the content of `element` until its end tag; non-zero when it was read.
  virtual int ParseElement(COXParserElement* element, int depth);
  virtual int ReportError(int code, KwStringView message, int line, int column);

  int GetLine() const { return m_line; }
  int GetColumn() const { return m_column; }

  // Bounds on internal entity expansion: nesting depth and total work per document,
  // each character produced and each reference met while expanding counting one. A
  // reference beyond either stays as written and is reported.
  static constexpr int kMaxEntityDepth = 8;
  static constexpr size_t kMaxEntityExpansion = 1u << 20;
  // Deeper element nesting than this is refused rather than risk the stack.
  static constexpr int kMaxElementDepth = 2048;

 protected:
  // One token of the document.
  struct Token {
    enum Kind { kEnd, kError, kStartTag, kEndTag, kObject };
    Kind kind = kEnd;
    std::unique_ptr<COXParserElement> element;  // kStartTag
    bool empty = false;                         // kStartTag of the form <a/>
    std::unique_ptr<COXParserObject> object;    // kObject (a kEndTag's name is m_endTagName)
  };

  // Reads the next token; kEnd at the end of the text or after a cancel.
  void NextToken(Token& token);

  // Prepares a new parse: drops the tree, the entities and the position.
  void ResetParser();
  // Runs a parse over the character source set up by the caller.
  int ParseRoot();

  // Element hooks of the loop: on entry, for each completed child (false drops it) and
  // on exit (also after a failure).
  virtual void EnterElement(COXParserElement*, int) {}
  virtual bool AcceptChild(COXParserElement*, int) { return true; }
  virtual void LeaveElement(COXParserElement*, int) {}

  // While set, content is read and discarded.
  bool m_skip = false;

  // Character source. The base reads m_buf[0, m_len); a streaming class refills it.
  // Refill must keep the unread characters from m_idx on and may keep a few before it;
  // it returns false at the end of the data.
  virtual bool Refill() { return false; }
  // Characters consumed so far and the total, for progress in memory mode.
  virtual int64_t ConsumedChars() const { return static_cast<int64_t>(m_idx); }
  virtual int64_t TotalChars() const { return static_cast<int64_t>(m_len); }
  virtual bool IsStreaming() const { return false; }

  const char16_t* m_buf = nullptr;
  size_t m_len = 0;
  size_t m_idx = 0;
  int m_line = 1;
  int m_column = 1;

  // Character-source operations used by the tokenizer.
  char16_t GetChar();           // 0 at the end; CR LF and a lone CR come back as LF
  int SkipWhitespace();         // passes U+0001..U+000D and U+0020; 1 when a character follows
  bool Ensure(size_t count);    // at least `count` raw characters available from m_idx
  bool LookingAt(std::u16string_view s);  // raw lookahead without consuming

 private:
  int ReadContent(COXParserElement* element, int depth, bool& missingEnd);
  bool ReadStartTag(Token& token);
  bool ReadEndTag(Token& token);
  bool ReadUntil(std::u16string_view terminator, KwString& out);
  bool ReadDeclaration(KwString& out);
  void ReadText(Token& token);
  void ReadName(KwString& out);
  // End of the run of name characters from m_idx (within the characters at hand).
  size_t NameEnd() const;
  // End of the run of characters from m_idx that holds neither stop character nor a line
  // break (within the characters at hand), and taking such a run into `out`.
  size_t PlainRunEnd(char16_t stop1, char16_t stop2) const;
  void TakeRun(size_t end, KwString& out);
  bool ReadAttributeValue(KwString&& name, COXParserElement& element);
  void ParseInternalSubset(KwStringView subset);
  void DecodeReference(KwStringView name, KwString& out, int depth);
  void ExpandEntityText(KwStringView text, KwString& out, int depth);
  void PollProgress();

  std::unique_ptr<COXParserElement> m_root;
  KwString m_endTagName;  // the name of the last end tag read
  KwProgress* m_progress = nullptr;
  bool m_stopOnError = true;
  bool m_cancelled = false;
  bool m_atEnd = false;  // the text (or a cancel) has ended the token stream
  uint32_t m_tokens = 0;
  int64_t m_lastReportMs = 0;
  int m_elementDepth = 0;
  size_t m_expanded = 0;
  bool m_expansionStopped = false;
  struct Entity {
    KwString value;
    bool external = false;
  };
  std::unordered_map<KwString, Entity> m_entities;
};
