#include "model/base/Vlt3DPrm.h"

#include "model/base/VltSection.h"
#include "platform/gfx/GfxTypes.h"
#include "xml/KwXmlWrite.h"

namespace {

void WriteGroup(KwBinaryWriter& w, const Vlt3DPrm::Group48& g) {
  w.WriteI32(g.A);
  w.WriteI32(g.B);
  w.WriteF64(g.C);
  for (int32_t v : {g.D, g.E, g.F, g.G, g.H, g.I, g.J}) w.WriteI32(v);
  w.WriteZeros(4);
}

Vlt3DPrm::Group48 ReadGroup(KwBinaryReader& r) {
  Vlt3DPrm::Group48 g;
  g.A = r.I32();
  g.B = r.I32();
  g.C = r.F64();
  for (int32_t* v : {&g.D, &g.E, &g.F, &g.G, &g.H, &g.I, &g.J}) *v = r.I32();
  r.Skip(4);
  return g;
}

void WriteGroup(KwBinaryWriter& w, const Vlt3DPrm::Group44& g) {
  w.WriteI32(g.A);
  w.WriteI32(g.B);
  w.WriteF32(g.C);
  w.WriteF32(g.D);
  for (int32_t v : {g.E, g.F, g.G, g.H, g.I, g.J, g.K}) w.WriteI32(v);
}

Vlt3DPrm::Group44 ReadGroup44(KwBinaryReader& r) {
  Vlt3DPrm::Group44 g;
  g.A = r.I32();
  g.B = r.I32();
  g.C = r.F32();
  g.D = r.F32();
  for (int32_t* v : {&g.E, &g.F, &g.G, &g.H, &g.I, &g.J, &g.K}) *v = r.I32();
  return g;
}

}  // namespace

Vlt3DPrm::Vlt3DPrm() {
  Group1.B = 0;
  Group2 = Group48{1, 0, 1.0, 0x800000, 1, 75, 0xC8C8C8, 1, 75, 1};
  Font1 = gfx::Stock::DefaultGuiFont().Log();
  Font2 = Font1;
  // The first three flags as a new set starts; the others are off until a file sets them.
  Flags[0] = 1;
  Flags[1] = 1;
}

std::array<uint8_t, Vlt3DPrm::kRecordSize> Vlt3DPrm::BuildRecord() const {
  KwBinaryWriter w;
  w.WriteI32(kRecordVersion);
  w.WriteI32(SettingA);
  WriteGroup(w, Group1);
  WriteGroup(w, Group2);
  w.WriteI32(SettingB);
  Font1.Write(w);
  w.WriteI32(SettingC);
  w.WriteI32(SettingD);
  w.WriteI32(SettingE);
  Font2.Write(w);
  for (int32_t v : SettingsFToI) w.WriteI32(v);
  for (int32_t flag : Flags) w.WriteU8(static_cast<uint8_t>(flag));
  w.WriteZeros(3);
  WriteGroup(w, Group3);
  std::array<uint8_t, kRecordSize> record{};
  std::copy_n(w.Buffer().begin(), std::min(record.size(), w.Buffer().size()), record.begin());
  return record;
}

bool Vlt3DPrm::WriteBody(CFile& file, int32_t*, KwProgress*) {
  const auto record = BuildRecord();
  file.Write(record.data(), kRecordSize);
  return true;
}

bool Vlt3DPrm::ReadBody(CFile& file, int32_t*, KwProgress*) {
  auto record = BuildRecord();
  file.Read(record.data(), kRecordSize);  // a short read leaves the rest as held
  KwBinaryReader r(record);
  const int32_t version = r.I32();
  if (version > kRecordVersion) return true;
  SettingA = r.I32();
  Group1 = ReadGroup(r);
  Group2 = ReadGroup(r);
  SettingB = r.I32();
  Font1.Read(r);
  SettingC = r.I32();
  SettingD = r.I32();
  SettingE = r.I32();
  Font2.Read(r);
  for (int32_t& v : SettingsFToI) v = r.I32();
  for (int32_t& flag : Flags) flag = r.U8();
  r.Skip(3);
  if (version == kRecordVersion) Group3 = ReadGroup44(r);
  return true;
}

bool Vlt3DPrm::WriteXmlElement(KwXmlWrite& writer, int32_t depth, KwProgress*) {
  writer.PrintLine(depth, u"<Vlt3DPrm>");
  writer.PrintLine(depth, u"</Vlt3DPrm>");
  return true;
}
