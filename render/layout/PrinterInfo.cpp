#include "render/layout/PrinterInfo.h"

#include <algorithm>
#include <cstring>

#include "foundation/KwNumFormat.h"
#include "platform/CFile.h"
#include "foundation/KwCodePage.h"
#include "xml/KwXmlParser.h"
#include "xml/KwXmlValue.h"
#include "xml/KwXmlWrite.h"

namespace {

uint16_t U16(std::span<const uint8_t> b, size_t at) { return at + 2 <= b.size() ? uint16_t(b[at] | b[at + 1] << 8) : 0; }
void PutU16(std::vector<uint8_t>& b, size_t at, uint16_t v) {
  b[at] = uint8_t(v);
  b[at + 1] = uint8_t(v >> 8);
}

// A narrow string of at most `count` bytes (ends at its terminator or the field's end) as wide
// characters into `count` UTF-16 units at `to`.
void NarrowFieldToWide(std::span<const uint8_t> from, size_t at, size_t count, std::vector<uint8_t>& to, size_t toAt) {
  std::string text;
  for (size_t i = 0; i < count && at + i < from.size() && from[at + i] != 0; ++i) text.push_back(char(from[at + i]));
  const KwString wide = KwSjisToString(text);
  for (size_t i = 0; i < wide.size() && i + 1 < count; ++i) PutU16(to, toAt + 2 * i, wide[i]);
}

// The narrow string at a byte offset, read only within the block.
std::string NarrowStringAt(std::span<const uint8_t> b, size_t at) {
  std::string s;
  for (size_t i = at; i < b.size() && b[i] != 0; ++i) s.push_back(char(b[i]));
  return s;
}

}  // namespace

// ---- device blocks ------------------------------------------------------------------------------

std::vector<uint8_t> PrinterInfo::DevModeFromStored(std::span<const uint8_t> data) {
  if (U16(data, 68) == kDevModeWideSize) {
    const size_t total = size_t(kDevModeWideSize) + U16(data, 70);
    // The size fields come from the stored bytes: a block shorter than they say is refused.
    if (data.size() < total) return {};
    return std::vector<uint8_t>(data.begin(), data.begin() + ptrdiff_t(total));
  }
  if (U16(data, 36) == kDevModeAnsiSize) return DevModeAnsiToWide(data);
  return {};
}

std::vector<uint8_t> PrinterInfo::DevModeAnsiToWide(std::span<const uint8_t> narrow) {
  if (narrow.size() < kDevModeAnsiSize) return {};
  const uint16_t extra = U16(narrow, 38);
  const uint16_t narrowSize = U16(narrow, 36);
  std::vector<uint8_t> wide(size_t(kDevModeWideSize) + extra, 0);
  NarrowFieldToWide(narrow, 0, 32, wide, 0);            // device name
  std::memcpy(&wide[64], &narrow[32], 4);               // spec and driver versions
  PutU16(wide, 68, kDevModeWideSize);
  PutU16(wide, 70, extra);
  std::memcpy(&wide[72], &narrow[40], 4);               // fields
  std::memcpy(&wide[76], &narrow[44], 26);              // the 13 16-bit fields through collate
  NarrowFieldToWide(narrow, 70, 32, wide, 102);         // form name
  std::memcpy(&wide[166], &narrow[102], 2);             // log pixels
  std::memcpy(&wide[168], &narrow[104], 12);            // bits per pel, pels width and height
  std::memcpy(&wide[180], &narrow[116], 40);            // the ten 32-bit fields
  // The driver's own bytes follow the narrow public part; only those that came are copied.
  if (extra && narrowSize <= narrow.size()) {
    const size_t have = std::min<size_t>(extra, narrow.size() - narrowSize);
    std::memcpy(&wide[kDevModeWideSize], &narrow[narrowSize], have);
  }
  return wide;
}

std::vector<uint8_t> PrinterInfo::DevNamesFromStored(std::span<const uint8_t> data, bool wide) {
  if (data.empty()) return {};
  if (wide) return std::vector<uint8_t>(data.begin(), data.end());
  return DevNamesAnsiToWide(data);
}

std::vector<uint8_t> PrinterInfo::DevNamesAnsiToWide(std::span<const uint8_t> narrow) {
  if (narrow.size() < 8) return {};
  const std::string strings[3] = {NarrowStringAt(narrow, U16(narrow, 0)), NarrowStringAt(narrow, U16(narrow, 2)),
                                  NarrowStringAt(narrow, U16(narrow, 4))};
  const int64_t used = 8 + int64_t(strings[0].size() + strings[1].size() + strings[2].size()) + 3;
  const size_t tail = size_t(std::max<int64_t>(0, int64_t(narrow.size()) - used));
  KwString wide[3];
  size_t lengths = 0;
  for (int i = 0; i < 3; ++i) {
    wide[i] = KwSjisToString(strings[i]);
    if (wide[i].size() > 1023) wide[i].resize(1023);
    lengths += wide[i].size();
  }
  std::vector<uint8_t> out(14 + 2 * (lengths + 2) + 2 * tail, 0);
  size_t at = 8;
  for (int i = 0; i < 3; ++i) {
    PutU16(out, size_t(2 * i), uint16_t(at / 2));
    for (size_t c = 0; c < wide[i].size(); ++c) PutU16(out, at + 2 * c, wide[i][c]);
    at += 2 * (wide[i].size() + 1);
  }
  return out;
}

void PrinterInfo::SetDevModeFromAnsi(std::span<const uint8_t> data) {
  DevMode.clear();
  if (!data.empty()) DevMode = DevModeAnsiToWide(data);
}

void PrinterInfo::SetDevNamesFromAnsi(std::span<const uint8_t> data) {
  DevNames.clear();
  if (!data.empty()) DevNames = DevNamesAnsiToWide(data);
}

void PrinterInfo::Copy(const PrinterInfo& other) {
  Default = other.Default;
  Type = other.Type;
  BitmapPrinterDPI = other.BitmapPrinterDPI;
  BitmapPrinterSizeX = other.BitmapPrinterSizeX;
  BitmapPrinterSizeY = other.BitmapPrinterSizeY;
  BitmapPrinter32 = other.BitmapPrinter32;
  dx = other.dx;
  dy = other.dy;
  DevMode = other.DevMode;
  DevNames = other.DevNames;
}

// ---- XML ---------------------------------------------------------------------------------------

void PrinterInfo::WriteXml(KwXmlWrite& w, int32_t d) const {
  w.PrintLine(d, u"<VltPrinterInfo>");
  if (Type == kBitmapPrinter)
    w.PrintLine(d + 1,
                u"<VltPrinter Type=\"%d\" BitmapPrinterDPI=\"%d\" BitmapPrinterSizeX=\"%d\" BitmapPrinterSizeY=\"%d\" "
                u"BitmapPrinter32=\"%d\"/>",
                Type, BitmapPrinterDPI, BitmapPrinterSizeX, BitmapPrinterSizeY, BitmapPrinter32);
  else
    w.PrintLine(d + 1, u"<VltPrinter Type=\"%d\"/>", Type);
  w.PrintLine(d + 1, u"<Prop dx=\"%s\" dy=\"%s\" Default=\"%d\"/>", KwFormatDouble(dx, 3), KwFormatDouble(dy, 3), Default);
  w.PrintLine(d + 1, u"<Form Name=\"%s\" />", XmlEscapeAttr(FormName));
  auto block = [&](const char16_t* name, const std::vector<uint8_t>& bytes) {
    if (bytes.empty()) return;
    w.PrintLine(d + 1, u"<%s Wide=\"%d\">", name, 1);
    w.WriteBinary(bytes.data(), bytes.size(), true, KwString(), 40);
    w.PrintLine(d + 1, u"</%s>", name);
  };
  block(u"DevNames", DevNames);
  block(u"DevMode", DevMode);
  w.PrintLine(d, u"</VltPrinterInfo>");
}

int PrinterInfo::ReadXml(const COXParserElement* element) {
  if (!element || element->GetName().empty()) return 0;
  const KwString& name = element->GetName();
  if (name == u"[Root]" || name == u"VltPrinterInfo") {
    element->ForEachChildElement([&](const COXParserElement* child) { ReadXml(child); });
    return 1;
  }
  if (name == u"VltPrinter") {
    element->ForEachAttribute([&](const KwString& attr, const COXAttribute* a) {
      if (attr == u"Type") Type = KwXmlGetAttrInt(a);
      else if (attr == u"BitmapPrinterDPI") BitmapPrinterDPI = KwXmlGetAttrInt(a);
      else if (attr == u"BitmapPrinterSizeX") BitmapPrinterSizeX = KwXmlGetAttrInt(a);
      else if (attr == u"BitmapPrinterSizeY") BitmapPrinterSizeY = KwXmlGetAttrInt(a);
      else if (attr == u"BitmapPrinter32") BitmapPrinter32 = KwXmlGetAttrInt(a);
    });
    return 1;
  }
  if (name == u"Prop") {
    element->ForEachAttribute([&](const KwString& attr, const COXAttribute* a) {
      if (attr == u"dx") dx = KwXmlGetAttrDouble(a);
      else if (attr == u"dy") dy = KwXmlGetAttrDouble(a);
      else if (attr == u"Default") Default = KwXmlGetAttrInt(a);
    });
    return 1;
  }
  const bool names = name == u"DevNames";
  if (names || name == u"DevMode") {
    int32_t wide = 1;
    if (const COXAttribute* a = element->FindAttribute(u"Wide")) wide = KwXmlGetAttrInt(a);
    const COXParserObject* text = element->NumObjects() ? element->GetObject(0) : nullptr;
    const std::vector<uint8_t> data = KwXmlGetTextBinary(text, 1, KwString());
    // Text that decodes to nothing keeps the block held; an unusable device mode leaves the
    // old one too rather than none.
    if (data.empty()) return 1;
    if (names) {
      std::vector<uint8_t> block = DevNamesFromStored(data, wide != 0);
      if (!block.empty()) DevNames = std::move(block);
    } else {
      std::vector<uint8_t> block = DevModeFromStored(data);
      if (!block.empty()) DevMode = std::move(block);
    }
    return 1;
  }
  return 1;
}

// ---- the stored block ------------------------------------------------------------------------------

int PrinterInfo::ReadBlock(CFile& file, int64_t length) {
  const int64_t position = int64_t(file.GetPosition());
  const int64_t available = std::max<int64_t>(0, int64_t(file.GetLength()) - position);
  const size_t count = size_t(std::clamp<int64_t>(length, 0, available));
  std::vector<uint8_t> text(count + 1, 0);
  const uint32_t got = file.Read(text.data(), uint32_t(count));
  KwXmlParser parser;
  if (parser.ParseBuffer(text.data(), got) && parser.Root()) ReadXml(parser.Root());
  return 1;
}

int PrinterInfo::WriteBlock(CFile& file) {
  KwXmlWrite w;
  w.SetFile(&file);
  w.SetEncoding(2);
  w.WriteDeclaration();
  WriteXml(w, 0);
  w.WriteGeneratedOn();
  return 1;
}
