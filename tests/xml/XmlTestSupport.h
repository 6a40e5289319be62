#pragma once
// Helpers shared by the XML tests: UTF-16 log text, and a comparison of our element tree
// with the tree libxml2 builds from the same bytes.
#include <libxml/parser.h>
#include <libxml/tree.h>

#include <string>

#include "platform/CFile.h"
#include "platform/KwString.h"
#include "xml/COXParser.h"
#include "xml/KwXmlValue.h"

namespace xml_test {

// The UTF-16LE text held in a memory file.
inline KwString MemFileText(const CMemFile& file) {
  KwString s;
  const uint8_t* p = file.GetBuffer();
  for (size_t i = 0; i + 1 < file.GetLength(); i += 2) s.push_back(static_cast<char16_t>(p[i] | p[i + 1] << 8));
  return s;
}

inline std::string U8(KwStringView s) { return KwUtf16ToUtf8(s); }

inline bool IsBlank(const std::string& s) { return s.find_first_not_of(" \t\r\n") == std::string::npos; }

// A readable dump of a tree: names, decoded attributes and non-blank text, in order.
inline void DumpOurs(const COXParserElement* e, std::string& out) {
  out += "<" + U8(e->GetName());
  for (size_t i = 0; i < e->NumAttributes(); ++i)
    out += " " + U8(e->GetAttribute(i)->GetName()) + "=[" + U8(KwXmlGetAttr(e->GetAttribute(i))) + "]";
  out += ">";
  for (size_t i = 0; i < e->NumObjects(); ++i) {
    const COXParserObject* o = e->GetObject(i);
    if (o->GetType() == kOxElement) DumpOurs(static_cast<const COXParserElement*>(o), out);
    else if (o->GetType() == kOxText || o->GetType() == kOxCData) out += "{" + U8(o->GetText()) + "}";
  }
  out += "</>";
}

inline void DumpLibxml(xmlNode* e, std::string& out) {
  out += "<" + std::string(reinterpret_cast<const char*>(e->name));
  if (e->ns && e->ns->prefix) out.insert(out.size() - xmlStrlen(e->name), std::string(reinterpret_cast<const char*>(e->ns->prefix)) + ":");
  for (xmlNs* ns = e->nsDef; ns; ns = ns->next)
    out += std::string(" xmlns") + (ns->prefix ? ":" + std::string(reinterpret_cast<const char*>(ns->prefix)) : "") +
           "=[" + reinterpret_cast<const char*>(ns->href) + "]";
  for (xmlAttr* a = e->properties; a; a = a->next) {
    xmlChar* v = xmlNodeListGetString(e->doc, a->children, 1);
    std::string name = reinterpret_cast<const char*>(a->name);
    if (a->ns && a->ns->prefix) name = std::string(reinterpret_cast<const char*>(a->ns->prefix)) + ":" + name;
    out += " " + name + "=[" + (v ? reinterpret_cast<const char*>(v) : "") + "]";
    xmlFree(v);
  }
  out += ">";
  for (xmlNode* c = e->children; c; c = c->next) {
    if (c->type == XML_ELEMENT_NODE) DumpLibxml(c, out);
    else if (c->type == XML_TEXT_NODE || c->type == XML_CDATA_SECTION_NODE) {
      std::string t = reinterpret_cast<const char*>(c->content);
      if (!IsBlank(t)) out += "{" + t + "}";
    }
  }
  out += "</>";
}

// The libxml2 dump of a document, or "" when libxml2 rejects it. Entities are expanded,
// the network is off.
inline std::string LibxmlDump(const std::string& bytes) {
  xmlDoc* doc = xmlReadMemory(bytes.data(), static_cast<int>(bytes.size()), "test.xml", nullptr,
                              XML_PARSE_NONET | XML_PARSE_NOENT | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
  if (!doc) return {};
  std::string out;
  DumpLibxml(xmlDocGetRootElement(doc), out);
  xmlFreeDoc(doc);
  return out;
}

// Our dump of the document element under the root container.
inline std::string OurDump(const COXParserElement* root) {
  for (size_t i = 0; i < root->NumObjects(); ++i)
    if (root->GetObject(i)->GetType() == kOxElement) {
      std::string out;
      DumpOurs(static_cast<const COXParserElement*>(root->GetObject(i)), out);
      return out;
    }
  return {};
}

}  // namespace xml_test
