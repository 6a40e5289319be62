#include "ui/base/wx/KwWxServices.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xfixes.h>
#include <gdk/gdkx.h>
#include <wx/app.h>
#include <wx/clipbrd.h>
#include <wx/dataobj.h>
#include <wx/dirdlg.h>
#include <wx/display.h>
#include <wx/cmndata.h>
#include <wx/filedlg.h>
#include <wx/filedlgcustomize.h>
#include <wx/msgdlg.h>
#include <wx/paper.h>
#include <wx/printdlg.h>
#include <wx/prntbase.h>

#include <algorithm>

#include "foundation/KwDirectory.h"
#include "foundation/KwPath.h"
#include "platform/KwLastError.h"
#include "ui/base/KwResourceImages.h"
#include "ui/base/wx/KwWxText.h"
#include "ui/dialogs/wx/KwMessageBoxDlg.h"

namespace {

wxDataFormat FormatOf(uint32_t id) {
  return wxDataFormat(reinterpret_cast<wxDataFormat::NativeFormat>(static_cast<uintptr_t>(id)));
}

const wxDataFormat& PngFormat() {
  static const wxDataFormat png(wxString("image/png"));
  return png;
}

std::optional<std::vector<uint8_t>> ReadFormat(const wxDataFormat& format) {
  if (!wxTheClipboard->IsSupported(format)) return std::nullopt;
  wxCustomDataObject object(format);
  if (!wxTheClipboard->GetData(object)) return std::nullopt;
  const auto* bytes = static_cast<const uint8_t*>(object.GetData());
  return std::vector<uint8_t>(bytes, bytes + object.GetSize());
}

// Opens the clipboard for a block and closes it again.
class OpenClipboard {
 public:
  OpenClipboard() : m_open(wxTheClipboard->Open()) {
    if (!m_open) KwSetLastError(kKwErrAccess, u"the clipboard could not be opened");
  }
  ~OpenClipboard() {
    if (m_open) wxTheClipboard->Close();
  }
  explicit operator bool() const { return m_open; }

 private:
  bool m_open;
};

wxString WxFilter(KwStringView filter) {
  wxString out;
  for (const auto& [description, patterns] : KwSplitFileFilter(filter)) {
    if (!out.empty()) out += "|";
    out += KwToWx(description) + "|" + KwToWx(patterns);
  }
  return out;
}

}  // namespace

uint32_t KwWxRegisterClipboardFormat(const char16_t* name) {
  const wxDataFormat format(KwToWx(name));
  return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(format.GetFormatId()));
}

namespace {

// The running chooser as its events see it. GTK's chooser reports its selection and type but
// cannot be changed from its own events here, so the setters refuse.
class WxFileDialogSite : public KwFileDialogSite {
 public:
  explicit WxFileDialogSite(wxFileDialog& dialog) : m_dialog(dialog) {}
  KwString FileName() override { return KwFromWx(m_dialog.GetCurrentlySelectedFilename()); }
  bool SetFileName(const KwString&) override { return false; }
  int FileTypeIndex() override { return std::max(0, m_dialog.GetCurrentlySelectedFilterIndex()) + 1; }
  bool SetFileTypeIndex(int) override { return false; }

 private:
  wxFileDialog& m_dialog;
};

// Adds the request's push buttons and passes selection and type changes on as events.
class WxFileDialogHook : public wxFileDialogCustomizeHook {
 public:
  WxFileDialogHook(const KwFileDialogRequest& request, KwFileDialogSite& site) : m_request(request), m_site(site) {}
  void AddCustomControls(wxFileDialogCustomize& customizer) override {
    for (const KwFileDialogButton& b : m_request.buttons) {
      wxFileDialogButton* button = customizer.AddButton(KwToWx(b.label));
      const int32_t id = b.id;
      button->Bind(wxEVT_BUTTON, [this, id](wxCommandEvent&) {
        if (m_request.events) m_request.events->OnButtonClicked(m_site, id);
      });
    }
  }
  void UpdateCustomControls() override {
    if (!m_request.events) return;
    const KwString name = m_site.FileName();
    const int type = m_site.FileTypeIndex();
    if (type != m_lastType) {
      m_lastType = type;
      m_request.events->OnTypeChange(m_site);
    }
    if (name != m_lastName) {
      m_lastName = name;
      m_request.events->OnSelectionChange(m_site);
    }
  }

 private:
  const KwFileDialogRequest& m_request;
  KwFileDialogSite& m_site;
  KwString m_lastName;
  int m_lastType = -1;
};

}  // namespace

KwFileDialogResult KwWxFileDialogs::Show(const KwFileDialogRequest& request) {
  long style = request.save ? wxFD_SAVE : wxFD_OPEN | wxFD_FILE_MUST_EXIST;
  if (request.save && request.overwritePrompt) style |= wxFD_OVERWRITE_PROMPT;
  if (!request.save && request.multiple) style |= wxFD_MULTIPLE;
  // A name with an existing folder starts the dialog in that folder, whatever folder is given.
  KwString folder = request.folder, name = request.fileName;
  KwSplitPath split(name);
  if (!split.GetFolder().empty()) {
    if (KwIsDirectory(split.GetFolder())) folder = split.GetFolder();
    name = split.GetFileName();
  }
  wxWindow* owner = static_cast<wxWindow*>(request.parent);
  if (!owner) owner = parent ? parent : wxTheApp->GetTopWindow();
  int filterIndex = std::max(0, request.filterIndex - 1);
  KwFileDialogResult result;
  for (;;) {
    wxFileDialog dialog(owner, request.title.empty() ? wxString(wxFileSelectorPromptStr) : KwToWx(request.title),
                        KwToWx(folder), KwToWx(name), WxFilter(request.filter), style);
    dialog.SetFilterIndex(filterIndex);
    WxFileDialogSite site(dialog);
    WxFileDialogHook hook(request, site);
    if (request.events || !request.buttons.empty()) dialog.SetCustomizeHook(hook);
    if (dialog.ShowModal() != wxID_OK) return result;
    result.filterIndex = dialog.GetFilterIndex() + 1;
    result.paths.clear();
    wxArrayString paths;
    dialog.GetPaths(paths);
    for (const wxString& p : paths) {
      KwString path = KwFromWx(p);
      // A typed name without an extension gets the default one.
      const size_t slash = path.find_last_of(u'/');
      const size_t dot = path.find_last_of(u'.');
      if (request.save && !request.defaultExtension.empty() &&
          (dot == KwString::npos || (slash != KwString::npos && dot < slash)))
        path += u"." + request.defaultExtension;
      result.paths.push_back(std::move(path));
    }
    // GTK's chooser has closed already: a refused choice opens it again where the user was.
    if (request.events && !request.events->OnFileOk(site)) {
      filterIndex = result.filterIndex - 1;
      if (!result.paths.empty()) {
        KwSplitPath chosen(result.paths.front());
        folder = chosen.GetFolder();
        name = chosen.GetFileName();
      }
      continue;
    }
    result.ok = true;
    return result;
  }
}

KwString KwWxFileDialogs::SelectFolder(const KwString& title, const KwString& startFolder, void* owner) {
  wxWindow* window = static_cast<wxWindow*>(owner);
  if (!window) window = parent ? parent : wxTheApp->GetTopWindow();
  wxDirDialog dialog(window, title.empty() ? wxString(wxDirSelectorPromptStr) : KwToWx(title), KwToWx(startFolder),
                     wxDD_DEFAULT_STYLE | wxDD_DIR_MUST_EXIST);
  if (dialog.ShowModal() != wxID_OK) return {};
  return KwFromWx(dialog.GetPath());
}

namespace {

// The toolkit's paper of a size (portrait, millimetres), or none.
wxPaperSize PaperOf(const KwPrinterSettings& s) {
  const wxSize tenths(static_cast<int>(s.paperWidthMm * 10 + 0.5), static_cast<int>(s.paperHeightMm * 10 + 0.5));
  return wxThePrintPaperDatabase ? wxThePrintPaperDatabase->GetSize(tenths) : wxPAPER_NONE;
}

}  // namespace

bool KwWxPrinters::SetupDialog(KwPrinterChoice& choice, void* parent) {
  // The toolkit's page set-up: the printer to format for, the paper and the orientation.
  wxPrintData data;
  if (choice.printer != kKwPdfFilePrinter) data.SetPrinterName(KwToWx(choice.printer));
  data.SetOrientation(choice.settings.landscape ? wxLANDSCAPE : wxPORTRAIT);
  data.SetNoCopies(std::clamp(choice.settings.copies, 1, 9999));
  data.SetQuality(choice.settings.dpi);
  if (const wxPaperSize paper = PaperOf(choice.settings); paper != wxPAPER_NONE) data.SetPaperId(paper);
  else data.SetPaperSize(wxSize(static_cast<int>(choice.settings.paperWidthMm), static_cast<int>(choice.settings.paperHeightMm)));
  wxPageSetupDialogData dialogData(data);
  wxWindow* owner = static_cast<wxWindow*>(parent);
  wxPageSetupDialog dialog(owner ? owner : wxTheApp->GetTopWindow(), &dialogData);
  if (dialog.ShowModal() != wxID_OK) return false;
  const wxPrintData& chosen = dialog.GetPageSetupDialogData().GetPrintData();
  KwPrinterChoice out = choice;
  // "Any printer" keeps the printer; one the queues do not know is the toolkit's file printer.
  if (const KwString name = KwFromWx(chosen.GetPrinterName()); !name.empty()) {
    bool known = false;
    for (const KwPrinterInfo& p : Printers()) known = known || (!p.isPdfFile && p.name == name);
    out.printer = known || !KwPdfPrinterEnabled() ? name : KwString(kKwPdfFilePrinter);
  }
  out.settings.landscape = chosen.GetOrientation() == wxLANDSCAPE;
  wxSize mm = chosen.GetPaperSize();
  if (const wxPrintPaperType* paper = wxThePrintPaperDatabase ? wxThePrintPaperDatabase->FindPaperType(chosen.GetPaperId()) : nullptr)
    mm = paper->GetSize() / 10;
  if (mm.x > 0 && mm.y > 0) {
    out.settings.paperWidthMm = std::min(mm.x, mm.y), out.settings.paperHeightMm = std::max(mm.x, mm.y);
    out.settings.paper.clear();
  }
  choice = std::move(out);
  return true;
}

int32_t KwWxMessageBoxes::ShowTimed(const KwString& text, const KwString& caption, uint32_t type, int seconds) {
  return KwShowTimedMessageBox(text, caption, type, seconds);
}

int32_t KwWxMessageBoxes::Show(const KwString& text, const KwString& caption, uint32_t type) {
  // Abort/Retry/Ignore, Retry/Cancel, Cancel/Try again/Continue and a default other than the
  // first button have no toolkit box: they would come back as a plain OK.
  const uint32_t set = type & MB_TYPEMASK;
  const bool toolkitSet = set == MB_OK || set == MB_OKCANCEL || set == MB_YESNOCANCEL || set == MB_YESNO;
  if (!toolkitSet || (type & MB_DEFMASK) != 0) return KwShowTimedMessageBox(text, caption, type, 0);
  long style = 0;
  switch (type & 0xF) {
    case MB_OKCANCEL: style = wxOK | wxCANCEL; break;
    case MB_YESNOCANCEL: style = wxYES_NO | wxCANCEL; break;
    case MB_YESNO: style = wxYES_NO; break;
    default: style = wxOK; break;
  }
  switch (type & 0xF0) {
    case MB_ICONERROR: style |= wxICON_ERROR; break;
    case MB_ICONQUESTION: style |= wxICON_QUESTION; break;
    case MB_ICONWARNING: style |= wxICON_WARNING; break;
    case MB_ICONINFORMATION: style |= wxICON_INFORMATION; break;
    default: break;
  }
  wxMessageDialog dialog(wxTheApp->GetTopWindow(), KwToWx(text),
                         caption.empty() ? wxTheApp->GetAppDisplayName() : KwToWx(caption), style);
  switch (dialog.ShowModal()) {
    case wxID_OK: return 1;
    case wxID_CANCEL: return 2;
    case wxID_YES: return IDYES;
    case wxID_NO: return IDNO;
    default: return 0;
  }
}

bool KwWxClipboard::SetData(const std::vector<std::pair<uint32_t, std::vector<uint8_t>>>& formats) {
  OpenClipboard open;
  if (!open) return false;
  auto* composite = new wxDataObjectComposite();
  for (const auto& [id, bytes] : formats) {
    auto* object = new wxCustomDataObject(FormatOf(id));
    object->SetData(bytes.size(), bytes.data());
    composite->Add(object);
  }
  return wxTheClipboard->SetData(composite);
}

std::optional<std::vector<uint8_t>> KwWxClipboard::GetData(uint32_t format) {
  OpenClipboard open;
  if (!open) return std::nullopt;
  return ReadFormat(FormatOf(format));
}

bool KwWxClipboard::HasFormat(uint32_t format) {
  OpenClipboard open;
  return open && wxTheClipboard->IsSupported(FormatOf(format));
}

bool KwWxClipboard::SetImage(const gfx::Bitmap& image) {
  const std::vector<uint8_t> png = KwEncodePng(image);
  if (png.empty()) {
    KwSetLastError(kKwErrBadArgument, u"the picture could not be encoded for the clipboard");
    return false;
  }
  OpenClipboard open;
  if (!open) return false;
  auto* object = new wxCustomDataObject(PngFormat());
  object->SetData(png.size(), png.data());
  return wxTheClipboard->SetData(object);
}

gfx::Bitmap KwWxClipboard::GetImage() {
  OpenClipboard open;
  if (!open) return {};
  // Pictures other programs offer, read by the program's own readers.
  for (const char* type : {"image/png", "image/bmp", "image/x-bmp", "image/x-MS-bmp"}) {
    std::optional<std::vector<uint8_t>> bytes = ReadFormat(wxDataFormat(wxString(type)));
    if (!bytes) continue;
    KwDecodedImage image = KwDecodeImage(*bytes);
    if (!image.bitmap.IsNull()) return std::move(image.bitmap);
  }
  KwSetLastError(kKwErrBadFormat, u"the clipboard holds no picture the program can read");
  return {};
}

std::vector<KwMonitorInfo> KwWxMonitors::Monitors() {
  std::vector<KwMonitorInfo> out;
  for (unsigned i = 0; i < wxDisplay::GetCount(); ++i) {
    const wxDisplay display(i);
    const wxRect r = display.GetGeometry(), w = display.GetClientArea();
    out.push_back(KwMonitorInfo{RECT{r.x, r.y, r.GetRight() + 1, r.GetBottom() + 1},
                                RECT{w.x, w.y, w.GetRight() + 1, w.GetBottom() + 1}, display.IsPrimary(),
                                KwFromWx(display.GetName())});
  }
  return out;
}

bool KwX11ScreenCapture::Cursor(VltCaptureCursor& out) {
  if (!Available(nullptr)) return false;
  Display* x = gdk_x11_display_get_xdisplay(gdk_display_get_default());
  const Window root = DefaultRootWindow(x);
  Window rootReturn = 0, child = 0;
  int rootX = 0, rootY = 0, winX = 0, winY = 0;
  unsigned int mask = 0;
  if (!XQueryPointer(x, root, &rootReturn, &child, &rootX, &rootY, &winX, &winY, &mask)) return false;
  out.x = rootX, out.y = rootY;
  out.left = mask & Button1Mask, out.middle = mask & Button2Mask, out.right = mask & Button3Mask;
  out.shift = mask & ShiftMask, out.ctrl = mask & ControlMask;
  int event = 0, error = 0;
  if (!XFixesQueryExtension(x, &event, &error)) return true;  // position without image
  XFixesCursorImage* cursor = XFixesGetCursorImage(x);
  if (!cursor) return true;
  out.hotX = cursor->xhot, out.hotY = cursor->yhot;
  out.image = gfx::Bitmap(cursor->width, cursor->height, gfx::BitmapFormat::Argb32);
  for (int yy = 0; yy < cursor->height && !out.image.IsNull(); ++yy)
    for (int xx = 0; xx < cursor->width; ++xx) {
      // XFixes gives premultiplied ARGB in the low 32 bits of each long.
      const uint32_t p = uint32_t(cursor->pixels[size_t(yy) * cursor->width + size_t(xx)]);
      const uint32_t a = p >> 24;
      auto un = [a](uint32_t c) { return a ? std::min<uint32_t>(255, c * 255 / a) : 0; };
      out.image.SetArgb(xx, yy, a << 24 | un(p >> 16 & 0xFF) << 16 | un(p >> 8 & 0xFF) << 8 | un(p & 0xFF));
    }
  XFree(cursor);
  out.image.MarkDirty();
  return true;
}

bool KwX11ScreenCapture::Available(KwString* why) {
  GdkDisplay* display = gdk_display_get_default();
  if (display && GDK_IS_X11_DISPLAY(display)) return true;
  if (why) *why = u"screen capture: not available on this display (it needs an X11 display)";
  return false;
}

gfx::Bitmap KwX11ScreenCapture::Capture(const RECT& rect) {
  KwString why;
  if (!Available(&why)) {
    KwSetLastError(kKwErrNotAvailable, why);
    return {};
  }
  Display* x = gdk_x11_display_get_xdisplay(gdk_display_get_default());
  const Window root = DefaultRootWindow(x);
  XWindowAttributes attributes;
  XGetWindowAttributes(x, root, &attributes);
  // Only the part that lies on the screen is read; the rest stays black.
  const int left = std::max<int>(rect.left, 0), top = std::max<int>(rect.top, 0);
  const int right = std::min<int>(rect.right, attributes.width), bottom = std::min<int>(rect.bottom, attributes.height);
  const int w = rect.right - rect.left, h = rect.bottom - rect.top;
  if (w <= 0 || h <= 0) return {};
  gfx::Bitmap out(w, h, gfx::BitmapFormat::Rgb24);
  if (out.IsNull() || right <= left || bottom <= top) return out;
  XImage* image = XGetImage(x, root, left, top, right - left, bottom - top, AllPlanes, ZPixmap);
  if (!image) {
    KwSetLastError(kKwErrNotAvailable, u"the screen could not be read");
    return {};
  }
  auto channel = [](unsigned long pixel, unsigned long mask) -> uint8_t {
    if (!mask) return 0;
    int shift = 0;
    while (!(mask & 1)) mask >>= 1, ++shift;
    return static_cast<uint8_t>(((pixel >> shift) & mask) * 255 / mask);
  };
  for (int y = top; y < bottom; ++y)
    for (int xx = left; xx < right; ++xx) {
      const unsigned long p = XGetPixel(image, xx - left, y - top);
      out.SetPixel(xx - rect.left, y - rect.top,
                   RGB(channel(p, image->red_mask), channel(p, image->green_mask), channel(p, image->blue_mask)));
    }
  XDestroyImage(image);
  out.MarkDirty();
  return out;
}
