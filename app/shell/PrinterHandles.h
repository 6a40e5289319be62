#pragma once
// The application's printers: the current printer (the one the user chose last) and the
// printer that was the default when the program started, each as a DEVMODE and a DEVNAMES
// block. Whenever the current choice cannot give a print device context, the start-up
// printer stands in for it, silently: the callers decide what to tell the user.
#include <cstdint>
#include <memory>

#include "platform/KwGlobalMemory.h"
#include "platform/KwString.h"

namespace gfx {
class Bitmap;
}

class KwPrinterDC;

class AppPrinters {
 public:
  AppPrinters() = default;
  ~AppPrinters();
  AppPrinters(const AppPrinters&) = delete;
  AppPrinters& operator=(const AppPrinters&) = delete;

  // The current pair, the system's default printer taken first when there is none yet. The
  // handles stay owned by this object.
  void GetPrinterHandles(HGLOBAL* devMode, HGLOBAL* devNames);
  void GetDefaultPrinterHandles(HGLOBAL* devMode, HGLOBAL* devNames) const;
  // Keeps copies of both as the start-up printer (nothing when either is missing).
  void SaveDefaultPrinter(HGLOBAL devMode, HGLOBAL devNames);
  // Takes the start-up printer from the system's default printer (the start-up step); false
  // when there is no printer at all.
  bool UpdateDefaultPrinter();
  // Makes a pair the current printer (copies); one that gives no device context, or a missing
  // handle, gives way to the start-up printer.
  void SetPrinter(HGLOBAL devMode, HGLOBAL devNames);
  // Device contexts (the caller owns them); null when there is none.
  std::unique_ptr<KwPrinterDC> CreatePrinterDC();
  std::unique_ptr<KwPrinterDC> CreateDefaultPrinterDC() const;
  // The current printer's name, resolution and printable size in device pixels; false when
  // no device context can be made or a value is empty.
  bool GetPrinterInfo(KwString& device, int32_t& dpi, int32_t& width, int32_t& height);
  // Frees both pairs (shut-down).
  void Free();

 private:
  HGLOBAL m_devMode = nullptr, m_devNames = nullptr;            // current
  HGLOBAL m_startDevMode = nullptr, m_startDevNames = nullptr;  // start-up
};

// The printers of the running program.
AppPrinters& GetAppPrinters();

// Prints a picture file (PNG, BMP) on one page of the current printer, as large as the
// page allows and centred; false when it cannot be read or printed. `output` names the file
// of a printer that prints to a file (empty: the printer's own choice).
bool PrintImageFile(const KwString& path, const KwString& output = {});
// Prints a picture the same way, as a print job of that title.
bool PrintBitmap(const gfx::Bitmap& picture, const KwString& title, const KwString& output = {});
