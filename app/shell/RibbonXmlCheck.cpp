#include "app/shell/RibbonXmlCheck.h"

#include <libxml/parser.h>
#include <libxml/tree.h>

#include <cstring>
#include <memory>
#include <string>

namespace {

constexpr int kMaxObjects = 20000;

std::string Attr(const xmlNode* node, const char* name) {
  xmlChar* value = xmlGetProp(node, reinterpret_cast<const xmlChar*>(name));
  if (!value) return {};
  std::string text(reinterpret_cast<const char*>(value));
  xmlFree(value);
  return text;
}

bool Named(const xmlNode* node, const char* name) {
  return node->type == XML_ELEMENT_NODE && std::strcmp(reinterpret_cast<const char*>(node->name), name) == 0;
}

bool IsCommandId(const std::string& text) {
  if (text.empty() || text.size() > 5) return false;
  for (char c : text)
    if (c < '0' || c > '9') return false;
  const long id = std::stol(text);
  return id >= 1 && id <= 65535;
}

// The classes an object may have under a parent of class `parent`.
bool ChildAllowed(const std::string& parent, const std::string& child) {
  if (parent == "wxRibbonBar") return child == "page" || child == "wxRibbonPage";
  if (parent == "page" || parent == "wxRibbonPage") return child == "panel" || child == "wxRibbonPanel";
  if (parent == "panel" || parent == "wxRibbonPanel") return child == "wxRibbonButtonBar" || child == "wxRibbonGallery";
  if (parent == "wxRibbonButtonBar") return child == "button";
  if (parent == "wxRibbonGallery") return child == "item";
  return false;
}

struct Walker {
  KwString& error;
  int objects = 0;

  bool Fail(const std::string& text) {
    error = KwUtf8ToUtf16(text);
    return false;
  }

  bool Object(const xmlNode* node, const std::string& parentClass) {
    if (++objects > kMaxObjects) return Fail("too many objects");
    const std::string cls = Attr(node, "class");
    if (!ChildAllowed(parentClass, cls)) return Fail("object of class \"" + cls + "\" not allowed in \"" + parentClass + "\"");
    if (xmlHasProp(node, reinterpret_cast<const xmlChar*>("subclass"))) return Fail("subclass not allowed");
    if (cls == "button" && !IsCommandId(Attr(node, "name"))) return Fail("a button needs a numeric command id");
    for (const xmlNode* c = node->children; c; c = c->next) {
      if (c->type != XML_ELEMENT_NODE) continue;
      if (Named(c, "object")) {
        if (!Object(c, cls)) return false;
      } else if (Named(c, "object_ref")) {
        return Fail("object_ref not allowed");
      }
    }
    return true;
  }
};

}  // namespace

bool CheckRibbonXml(const uint8_t* bytes, size_t length, KwString& error) {
  error.clear();
  if (!bytes || length == 0) {
    error = u"empty document";
    return false;
  }
  if (length > kRibbonXmlMaxBytes) {
    error = u"document too large";
    return false;
  }
  // No network, no entity substitution, no DTD loading; errors stay out of the console.
  const int options = XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING;
  std::unique_ptr<xmlDoc, void (*)(xmlDocPtr)> doc(
      xmlReadMemory(reinterpret_cast<const char*>(bytes), static_cast<int>(length), "ribbon.xml", nullptr, options),
      xmlFreeDoc);
  if (!doc) {
    error = u"not well-formed XML";
    return false;
  }
  if (doc->intSubset || doc->extSubset) {
    error = u"document type declarations are not allowed";
    return false;
  }
  const xmlNode* root = xmlDocGetRootElement(doc.get());
  if (!root || !Named(root, "resource")) {
    error = u"the root element must be \"resource\"";
    return false;
  }
  Walker walker{error};
  int bars = 0;
  for (const xmlNode* c = root->children; c; c = c->next) {
    if (c->type != XML_ELEMENT_NODE) continue;
    if (!Named(c, "object") || Attr(c, "class") != "wxRibbonBar") {
      error = u"the resource may hold only one wxRibbonBar";
      return false;
    }
    if (++bars > 1) {
      error = u"more than one wxRibbonBar";
      return false;
    }
    if (xmlHasProp(c, reinterpret_cast<const xmlChar*>("subclass"))) {
      error = u"subclass not allowed";
      return false;
    }
    for (const xmlNode* p = c->children; p; p = p->next) {
      if (Named(p, "object_ref")) {
        error = u"object_ref not allowed";
        return false;
      }
      if (Named(p, "object") && !walker.Object(p, "wxRibbonBar")) return false;
    }
  }
  if (bars == 0) {
    error = u"no wxRibbonBar";
    return false;
  }
  return true;
}
