#pragma once
// Which printer a print setting uses and how it is configured: the printer kind, the device
// description exactly as the print dialog gave it (a wide device-mode block and a device-names
// block, kept as opaque bytes that round-trip unchanged), the bitmap printer's settings and a
// few values of its own. Stored as an XML document, also inside binary print blocks.
#include <cstdint>
#include <span>
#include <vector>

#include "foundation/VltBlockData.h"
#include "platform/KwString.h"

class COXParserElement;
class KwXmlWrite;

class PrinterInfo : public VltBlockData {
 public:
  // Printer kinds.
  enum : int32_t { kNoPrinter = 0, kDevicePrinter = 1, kBitmapPrinter = 2 };
  // Sizes of the device-mode layouts: the wide and the narrow public parts.
  static constexpr uint16_t kDevModeWideSize = 220;
  static constexpr uint16_t kDevModeAnsiSize = 156;

  // Reads the XML text of `length` bytes at the file's position; 1 also when the text does not
  // parse (nothing changes then).
  int ReadBlock(CFile& file, int64_t length) override;
  int WriteBlock(CFile& file) override;
  // The XML element; 1 for a named element.
  int ReadXml(const COXParserElement* element);
  void WriteXml(KwXmlWrite& writer, int32_t depth) const;
  // Both device blocks are present.
  bool IsValid() const { return !DevMode.empty() && !DevNames.empty(); }
  // Copies everything but the form name.
  void Copy(const PrinterInfo& other);
  // Replace the device blocks by the wide forms of narrow (ANSI) ones; nothing (no block)
  // for empty data or a block that cannot be converted.
  void SetDevModeFromAnsi(std::span<const uint8_t> data);
  void SetDevNamesFromAnsi(std::span<const uint8_t> data);

  // A stored device mode: the wide layout taken as it is, the narrow one converted; empty
  // when the block is neither or shorter than its own size fields say.
  static std::vector<uint8_t> DevModeFromStored(std::span<const uint8_t> data);
  static std::vector<uint8_t> DevModeAnsiToWide(std::span<const uint8_t> narrow);
  static std::vector<uint8_t> DevNamesFromStored(std::span<const uint8_t> data, bool wide);
  static std::vector<uint8_t> DevNamesAnsiToWide(std::span<const uint8_t> narrow);

  int32_t Type = kNoPrinter;
  std::vector<uint8_t> DevMode;   // wide device mode: 220 bytes and the driver's extra bytes
  std::vector<uint8_t> DevNames;  // wide device names
  int32_t BitmapPrinterDPI = 0;
  int32_t BitmapPrinterSizeX = 0;
  int32_t BitmapPrinterSizeY = 0;
  int32_t BitmapPrinter32 = 0;
  KwString FormName;  // written, never read back, not copied
  double dx = 0;
  double dy = 0;
  int32_t Default = 0;
};
