#include "model/base/VltKeptObject.h"

#include <map>
#include <mutex>

#include "model/base/VltBaseParser.h"
#include "model/base/VltSection.h"
#include "platform/KwFormat.h"
#include "platform/KwString.h"
#include "platform/Runtime.h"
#include "xml/KwXmlValue.h"
#include "xml/KwXmlWrite.h"

namespace {

// The factories registered at start-up: a service of the runtime, so each runtime (the
// program's, or a test's) starts with none and nothing outlives it.
struct VltHandoffTable {
  std::mutex mutex;
  std::map<KwString, VltHandoffFactory> factories;
};

VltHandoffTable* Table() {
  Runtime* runtime = Runtime::Current();
  return runtime ? &runtime->Get<VltHandoffTable>() : nullptr;
}

}  // namespace

void VltRegisterHandoff(KwStringView className, VltHandoffFactory factory) {
  VltHandoffTable* table = Table();
  if (!table) return;
  std::lock_guard lock(table->mutex);
  if (factory)
    table->factories[KwAsciiLower(className)] = factory;
  else
    table->factories.erase(KwAsciiLower(className));
}

std::unique_ptr<VltBase> VltCreateHandoff(KwStringView className) {
  VltHandoffFactory factory = nullptr;
  if (VltHandoffTable* table = Table()) {
    std::lock_guard lock(table->mutex);
    auto it = table->factories.find(KwAsciiLower(className));
    if (it != table->factories.end()) factory = it->second;
  }
  if (factory)
    if (std::unique_ptr<VltBase> object = factory()) return object;
  return std::make_unique<VltKeptObject>(className);
}

bool VltKeptObject::ReadBody(CFile& file, int32_t*, KwProgress*) {
  m_body.clear();
  // The announced size is checked against what the file holds before anything is kept.
  if (m_expected <= 0 || static_cast<uint64_t>(m_expected) > VltBytesLeft(file)) return false;
  m_body.resize(static_cast<size_t>(m_expected));
  if (!VltReadExact(file, m_body.data(), m_body.size())) {
    m_body.clear();
    return false;
  }
  return true;
}

bool VltKeptObject::WriteBody(CFile& file, int32_t*, KwProgress*) {
  if (!m_body.empty()) file.Write(m_body.data(), static_cast<uint32_t>(m_body.size()));
  return true;
}

int32_t VltKeptObject::ReadXmlElement(const COXParserElement*, VltBaseParser*) {
  return 0;  // children stay in the tree until the element ends and is copied
}

void VltKeptObject::XmlEndObject(VltBaseParser* parser) {
  if (parser && parser->CurrentElement()) KeepElement(parser->CurrentElement());
}

void VltKeptObject::KeepElement(const COXParserElement* element) {
  m_lines.clear();
  if (element) AddElement(element, 0);
}

void VltKeptObject::AddElement(const COXParserElement* element, int32_t depth) {
  KwString head = u"<" + element->GetName();
  for (size_t i = 0; i < element->NumAttributes(); ++i) {
    const COXAttribute* a = element->GetAttribute(i);
    // Text attributes are held as written; decoded and escaped again they are well formed
    // whatever quoting the tolerant parser accepted.
    const KwString value =
        a->GetKind() == COXAttribute::kInteger ? KwFormat(u"%d", a->GetInt()) : XmlUnescape(a->GetText());
    head += u" " + a->GetName() + u"=\"" + XmlEscapeAttr(value) + u"\"";
  }
  if (element->NumObjects() == 0) {
    m_lines.push_back({depth, head + u"/>"});
    return;
  }
  // Text alone stays on the element's line, so it reads back exactly as it came.
  if (element->NumObjects() == 1 && element->GetObject(0)->GetType() == kOxText) {
    m_lines.push_back(
        {depth, head + u">" + XmlEscape(element->GetObject(0)->GetText()) + u"</" + element->GetName() + u">"});
    return;
  }
  m_lines.push_back({depth, head + u">"});
  for (size_t i = 0; i < element->NumObjects(); ++i) {
    const COXParserObject* object = element->GetObject(i);
    switch (object->GetType()) {
      case kOxElement:
        AddElement(static_cast<const COXParserElement*>(object), depth + 1);
        break;
      case kOxText: {
        // Text among child elements gets a line of its own; the line breaks and indentation
        // around it are the layout's, not the text's, or each pass would add more of them.
        const KwString& text = object->GetText();
        const size_t first = text.find_first_not_of(u" \t\r\n");
        if (first != KwString::npos)
          m_lines.push_back({depth + 1, XmlEscape(text.substr(first, text.find_last_not_of(u" \t\r\n") - first + 1))});
        break;
      }
      case kOxCData:
        m_lines.push_back({depth + 1, u"<![CDATA[" + object->GetText() + u"]]>"});
        break;
      case kOxComment:
        m_lines.push_back({depth + 1, u"<!--" + object->GetText() + u"-->"});
        break;
      default:
        break;
    }
  }
  m_lines.push_back({depth, u"</" + element->GetName() + u">"});
}

bool VltKeptObject::WriteXmlElement(KwXmlWrite& writer, int32_t depth, KwProgress*) {
  for (const Line& line : m_lines) writer.WriteLine(depth + line.depth, line.text);
  return true;
}
