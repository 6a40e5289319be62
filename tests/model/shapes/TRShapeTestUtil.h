#pragma once
// Helpers of the drawing-shape tests: a started model, element makers and byte buffers.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "model/ProjectTestFixture.h"
#include "model/shapes/TRShape.h"
#include "model/shapes/TRShapeUndo.h"

namespace shapes_test {

using Elm = TRShape::TRElm;

inline std::unique_ptr<TRShape::TRLine> Line(std::vector<_FPOINT> points, const char16_t* name = u"") {
  auto line = std::make_unique<TRShape::TRLine>();
  line->points = std::move(points);
  line->name = name;
  return line;
}

inline std::unique_ptr<TRShape::TRPoint> Point(double x, double y, const char16_t* name = u"") {
  auto point = std::make_unique<TRShape::TRPoint>();
  point->position = {x, y};
  point->name = name;
  return point;
}

inline std::vector<uint8_t> Buffer(const Elm& elm) {
  std::vector<uint8_t> buffer;
  elm.SaveToBuffer(buffer);
  return buffer;
}

// Every element's byte buffer, in order.
inline std::vector<std::vector<uint8_t>> Snapshot(const TRShape& set) {
  std::vector<std::vector<uint8_t>> all;
  for (int32_t i = 1; i <= set.GetElementCount(); ++i) all.push_back(Buffer(*set.GetElement(i)));
  return all;
}

inline std::string Text(const TRShape& set) { return set.GeoJsonText(); }

// A set read from the text (null when it is not JSON).
inline std::unique_ptr<TRShape> Read(const std::string& text) {
  auto set = std::make_unique<TRShape>();
  return set->ReadJsonText(text, nullptr) ? std::move(set) : nullptr;
}

class ShapesTest : public model_test::ProjectTest {};

}  // namespace shapes_test
