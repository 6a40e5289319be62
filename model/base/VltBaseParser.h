#pragma once
// Reads model objects from their XML documents. The streaming parser's three hooks are
// turned into the four XML operations of VltBase on a stack of target objects: an object
// hands a child element to a sub-object by pushing it in XmlBeginChild, the sub-object
// receives everything inside that element and is popped when it ends. The parser also
// resolves the file references a document holds and reads the style elements (line and
// fill styles, point and vector symbols, layer displays, label fonts, scale ranges).
//
// Order of the calls for an element E at depth d (the "[Root]" pseudo-element is depth 0):
//   begin of E (only when E has content): XmlBeginChild(E) on the current target;
//   each completed child C: ReadXmlElement(C) on the current target (nonzero drops C);
//   end of E (only when E has content): when the target on top was pushed at a depth
//   >= d it gets XmlEndObject and is popped (at most one per end); then the target
//   below (or the same one) gets XmlEndChild(E).
#include <cstdint>
#include <vector>

#include "graphics/KwDib.h"
#include "graphics/style/StyleRecords.h"
#include "model/base/LayerDisp.h"
#include "platform/KwString.h"
#include "xml/KwXmlParser.h"

class VltBase;

// The name without its namespace prefix: the text after the last ":" (the whole name
// without one); null when the node has no name. Points into the node's own name.
const char16_t* XmlLocalName(const COXParserElement* element);
const char16_t* XmlLocalName(const COXAttribute* attribute);

// Names and enumerated values of the model's XML compare without regard to case.
bool XmlNameIs(KwStringView name, KwStringView wanted);

class VltBaseParser : public KwXmlParserEx {
 public:
  // discardUnclaimed: what a completed element with no target answers to the parser
  // (nonzero: it is dropped). VltBase reads with 1.
  explicit VltBaseParser(int32_t discardUnclaimed);
  ~VltBaseParser() override;

  void SetBasePath(const KwString& path) { m_basePath = path; }
  const KwString& GetBasePath() const { return m_basePath; }

  void PushTarget(VltBase* object);
  void PopTarget();
  VltBase* CurrentTarget() const { return m_targets.empty() ? nullptr : m_targets.back(); }
  int32_t CurrentDepth() const { return m_depth; }
  // The element of the hook being served (for XmlEndObject, the element that ends).
  const COXParserElement* CurrentElement() const { return m_element; }

  // The absolute path of a file reference of the document, against the document's folder
  // (and the search folders when that file does not exist).
  KwString ResolvePath(const KwString& reference) const;
  // The picture named by the element's text; empty when it cannot be read.
  PackedDib ReadImageRef(const COXParserElement* element) const;

  int OnBeginElement(COXParserElement* element, int depth) override;
  int OnElement(COXParserElement* child, int depth) override;
  void OnEndElement(COXParserElement* element, int depth) override;

  // ---- style elements (each takes the element whose name the caller matched) ----
  // 1 when "Ctrl", "MinDenomi" and "MaxDenomi" were all present.
  static int ReadScaleDispControl(const COXParserElement* element, ScaleDispControl& control);
  int ReadArcPen(const COXParserElement* element, ArcPen& pen) const;
  int ReadPolBrush(const COXParserElement* element, PolBrush& brush) const;
  int ReadPntPat(const COXParserElement* element, PntPat& pat) const;
  // A new vector symbol; null with size 0 when the element is no "VSymbol".
  StyleBlob ReadVSymbol(const COXParserElement* element, int32_t& size) const;
  // Fills display (type x 2 + BK) of an array of at least kLayerDispXmlCount; 0 when the
  // element is no usable "LayerDisp".
  static int ReadLayerDisp(const COXParserElement* element, LayerDisp* displays);
  // The colour keeps the caller's value when the element has none.
  static int ReadFontEx(const COXParserElement* element, LOGFONTW& font, COLORREF& color, FontExtension& extension);

 private:
  int32_t m_discardUnclaimed;
  KwString m_basePath;
  std::vector<VltBase*> m_targets;  // not owned
  std::vector<int32_t> m_depths;
  int32_t m_depth = 0;
  const COXParserElement* m_element = nullptr;
};
