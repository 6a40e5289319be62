#pragma once
// The two records in which print settings travel: the device mode (DEVMODEW, a 220-byte
// public part followed by dmDriverExtra bytes of the driver's own) and the device names
// (DEVNAMES: four 16-bit words, then the driver, device and output names, each ended by a
// NUL, the offsets counted in UTF-16 units from the start of the block). Both are read and
// written field by field; a block from outside is read only within its own bytes.
#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "platform/KwString.h"

// dmFields bits.
inline constexpr uint32_t DM_ORIENTATION = 0x00000001;
inline constexpr uint32_t DM_PAPERSIZE = 0x00000002;
inline constexpr uint32_t DM_PAPERLENGTH = 0x00000004;
inline constexpr uint32_t DM_PAPERWIDTH = 0x00000008;
inline constexpr uint32_t DM_COPIES = 0x00000100;
inline constexpr uint32_t DM_PRINTQUALITY = 0x00000400;
inline constexpr uint32_t DM_YRESOLUTION = 0x00002000;
inline constexpr uint32_t DM_FORMNAME = 0x00010000;

inline constexpr uint16_t DM_SPECVERSION = 0x0401;
inline constexpr int16_t DMORIENT_PORTRAIT = 1;
inline constexpr int16_t DMORIENT_LANDSCAPE = 2;

// Paper sizes (dmPaperSize) the program names; any other size is DMPAPER_USER with its
// length and width.
inline constexpr int16_t DMPAPER_LETTER = 1;
inline constexpr int16_t DMPAPER_TABLOID = 3;
inline constexpr int16_t DMPAPER_LEGAL = 5;
inline constexpr int16_t DMPAPER_A3 = 8;
inline constexpr int16_t DMPAPER_A4 = 9;
inline constexpr int16_t DMPAPER_A5 = 11;
inline constexpr int16_t DMPAPER_B4 = 12;  // JIS B4
inline constexpr int16_t DMPAPER_B5 = 13;  // JIS B5
inline constexpr int16_t DMPAPER_JAPANESE_POSTCARD = 43;
inline constexpr int16_t DMPAPER_A6 = 70;
inline constexpr int16_t DMPAPER_USER = 256;

struct DEVMODEW {
  static constexpr size_t kSize = 220;           // the public part
  static constexpr size_t kFieldsEnd = 76;       // a block shorter than this has no settings
  std::array<char16_t, 32> dmDeviceName{};
  uint16_t dmSpecVersion = DM_SPECVERSION;
  uint16_t dmDriverVersion = 0;
  uint16_t dmSize = kSize;
  uint16_t dmDriverExtra = 0;
  uint32_t dmFields = 0;
  int16_t dmOrientation = 0, dmPaperSize = 0, dmPaperLength = 0, dmPaperWidth = 0;
  int16_t dmScale = 0, dmCopies = 0, dmDefaultSource = 0, dmPrintQuality = 0;
  int16_t dmColor = 0, dmDuplex = 0, dmYResolution = 0, dmTTOption = 0, dmCollate = 0;
  std::array<char16_t, 32> dmFormName{};
  uint16_t dmLogPixels = 0;
  uint32_t dmBitsPerPel = 0, dmPelsWidth = 0, dmPelsHeight = 0, dmDisplayFlags = 0, dmDisplayFrequency = 0;
  uint32_t dmICMMethod = 0, dmICMIntent = 0, dmMediaType = 0, dmDitherType = 0;
  uint32_t dmReserved1 = 0, dmReserved2 = 0, dmPanningWidth = 0, dmPanningHeight = 0;

  // Reads a block: false when it is shorter than the fields word. Fields that lie beyond
  // dmSize or beyond the block stay zero, and so do the bits of dmFields that name them.
  bool Read(std::span<const uint8_t> block);
  // The public part (dmSize is written as 220) followed by `driverExtra` bytes.
  std::vector<uint8_t> Write(std::span<const uint8_t> driverExtra = {}) const;
  KwString DeviceName() const;
  void SetDeviceName(KwStringView name);  // cut to 31 units
  KwString FormName() const;
  void SetFormName(KwStringView name);
  bool operator==(const DEVMODEW&) const = default;
};

// The three names of a DEVNAMES block and its default flag.
struct KwDevNames {
  KwString driver, device, output;
  uint16_t defaultFlag = 0;
  bool operator==(const KwDevNames&) const = default;
};

// The block: the header (driver offset 4, device and output offsets after it, the flag) and
// the names, (length of the three names + 3) x 2 + 8 bytes; empty when the names do not fit
// the 16-bit offsets.
std::vector<uint8_t> KwBuildDevNames(const KwDevNames& names);
// One name of a block at a header word (0 driver, 1 device, 2 output), read only within the
// block: nothing when the block has no header, the offset points outside it, or the name
// has no NUL before its end.
std::optional<KwString> KwDevNamesEntry(std::span<const uint8_t> block, int which);
