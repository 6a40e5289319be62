#pragma once
// Helpers of the free-drawing element tests: an element's binary form and back through
// the factory, its XML form, and a parsed XML element handed to a class reader.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "foundation/KwFile.h"
#include "model/ModelXmlTestUtil.h"
#include "model/eshape/EShapePick.h"
#include "model/eshape/VltEShapeElm.h"
#include "model/eshape/VltEShapeElmLine.h"

namespace eshape_test {

inline std::vector<uint8_t> Bytes(const VltEShapeElm& elm) {
  KwMemFile file;
  EXPECT_EQ(elm.Write(file), 1);
  return std::vector<uint8_t>(file.GetBuffer(), file.GetBuffer() + file.GetLength());
}

// The factory over the bytes.
inline std::unique_ptr<VltEShapeElm> FromBytes(std::vector<uint8_t> bytes) {
  KwMemFile file(bytes.data(), bytes.size(), 0, false);
  return VltEShapeReadElm(file);
}

// A class's own Read over the bytes.
inline int ReadInto(VltEShapeElm& elm, std::vector<uint8_t> bytes) {
  KwMemFile file(bytes.data(), bytes.size(), 0, false);
  return elm.Read(file);
}

template <class T>
std::unique_ptr<T> RoundTrip(const T& elm) {
  std::unique_ptr<VltEShapeElm> back = FromBytes(Bytes(elm));
  EXPECT_TRUE(back && dynamic_cast<T*>(back.get()));
  return std::unique_ptr<T>(dynamic_cast<T*>(back.release()));
}

// The element's XML form, indented with blanks, without the surrounding document.
inline std::string Xml(const VltEShapeElm& elm) {
  std::string doc = model_xml_test::WriteDoc([&](VltXmlWrite& w) { elm.WriteXml(w, 1); });
  const size_t from = doc.find("<Doc>") + 5, to = doc.find("</Doc>");
  return doc.substr(from, to - from);
}

// Parses the text and hands its first element to the reader of a fresh element; the
// reader's answer goes to `accepted`.
template <class T, class Reader>
std::unique_ptr<T> ReadXml(const std::string& text, Reader reader, int* accepted = nullptr) {
  model_xml_test::Parsed parsed("<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n<Doc>" + text + "</Doc>");
  EXPECT_TRUE(parsed.ok);
  const COXParserElement* doc = parsed.Find(u"Doc");
  const COXParserElement* first = nullptr;
  for (size_t i = 0; doc && !first && i < doc->NumObjects(); ++i)
    if (doc->GetObject(i)->GetType() == kOxElement) first = static_cast<const COXParserElement*>(doc->GetObject(i));
  auto elm = std::make_unique<T>();
  const int ok = first ? ((*elm).*reader)(first) : -1;
  if (accepted) *accepted = ok;
  return elm;
}

// A polyline through the points, its extent computed.
inline VltEShapeElmLine Line(std::initializer_list<_FPOINT> points) {
  VltEShapeElmLine line;
  for (const _FPOINT& p : points) line.points.Add(p);
  line.Recalc();
  return line;
}

// A pick at q with a square search rectangle of half-size h around it.
inline EShapePick Pick(_FPOINT q, double h, int32_t wanted) {
  EShapePick pick;
  pick.Q = q;
  pick.R = {q.x - h, q.y - h, q.x + h, q.y + h};
  pick.wanted = wanted;
  return pick;
}

inline void ExpectRect(const _FRECT& r, double minx, double miny, double maxx, double maxy, double eps = 1e-9) {
  EXPECT_NEAR(r.minx, minx, eps);
  EXPECT_NEAR(r.miny, miny, eps);
  EXPECT_NEAR(r.maxx, maxx, eps);
  EXPECT_NEAR(r.maxy, maxy, eps);
}

inline void ExpectPoint(const _FPOINT& p, double x, double y, double eps = 1e-9) {
  EXPECT_NEAR(p.x, x, eps);
  EXPECT_NEAR(p.y, y, eps);
}

}  // namespace eshape_test
