#include "platform/KwDevMode.h"

#include <algorithm>

#include "platform/KwBinary.h"

namespace {

KwString FixedText(const std::array<char16_t, 32>& field) {
  const auto end = std::find(field.begin(), field.end(), u'\0');
  return KwString(field.begin(), end);
}

void SetFixedText(std::array<char16_t, 32>& field, KwStringView text) {
  field.fill(0);
  const size_t n = std::min(text.size(), field.size() - 1);
  std::copy_n(text.begin(), n, field.begin());
}

// The byte offset at which each field ends, and the dmFields bit that names it (0: none).
struct FieldEnd {
  size_t end;
  uint32_t bit;
};
constexpr FieldEnd kFieldBits[] = {
    {78, DM_ORIENTATION}, {80, DM_PAPERSIZE}, {82, DM_PAPERLENGTH}, {84, DM_PAPERWIDTH}, {86, 0x10},
    {88, DM_COPIES},      {90, 0x200},        {92, DM_PRINTQUALITY}, {94, 0x800},         {96, 0x1000},
    {98, DM_YRESOLUTION}, {100, 0x4000},      {102, 0x8000},         {166, DM_FORMNAME},
};

}  // namespace

KwString DEVMODEW::DeviceName() const { return FixedText(dmDeviceName); }
void DEVMODEW::SetDeviceName(KwStringView name) { SetFixedText(dmDeviceName, name); }
KwString DEVMODEW::FormName() const { return FixedText(dmFormName); }
void DEVMODEW::SetFormName(KwStringView name) { SetFixedText(dmFormName, name); }

bool DEVMODEW::Read(std::span<const uint8_t> block) {
  *this = DEVMODEW();
  if (block.size() < kFieldsEnd) return false;
  KwBinaryReader header(block.first(kFieldsEnd));
  for (char16_t& c : dmDeviceName) c = header.U16();
  dmDeviceName.back() = 0;
  dmSpecVersion = header.U16();
  dmDriverVersion = header.U16();
  dmSize = header.U16();
  dmDriverExtra = header.U16();
  dmFields = header.U32();
  // The settings the record itself holds: no further than its own size or the block.
  const size_t available = std::min<size_t>({block.size(), dmSize, kSize});
  std::vector<uint8_t> publicPart(kSize, 0);
  std::copy_n(block.begin(), available, publicPart.begin());
  for (const FieldEnd& f : kFieldBits)
    if (f.end > available) dmFields &= ~f.bit;
  KwBinaryReader r(publicPart);
  r.Skip(kFieldsEnd);
  dmOrientation = r.I16(), dmPaperSize = r.I16(), dmPaperLength = r.I16(), dmPaperWidth = r.I16();
  dmScale = r.I16(), dmCopies = r.I16(), dmDefaultSource = r.I16(), dmPrintQuality = r.I16();
  dmColor = r.I16(), dmDuplex = r.I16(), dmYResolution = r.I16(), dmTTOption = r.I16(), dmCollate = r.I16();
  for (char16_t& c : dmFormName) c = r.U16();
  dmFormName.back() = 0;
  dmLogPixels = r.U16();
  for (uint32_t* v : {&dmBitsPerPel, &dmPelsWidth, &dmPelsHeight, &dmDisplayFlags, &dmDisplayFrequency, &dmICMMethod,
                      &dmICMIntent, &dmMediaType, &dmDitherType, &dmReserved1, &dmReserved2, &dmPanningWidth,
                      &dmPanningHeight})
    *v = r.U32();
  return true;
}

std::vector<uint8_t> DEVMODEW::Write(std::span<const uint8_t> driverExtra) const {
  KwBinaryWriter w;
  for (char16_t c : dmDeviceName) w.WriteU16(c);
  w.WriteU16(dmSpecVersion);
  w.WriteU16(dmDriverVersion);
  w.WriteU16(static_cast<uint16_t>(kSize));
  w.WriteU16(static_cast<uint16_t>(driverExtra.size()));
  w.WriteU32(dmFields);
  for (int16_t v : {dmOrientation, dmPaperSize, dmPaperLength, dmPaperWidth, dmScale, dmCopies, dmDefaultSource,
                    dmPrintQuality, dmColor, dmDuplex, dmYResolution, dmTTOption, dmCollate})
    w.WriteI16(v);
  for (char16_t c : dmFormName) w.WriteU16(c);
  w.WriteU16(dmLogPixels);
  for (uint32_t v : {dmBitsPerPel, dmPelsWidth, dmPelsHeight, dmDisplayFlags, dmDisplayFrequency, dmICMMethod,
                     dmICMIntent, dmMediaType, dmDitherType, dmReserved1, dmReserved2, dmPanningWidth,
                     dmPanningHeight})
    w.WriteU32(v);
  w.WriteBytes(driverExtra.data(), driverExtra.size());
  return w.TakeBuffer();
}

std::vector<uint8_t> KwBuildDevNames(const KwDevNames& names) {
  const size_t driverAt = 4;
  const size_t deviceAt = driverAt + names.driver.size() + 1;
  const size_t outputAt = deviceAt + names.device.size() + 1;
  const size_t units = outputAt + names.output.size() + 1;
  if (outputAt > 0xFFFF) return {};
  KwBinaryWriter w;
  w.WriteU16(static_cast<uint16_t>(driverAt));
  w.WriteU16(static_cast<uint16_t>(deviceAt));
  w.WriteU16(static_cast<uint16_t>(outputAt));
  w.WriteU16(names.defaultFlag);
  for (const KwString* name : {&names.driver, &names.device, &names.output}) {
    for (char16_t c : *name) w.WriteU16(c);
    w.WriteU16(0);
  }
  std::vector<uint8_t> out = w.TakeBuffer();
  out.resize(units * 2);
  return out;
}

std::optional<KwString> KwDevNamesEntry(std::span<const uint8_t> block, int which) {
  if (block.size() < 8 || which < 0 || which > 2) return std::nullopt;
  const size_t offset = static_cast<size_t>(block[which * 2] | (block[which * 2 + 1] << 8)) * 2;
  KwString name;
  for (size_t at = offset; at + 1 < block.size(); at += 2) {
    const char16_t c = static_cast<char16_t>(block[at] | (block[at + 1] << 8));
    if (c == 0) return name;
    name.push_back(c);
  }
  return std::nullopt;  // outside the block, or no end before the block's end
}
