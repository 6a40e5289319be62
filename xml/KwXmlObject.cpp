#include "xml/KwXmlObject.h"

#include "foundation/KwUrlFile.h"
#include "foundation/KwFile.h"
#include "platform/CFile.h"
#include "xml/KwXmlParser.h"
#include "xml/KwXmlValue.h"
#include "xml/KwXmlWrite.h"

namespace {

// One counter for attributes and nodes; trees are built on one thread at a time.
int32_t NextSerial() {
  static int32_t serial = 0;
  return ++serial;
}

// Parses with an error log in memory when the caller wants the text; returns the result.
template <class Parse>
int ParseWithLog(KwXmlParser& parser, KwString* errorText, Parse parse) {
  CMemFile log;
  if (errorText) parser.SetLogFile(&log);
  int result = parse();
  if (errorText) {
    errorText->clear();
    const uint8_t* p = log.GetBuffer();
    for (size_t i = 0; i + 1 < log.GetLength(); i += 2) errorText->push_back(static_cast<char16_t>(p[i] | p[i + 1] << 8));
  }
  return result;
}

}  // namespace

KwXmlAttr::KwXmlAttr() : m_serial(NextSerial()) {}
KwXmlAttr::KwXmlAttr(const char16_t* name, const char16_t* value)
    : m_serial(NextSerial()), m_name(name ? name : u""), m_value(value ? value : u"") {}
KwXmlAttr::KwXmlAttr(const KwXmlAttr& other) : m_serial(NextSerial()), m_name(other.m_name), m_value(other.m_value) {}
KwXmlAttr& KwXmlAttr::operator=(const KwXmlAttr& other) = default;

KwXmlObject::KwXmlObject(const char16_t* name, const char16_t* data)
    : m_serial(NextSerial()), m_name(name ? name : u""), m_data(data ? data : u"") {}

std::unique_ptr<KwXmlObject> KwXmlObject::KwXmlObjectInt(const char16_t* name, int32_t value) {
  return std::make_unique<KwXmlObject>(name, KwFormat(u"%d", value).c_str());
}

KwXmlObject::~KwXmlObject() = default;

void KwXmlObject::Clear() {
  m_children.reset();
  m_attrs.reset();
  m_parent = nullptr;
  m_name.clear();
  m_data.clear();
}

void KwXmlObject::SetComment(const char16_t* comment) {
  m_name.clear();
  m_data.clear();
  m_comment = comment ? comment : u"";
}

KwXmlObject* KwXmlObject::GetChild(int index) const {
  if (index < 0 || index >= GetChildCount()) return nullptr;
  return (*m_children)[static_cast<size_t>(index)].get();
}

KwString KwXmlObject::GetAttrName(int index) const {
  return index >= 0 && index < GetAttrCount() ? (*m_attrs)[static_cast<size_t>(index)].m_name : KwString();
}

KwString KwXmlObject::GetAttrData(int index) const {
  return index >= 0 && index < GetAttrCount() ? (*m_attrs)[static_cast<size_t>(index)].m_value : KwString();
}

void KwXmlObject::AddChild(std::unique_ptr<KwXmlObject> child) {
  if (!child) return;
  if (!m_children) m_children = std::make_unique<std::vector<std::unique_ptr<KwXmlObject>>>();
  child->m_parent = this;
  m_children->push_back(std::move(child));
}

void KwXmlObject::AddAttr(const KwXmlAttr& attr) {
  if (!m_attrs) m_attrs = std::make_unique<std::vector<KwXmlAttr>>();
  m_attrs->push_back(attr);
}

std::unique_ptr<KwXmlObject> KwXmlObject::Clone() const {
  auto copy = std::make_unique<KwXmlObject>(m_name.c_str(), m_data.c_str());
  copy->m_comment = m_comment;
  copy->m_parent = m_parent;
  for (int i = 0; i < GetChildCount(); ++i) copy->AddChild(GetChild(i)->Clone());
  for (int i = 0; i < GetAttrCount(); ++i) copy->AddAttr((*m_attrs)[static_cast<size_t>(i)]);
  return copy;
}

int KwXmlObject::FromElement(const COXParserElement* element) {
  if (!element || element->GetType() != kOxElement) return 0;
  bool root = element->GetName() == u"[Root]";
  int result = root ? 0 : 1;
  if (!root) {
    m_name = element->GetName();
    m_data = KwXmlGetText(element);
    for (size_t i = 0; i < element->NumAttributes(); ++i) {
      const COXAttribute* a = element->GetAttribute(i);
      AddAttr(KwXmlAttr(a->GetName().c_str(), KwXmlGetAttr(a).c_str()));
    }
  }
  for (size_t i = 0; i < element->NumObjects(); ++i) {
    const COXParserObject* o = element->GetObject(i);
    if (o->GetType() == kOxComment) {
      auto comment = std::make_unique<KwXmlObject>();
      comment->SetComment(o->GetText().c_str());
      AddChild(std::move(comment));
    } else if (o->GetType() == kOxElement) {
      auto* e = static_cast<const COXParserElement*>(o);
      if (root) {
        result = FromElement(e);  // the document element fills this node itself
      } else {
        auto child = std::make_unique<KwXmlObject>();
        child->FromElement(e);
        AddChild(std::move(child));
      }
    }
  }
  return result;
}

int KwXmlObject::LoadStream(CFile* file, uint64_t length, KwString* errorText) {
  KwXmlParser parser;
  if (!ParseWithLog(parser, errorText, [&] { return parser.ParseStream(file, length); })) return 0;
  Clear();
  return FromElement(parser.Root());
}

int KwXmlObject::LoadFile(const KwString& path, KwString* errorText) {
  if (path.empty()) return 0;
  std::unique_ptr<CFile> file = KwOpenFile(path, kKwOpenAllowUrl);
  if (!file) return 0;
  return LoadStream(file.get(), 0, errorText);
}

int KwXmlObject::WriteKeyTree(KwXmlWrite* writer, int depth) const {
  if (!writer) return 0;
  if (m_name.empty()) {
    if (!m_comment.empty()) writer->PrintLine(depth, u"<KEY COMMENT=\"%s\"/>", XmlEscapeAttr(m_comment));
    return 1;
  }
  if (m_data.empty()) writer->PrintLine(depth, u"<KEY NAME=\"%s\">", XmlEscapeAttr(m_name));
  else writer->PrintLine(depth, u"<KEY NAME=\"%s\" DATA=\"%s\">", XmlEscapeAttr(m_name), XmlEscapeAttr(m_data));
  for (int i = 0; i < GetAttrCount(); ++i)
    writer->PrintLine(depth + 1, u"<ATTR NAME=\"%s\" DATA=\"%s\"/>", XmlEscapeAttr(GetAttrName(i)),
                      XmlEscapeAttr(GetAttrData(i)));
  for (int i = 0; i < GetChildCount(); ++i) GetChild(i)->WriteKeyTree(writer, depth + 1);
  writer->PrintLine(depth, u"</KEY>");
  return 1;
}

int KwXmlObject::SaveKeyTree(CFile* file, int encoding) const {
  if (!file) return 0;
  KwXmlWrite writer;
  writer.SetFile(file);
  writer.SetIndentChar(u' ');
  writer.SetEncoding(encoding == 0 ? 2 : encoding);
  writer.WriteDeclaration();
  WriteKeyTree(&writer, 0);
  writer.WriteGeneratedOn();
  return 1;
}

int KwXmlObject::FromKeyTree(const COXParserElement* element) {
  if (!element || element->GetType() != kOxElement) return 0;
  if (element->GetName() == u"[Root]") {
    int result = 0;
    for (size_t i = 0; i < element->NumObjects(); ++i)
      if (element->GetObject(i)->GetType() == kOxElement)
        result = FromKeyTree(static_cast<const COXParserElement*>(element->GetObject(i)));
    return result;
  }
  if (element->GetName() == u"KEY") {
    for (size_t i = 0; i < element->NumAttributes(); ++i) {
      const COXAttribute* a = element->GetAttribute(i);
      if (a->GetName() == u"NAME") m_name = KwXmlGetAttr(a);
      else if (a->GetName() == u"DATA") m_data = KwXmlGetAttr(a);
      else if (a->GetName() == u"COMMENT") SetComment(KwXmlGetAttr(a).c_str());
    }
  } else if (element->GetName() == u"ATTR") {
    KwXmlAttr attr;
    for (size_t i = 0; i < element->NumAttributes(); ++i) {
      const COXAttribute* a = element->GetAttribute(i);
      if (a->GetName() == u"NAME") attr.m_name = KwXmlGetAttr(a);
      else if (a->GetName() == u"DATA") attr.m_value = KwXmlGetAttr(a);
    }
    if (!attr.m_name.empty()) AddAttr(attr);
  }
  for (size_t i = 0; i < element->NumObjects(); ++i) {
    if (element->GetObject(i)->GetType() != kOxElement) continue;
    auto* c = static_cast<const COXParserElement*>(element->GetObject(i));
    if (c->GetName() == u"ATTR") {
      FromKeyTree(c);
    } else if (c->GetName() == u"KEY") {
      auto child = std::make_unique<KwXmlObject>();
      child->FromKeyTree(c);
      AddChild(std::move(child));
    }
  }
  return 1;
}

int KwXmlObject::LoadKeyTreeBuffer(const uint8_t* bytes, size_t length, KwString* errorText) {
  if (!bytes || length == 0) return 0;
  std::vector<uint8_t> copy(bytes, bytes + length);  // detection may swap bytes in place
  KwXmlParser parser;
  if (!ParseWithLog(parser, errorText, [&] { return parser.ParseBuffer(copy.data(), copy.size()); })) return 0;
  Clear();
  return FromKeyTree(parser.Root());
}
