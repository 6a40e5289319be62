#pragma once
// The shape of a folder tree in the project XML: titles, item counts and nesting. The
// items themselves travel separately; reading hands them out from a pending list in the
// flat order in which the writer listed them.
#include <charconv>
#include <cstdint>
#include <deque>
#include <string>

#include "model/base/VltFolder.h"
#include "xml/COXParser.h"
#include "xml/KwXmlValue.h"
#include "xml/KwXmlWrite.h"

// Subfolder elements come before the folder's own item entries.
template <class T>
void WriteFolderXml(KwXmlWrite& writer, int level, const VltFolder<T>& folder, const char16_t* element,
                    const char16_t* childElement, const char16_t* itemElement) {
  writer.PrintLine(level, u"<%s Title=\"%s\" Items=\"%d\" Childs=\"%d\">", KwString(element),
                   XmlEscapeAttr(folder.GetTitle()), folder.GetOwnItemCount(), folder.GetChildCount());
  for (int32_t i = 0; i < folder.GetChildCount(); ++i)
    WriteFolderXml(writer, level + 1, *folder.GetChild(i), childElement, childElement, itemElement);
  const auto& items = folder.GetOwnItems();
  for (size_t i = 0; i < items.size(); ++i)
    writer.PrintLine(level + 1, u"<%s Index=\"%d\">%s</%s>", KwString(itemElement), int32_t(i),
                     XmlEscape(items[i] ? items[i]->GetName() : KwString()), KwString(itemElement));
  writer.PrintLine(level, u"</%s>", KwString(element));
}

// A count larger than the pending list takes what is left; null entries are dropped.
template <class T>
void ReadFolderXml(const COXParserElement& element, VltFolder<T>& folder, std::deque<T*>& pending,
                   const char16_t* childElement) {
  for (size_t i = 0; i < element.NumAttributes(); ++i) {
    const COXAttribute* attribute = element.GetAttribute(i);
    if (KwAsciiEqualNoCase(attribute->GetName(), u"Title")) {
      folder.SetTitle(KwXmlGetAttr(attribute).c_str());  // written escaped, read back unescaped
    } else if (KwAsciiEqualNoCase(attribute->GetName(), u"Items")) {
      int32_t count = attribute->GetKind() == COXAttribute::kInteger ? attribute->GetInt() : 0;
      if (attribute->GetKind() != COXAttribute::kInteger) {
        const std::string digits = KwUtf16ToUtf8(attribute->GetText());
        std::from_chars(digits.data(), digits.data() + digits.size(), count);
      }
      for (int32_t n = 0; n < count && !pending.empty(); ++n) {
        T* item = pending.front();
        pending.pop_front();
        if (item) folder.AddItem(item);
      }
    }
  }
  for (size_t i = 0; i < element.NumObjects(); ++i) {
    const COXParserObject* object = element.GetObject(i);
    if (object->GetType() != kOxElement) continue;
    const auto* child = static_cast<const COXParserElement*>(object);
    if (!KwAsciiEqualNoCase(child->GetName(), childElement)) continue;
    const uint32_t id = folder.AddFolder(nullptr);
    if (VltFolder<T>* sub = folder.FindFolderById(id)) ReadFolderXml(*child, *sub, pending, childElement);
  }
}
