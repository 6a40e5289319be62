#pragma once
// The four built-in display modes (resource type "VLTDISPMODE"), built from their values:
// a title and a mode block, no layer entries and no draw order; block version 6 and byte
// 42 set to 4 in all of them. Three are bodies of the current form, "DXF_DISPMODE" one of
// the form with the 16-byte-directory info block. Shared by the generator and the test
// that checks the stored resources against it.
#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "foundation/KwFile.h"
#include "model/base/VltInfoBlock.h"
#include "model/render/VltDispMode.h"
#include "platform/KwBinary.h"

struct DispModeTemplate {
  const char* resourceName;
  std::vector<uint8_t> body;
};

namespace dispmode_templates {

inline void Set(uint8_t* bytes, std::initializer_list<int> at) {
  for (int i : at) bytes[i] = 1;
}

inline DispModeBlock TemplateBlock() {
  DispModeBlock b;
  b.SetInt(DispModeBlockAt::Size, int32_t(DispModeBlock::kSize));
  b.SetInt(DispModeBlockAt::Version, 6);
  b[42] = 4;
  return b;
}

// The body of the older form: its info block (no sections), the 272-byte header, title
// and block.
inline std::vector<uint8_t> OlderFormBody(const KwString& title, const DispModeBlock& block) {
  KwBinaryWriter info;
  const uint32_t infoSize = VltInfoBlock::kHeadSize + VltInfoBlock::kEntryCount * _FILEPTR_S::kSize;
  info.WriteU32(VltInfoBlock::kHeadSize);
  info.WriteU32(VltInfoBlock::kKindDispMode);
  info.WriteU32(VltInfoBlock::kFormatOlder);
  info.WriteU32(VltInfoBlock::kEntryCount);
  info.WriteU32(infoSize);
  info.WriteZeros(infoSize - 20);
  const std::vector<uint8_t>& infoBytes = info.Buffer();
  KwBinaryWriter w;
  w.WriteBytes(infoBytes.data(), infoBytes.size());
  w.WriteU64(VltInfoBlock::Checksum(infoBytes.data(), infoBytes.size()));
  const int64_t header = int64_t(w.Buffer().size());
  const int64_t titleAt = header + 272;
  const auto units = int32_t(title.size());
  const int64_t blockAt = titleAt + 4 + 2 * units;
  w.WriteI32(272);
  w.WriteZeros(12);
  _FILEPTR_S{4 + 2 * units, units, titleAt}.Write(w);
  _FILEPTR_S{int32_t(DispModeBlock::kSize), int32_t(DispModeBlock::kSize), blockAt}.Write(w);
  w.WriteZeros(14 * _FILEPTR_S::kSize);
  w.WriteI32(units);
  for (char16_t c : title) w.WriteU16(c);
  w.WriteBytes(block.Bytes.data(), block.Bytes.size());
  return w.TakeBuffer();
}

inline std::vector<uint8_t> CurrentFormBody(const KwString& title, const DispModeBlock& block) {
  VltDispMode mode;
  mode.SetName(title.c_str());
  mode.Block() = block;
  KwMemFile body;
  if (!mode.WriteBinary(body, VltDispMode::kWriteAll)) return {};
  return std::vector<uint8_t>(body.GetBuffer(), body.GetBuffer() + body.GetLength());
}

}  // namespace dispmode_templates

inline std::vector<DispModeTemplate> BuildDispModeTemplates() {
  using namespace dispmode_templates;
  namespace A = DispModeBlockAt;
  namespace F = DispFlagAt;
  const std::initializer_list<int> common = {F::ArcLine, F::Pnt, F::PntAttrib, F::PolFill, F::Frame};

  DispModeBlock dm = TemplateBlock();
  Set(dm.Bytes.data(), {A::WaLine, A::GridCoord, A::GridAuto, A::QuickShape});
  Set(dm.FlagSet(A::Foreground), common);
  Set(dm.FlagSet(A::Foreground), {F::NodeOption});
  DispModeBlock dm2 = dm;
  Set(dm.FlagSet(A::Background), common);

  DispModeBlock sxf = TemplateBlock();
  Set(sxf.Bytes.data(), {A::Wai, A::WaLine, A::BkPicture, A::GridCoord, A::GridAuto});
  Set(sxf.FlagSet(A::Foreground), common);
  Set(sxf.FlagSet(A::Foreground), {F::NodeOption, F::Image});
  Set(sxf.FlagSet(A::Background), common);
  Set(sxf.FlagSet(A::Background), {F::Image});

  DispModeBlock dxf = TemplateBlock();
  Set(dxf.Bytes.data(), {A::GridAuto, A::QuickShape});
  dxf.SetPoint(A::GridSpaceUsed, _FPOINT{5.0, 5.0, 0.0});
  Set(dxf.FlagSet(A::Foreground), common);
  Set(dxf.FlagSet(A::Background), common);

  return {{"DM_DISPMODE", CurrentFormBody(u"DM", dm)},
          {"DM_DISPMODE2", CurrentFormBody(u"DMサンプル", dm2)},
          {"SXF_DISPMODE", CurrentFormBody(u"標準", sxf)},
          {"DXF_DISPMODE", OlderFormBody(u"DXF", dxf)}};
}
