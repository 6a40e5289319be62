#include "ui/base/wx/KwWxServices.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <gdk/gdkx.h>
#include <wx/app.h>
#include <wx/clipbrd.h>
#include <wx/dataobj.h>
#include <wx/dirdlg.h>
#include <wx/display.h>
#include <wx/filedlg.h>

#include <algorithm>

#include "platform/KwLastError.h"
#include "ui/base/KwResourceImages.h"
#include "ui/base/wx/KwWxText.h"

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

KwFileDialogResult KwWxFileDialogs::Show(const KwFileDialogRequest& request) {
  long style = request.save ? wxFD_SAVE : wxFD_OPEN | wxFD_FILE_MUST_EXIST;
  if (request.save && request.overwritePrompt) style |= wxFD_OVERWRITE_PROMPT;
  if (!request.save && request.multiple) style |= wxFD_MULTIPLE;
  wxFileDialog dialog(parent ? parent : wxTheApp->GetTopWindow(), KwToWx(request.title), KwToWx(request.folder),
                      KwToWx(request.fileName), WxFilter(request.filter), style);
  dialog.SetFilterIndex(std::max(0, request.filterIndex - 1));
  KwFileDialogResult result;
  if (dialog.ShowModal() != wxID_OK) return result;
  result.ok = true;
  result.filterIndex = dialog.GetFilterIndex() + 1;
  wxArrayString paths;
  dialog.GetPaths(paths);
  for (const wxString& p : paths) {
    KwString path = KwFromWx(p);
    // A typed name without an extension gets the default one.
    const size_t slash = path.find_last_of(u'/');
    const size_t dot = path.find_last_of(u'.');
    if (request.save && !request.defaultExtension.empty() && (dot == KwString::npos || (slash != KwString::npos && dot < slash)))
      path += u"." + request.defaultExtension;
    result.paths.push_back(std::move(path));
  }
  return result;
}

KwString KwWxFileDialogs::SelectFolder(const KwString& title, const KwString& startFolder) {
  wxDirDialog dialog(parent ? parent : wxTheApp->GetTopWindow(), KwToWx(title), KwToWx(startFolder),
                     wxDD_DEFAULT_STYLE | wxDD_DIR_MUST_EXIST);
  if (dialog.ShowModal() != wxID_OK) return {};
  return KwFromWx(dialog.GetPath());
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
                                RECT{w.x, w.y, w.GetRight() + 1, w.GetBottom() + 1}, display.IsPrimary()});
  }
  return out;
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
