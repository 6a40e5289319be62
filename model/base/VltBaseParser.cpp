#include "model/base/VltBaseParser.h"

#include "foundation/KwPath.h"
#include "model/base/VltBase.h"
#include "model/base/VltImageFiles.h"
#include "xml/KwXmlValue.h"
#include "platform/KwString.h"

namespace {

const char16_t* LocalName(const KwString& name) {
  const size_t colon = name.rfind(u':');
  return colon == KwString::npos ? name.c_str() : name.c_str() + colon + 1;
}

}  // namespace

const char16_t* XmlLocalName(const COXParserElement* element) {
  if (!element || element->GetName().empty()) return nullptr;
  return LocalName(element->GetName());
}

const char16_t* XmlLocalName(const COXAttribute* attribute) {
  if (!attribute || attribute->GetName().empty()) return nullptr;
  return LocalName(attribute->GetName());
}

bool XmlNameIs(KwStringView name, KwStringView wanted) {
  return KwAsciiEqualNoCase(name, wanted);
}

VltBaseParser::VltBaseParser(int32_t discardUnclaimed) : m_discardUnclaimed(discardUnclaimed) {}

VltBaseParser::~VltBaseParser() = default;

void VltBaseParser::PushTarget(VltBase* object) {
  m_targets.push_back(object);
  m_depths.push_back(m_depth);
}

void VltBaseParser::PopTarget() {
  if (!m_targets.empty()) m_targets.pop_back();
  if (!m_depths.empty()) m_depths.pop_back();
}

KwString VltBaseParser::ResolvePath(const KwString& reference) const {
  const KwString found = KwMakeFullPath(reference, m_basePath);
  const KwString full = KwGetFullPath(found);
  return full.empty() ? found : full;
}

PackedDib VltBaseParser::ReadImageRef(const COXParserElement* element) const {
  const KwString reference = KwXmlGetText(element);
  if (reference.empty()) return {};
  return VltGetImageFileCodec().Load(ResolvePath(reference));
}

int VltBaseParser::OnBeginElement(COXParserElement* element, int depth) {
  m_depth = depth;
  m_element = element;
  if (VltBase* target = CurrentTarget()) target->XmlBeginChild(element, this);
  return 0;
}

int VltBaseParser::OnElement(COXParserElement* child, int depth) {
  m_depth = depth;
  m_element = child;
  if (VltBase* target = CurrentTarget()) return target->ReadXmlElement(child, this);
  return m_discardUnclaimed;
}

void VltBaseParser::OnEndElement(COXParserElement* element, int depth) {
  m_depth = depth;
  m_element = element;
  if (!m_depths.empty() && m_depths.back() >= depth) {
    if (VltBase* done = CurrentTarget()) done->XmlEndObject(this);
    PopTarget();
  }
  if (VltBase* target = CurrentTarget()) target->XmlEndChild(element, this);
}
