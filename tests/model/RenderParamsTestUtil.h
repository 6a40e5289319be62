#pragma once
// A started Runtime for rendering-parameter tests and small record builders.
#include <gtest/gtest.h>

#include <memory>

#include "foundation/KwProfile.h"
#include "foundation/KwStartup.h"
#include "model/render/RenderParams.h"
#include "platform/Runtime.h"
#include "support/TestSupport.h"

namespace render_test {

class RenderParamsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    KwFoundationStartup(runtime);
    const KwString ini = KwUtf8ToUtf16((dir / "App.ini").string());
    KwSetProfilePath(ini.c_str());
    SetFastPenLookup(0);
  }
  void TearDown() override { SetFastPenLookup(0); }

  Runtime runtime;
  trh_test::TempDir dir;
};

inline ArcPen Pen(int32_t r0, int32_t r1, COLORREF color = 0, float width = 0.1f) {
  ArcPen p;
  p.Range0 = r0;
  p.Range1 = r1;
  p.Color = color;
  p.Width = width;
  return p;
}

inline PolBrush Brush(int32_t r0, int32_t r1, COLORREF color = 0) {
  PolBrush b;
  b.Range0 = r0;
  b.Range1 = r1;
  b.Color = color;
  return b;
}

inline PntPat Point(int32_t r0, int32_t r1) {
  PntPat p;
  p.Range0 = r0;
  p.Range1 = r1;
  return p;
}

}  // namespace render_test
