#pragma once
// The desktop services of ui/base/KwUiServices.h on wx and X11: file and folder dialogs
// (wxFileDialog with its push buttons and events through the customize hook, wxDirDialog),
// the print set-up (the toolkit's page set-up over the CUPS printers), message boxes
// (wxMessageDialog), the clipboard (wxClipboard; the program's formats are the registered
// atoms, pictures travel as PNG), the monitors (wxDisplay) and screen capture (the X server's
// root window; on any other display it says "not available").
// KwWxUiStartup installs them; KwWxUiShutdown puts the headless ones back before wx ends.
#include "ui/base/KwUiServices.h"

class wxWindow;

class KwWxFileDialogs : public KwFileDialogService {
 public:
  KwFileDialogResult Show(const KwFileDialogRequest& request) override;
  KwString SelectFolder(const KwString& title, const KwString& startFolder, void* parent = nullptr) override;
  // The window the dialogs belong to (null: the top window).
  wxWindow* parent = nullptr;
};

// CUPS's printers with the toolkit's page set-up (printer, paper, orientation) as the print
// set-up. A choice of the toolkit's own "print to file" printer comes back as "PDF file".
class KwWxPrinters : public KwCupsPrinters {
 public:
  bool SetupDialog(KwPrinterChoice& choice, void* parent) override;
};

class KwWxMessageBoxes : public KwMessageBoxService {
 public:
  // The toolkit's box for OK, OK/Cancel, Yes/No and Yes/No/Cancel with the first button as the
  // default; the program's own box (ui/dialogs/wx/KwMessageBoxDlg.h) for every other set or default.
  int32_t Show(const KwString& text, const KwString& caption, uint32_t type) override;
  int32_t ShowTimed(const KwString& text, const KwString& caption, uint32_t type, int seconds) override;
};

class KwWxClipboard : public KwClipboardService {
 public:
  bool SetData(const std::vector<std::pair<uint32_t, std::vector<uint8_t>>>& formats) override;
  std::optional<std::vector<uint8_t>> GetData(uint32_t format) override;
  bool HasFormat(uint32_t format) override;
  bool SetImage(const gfx::Bitmap& image) override;
  gfx::Bitmap GetImage() override;
};

class KwWxMonitors : public KwMonitorService {
 public:
  std::vector<KwMonitorInfo> Monitors() override;
};

class KwX11ScreenCapture : public KwScreenCapture {
 public:
  bool Available(KwString* why) override;
  gfx::Bitmap Capture(const RECT& rect) override;
  // Position and buttons from the pointer query, image and hot spot from XFixes.
  bool Cursor(VltCaptureCursor& out) override;
};

// The clipboard format id of a name (an X atom: the same in every program on the display).
uint32_t KwWxRegisterClipboardFormat(const char16_t* name);
