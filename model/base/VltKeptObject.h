#pragma once
// Sub-objects that a later subsystem owns (a bookmark's display mode and print settings,
// the display modes and print settings inside a project's XML) are made through one
// hand-off registry: the subsystem that is linked in registers a factory under the
// object's class name at start-up. When none is registered the data is not lost: a
// VltKeptObject takes the place of the sub-object, holds the element or the binary body
// exactly as read and writes it back unchanged, so a file passes through this build with
// every part it cannot interpret intact.
#include <cstdint>
#include <memory>
#include <vector>

#include "model/base/VltBase.h"
#include "platform/KwString.h"

using VltHandoffFactory = std::unique_ptr<VltBase> (*)();

// Registers (or, with null, removes) the factory of the objects of one class name
// ("VltDispMode", "VltPrintInfo"); names are compared without regard to case.
void VltRegisterHandoff(KwStringView className, VltHandoffFactory factory);
// A new object of the class through its factory, or a VltKeptObject named after the class.
std::unique_ptr<VltBase> VltCreateHandoff(KwStringView className);

class VltKeptObject : public VltBase {
 public:
  explicit VltKeptObject(KwStringView className) : m_className(className) {}

  const KwString& GetClassName() const { return m_className; }

  // Binary body: ReadBody takes exactly the announced number of bytes (the size of the
  // section that holds the body), WriteBody writes them back.
  void ExpectBodySize(int64_t size) { m_expected = size; }
  const std::vector<uint8_t>& GetBody() const { return m_body; }
  bool ReadBody(CFile& file, int32_t* error, KwProgress* progress) override;
  bool WriteBody(CFile& file, int32_t* error, KwProgress* progress) override;

  // XML: the element this object was pushed for is kept whole (its children stay in the
  // parsed tree and are copied when the element ends) and written back as it came.
  int32_t ReadXmlElement(const COXParserElement* element, VltBaseParser* parser) override;
  void XmlEndObject(VltBaseParser* parser) override;
  bool WriteXmlElement(KwXmlWrite& writer, int32_t depth, KwProgress* progress) override;
  // Copies an element (attributes as written, text, CDATA, comments, children).
  void KeepElement(const COXParserElement* element);
  bool HasElement() const { return !m_lines.empty(); }

 private:
  struct Line {
    int32_t depth;
    KwString text;
  };
  void AddElement(const COXParserElement* element, int32_t depth);

  KwString m_className;
  int64_t m_expected = 0;
  std::vector<uint8_t> m_body;
  std::vector<Line> m_lines;
};
