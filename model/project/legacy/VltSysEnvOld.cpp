#include <cstring>

#include "model/project/VltSysEnv.h"
#include "model/project/legacy/VltProjectV5.h"

void VltSysEnv::ReadOldBlock(std::span<const uint8_t> block) {
  if (block.size() < size_t(kOldBlockSize)) return;
  const auto i32 = [&](size_t at) {
    int32_t v;
    std::memcpy(&v, block.data() + at, 4);
    return v;
  };
  const auto f64 = [&](size_t at) {
    double v;
    std::memcpy(&v, block.data() + at, 8);
    return v;
  };
  const auto text = [&](size_t at) { return VltOldText(block.subspan(at, 32)); };
  CrossHair1 = i32(8);
  DrawAttrWnd = i32(12);
  MinTextSize = f64(16);
  MaxTextSize = f64(24);
  Separator = text(32);
  AttrInqMode = i32(64);
  MinScaleDenomi = f64(72);
  MinScaleRate = f64(80);
  ApertureMode = i32(88);
  DispAperture = i32(92);
  ApertureSize = f64(96);
  RotSymbol = i32(104);
  RotText = i32(108);
  std::memcpy(MarkSizes.data(), block.data() + 112, 128);
  LengthDecimal = i32(240);
  AreaDecimal = i32(244);
  LengthUnitText = text(248);
  AreaUnitText = text(280);
  LengthUnit = f64(312);
  AreaUnit = f64(320);
  StatusBar1 = i32(328);
  StatusBar2 = i32(332);
  StatusBar1_Decimal = i32(336);
  StatusBar2_Decimal = i32(340);
  SnapFlag = uint32_t(i32(408));
  ImageDrawMode = i32(416);
  CrossHair2 = i32(420);
  LengthRound = i32(424);
  AreaRound = i32(428);
  LupeWnd = i32(432);
  AttrTip = i32(436);
  AttrTipBk = i32(440);
  for (size_t k = 0; k < 4; ++k) Tip[k] = i32(444 + 4 * k);
  MinTextFix = block[464];
  MaxTextFix = block[465];
  MinViewScaleDenomi = f64(472);
  MaxViewScaleDenomi = f64(480);
}
