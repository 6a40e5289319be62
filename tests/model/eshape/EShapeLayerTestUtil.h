#pragma once
// Helpers of the free-drawing layer tests: a started model with an empty project (whose
// own layer is the one under test unless a test makes another), elements made in one
// call, and the layer's body as text and back.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "foundation/KwFile.h"
#include "model/ProjectTestFixture.h"
#include "model/eshape/EShapeTestUtil.h"
#include "model/eshape/VltEShape.h"
#include "model/eshape/VltEShapeGroup.h"
#include "model/eshape/VltEShapePoint.h"

namespace eshape_test {

inline std::unique_ptr<VltEShapePoint> PointAt(double x, double y, uint64_t uid = 0) {
  auto point = std::make_unique<VltEShapePoint>(true);
  point->pos = {x, y, 0};
  if (uid) point->uID = uid;
  return point;
}

inline std::unique_ptr<VltEShapeElmLine> LineThrough(std::initializer_list<_FPOINT> points) {
  auto line = std::make_unique<VltEShapeElmLine>(Line(points));
  line->SetUid(0);
  line->SetTime(0);
  return line;
}

// A group of the layer with those member ids (type 1001).
inline std::unique_ptr<VltEShapeGroup> GroupOf(const VltEShape& layer, std::initializer_list<int32_t> members) {
  auto group = std::make_unique<VltEShapeGroup>(int32_t(layer.GetId()), true);
  group->Type = kEShapeGroup;
  for (int32_t m : members) group->members.Add(m);
  return group;
}

// The body as the layer writes it (UTF-8), and whether the write reported success.
inline std::string BodyText(VltEShape& layer, KwProgress* progress = nullptr, bool* ok = nullptr) {
  KwMemFile file;
  const bool written = layer.WriteBody(file, nullptr, progress);
  if (ok) *ok = written;
  return std::string(reinterpret_cast<const char*>(file.GetBuffer()), file.GetLength());
}

// A new layer read from the text; null when the read fails.
inline std::unique_ptr<VltEShape> ReadBodyText(const std::string& text) {
  auto layer = std::make_unique<VltEShape>();
  std::string copy = text;
  KwMemFile file(reinterpret_cast<uint8_t*>(copy.data()), copy.size(), 0, false);
  return layer->ReadBody(file, nullptr, nullptr) ? std::move(layer) : nullptr;
}

// The text without its last line, the time of writing.
inline std::string WithoutGeneratedOn(const std::string& text) {
  const size_t at = text.rfind("<!-- Generated on ");
  return at == std::string::npos ? text : text.substr(0, at);
}

class EShapeLayerTest : public model_test::ProjectTest {
 protected:
  VltEShape& Drawing() { return *project->GetEShape(); }
};

}  // namespace eshape_test
