#include "ui/base/wx/KwWxImages.h"

wxImage KwToWxImage(const gfx::Bitmap& bitmap) {
  if (bitmap.IsNull()) return wxImage();
  const int w = bitmap.Width(), h = bitmap.Height();
  const bool alpha = bitmap.Format() == gfx::BitmapFormat::Argb32;
  wxImage image(w, h, false);
  if (alpha) image.InitAlpha();
  unsigned char* rgb = image.GetData();
  unsigned char* a = alpha ? image.GetAlpha() : nullptr;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x, rgb += 3) {
      const uint32_t argb = bitmap.GetArgb(x, y);
      rgb[0] = static_cast<unsigned char>(argb >> 16);
      rgb[1] = static_cast<unsigned char>(argb >> 8);
      rgb[2] = static_cast<unsigned char>(argb);
      if (a) *a++ = static_cast<unsigned char>(argb >> 24);
    }
  return image;
}

gfx::Bitmap KwFromWxImage(const wxImage& image) {
  if (!image.IsOk()) return {};
  const int w = image.GetWidth(), h = image.GetHeight();
  const bool alpha = image.HasAlpha();
  gfx::Bitmap out(w, h, alpha ? gfx::BitmapFormat::Argb32 : gfx::BitmapFormat::Rgb24);
  const unsigned char* rgb = image.GetData();
  const unsigned char* a = alpha ? image.GetAlpha() : nullptr;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x, rgb += 3)
      out.SetArgb(x, y, uint32_t{a ? *a++ : 255u} << 24 | uint32_t{rgb[0]} << 16 | uint32_t{rgb[1]} << 8 | rgb[2]);
  out.MarkDirty();
  return out;
}

wxIcon KwToWxIcon(const gfx::Bitmap& bitmap) {
  wxIcon icon;
  if (!bitmap.IsNull()) icon.CopyFromBitmap(KwToWxBitmap(bitmap));
  return icon;
}

wxCursor KwToWxCursor(const KwCursor& cursor) {
  if (cursor.stock) {
    switch (cursor.stock) {
      case IDC_IBEAM: return wxCursor(wxCURSOR_IBEAM);
      case IDC_WAIT: return wxCursor(wxCURSOR_WAIT);
      case IDC_CROSS: return wxCursor(wxCURSOR_CROSS);
      case IDC_SIZENWSE: return wxCursor(wxCURSOR_SIZENWSE);
      case IDC_SIZENESW: return wxCursor(wxCURSOR_SIZENESW);
      case IDC_SIZEWE: return wxCursor(wxCURSOR_SIZEWE);
      case IDC_SIZENS: return wxCursor(wxCURSOR_SIZENS);
      case IDC_SIZEALL: return wxCursor(wxCURSOR_SIZING);
      case IDC_NO: return wxCursor(wxCURSOR_NO_ENTRY);
      case IDC_HAND: return wxCursor(wxCURSOR_HAND);
      case IDC_APPSTARTING: return wxCursor(wxCURSOR_ARROWWAIT);
      case IDC_HELP: return wxCursor(wxCURSOR_QUESTION_ARROW);
      default: return wxCursor(wxCURSOR_ARROW);  // IDC_ARROW, IDC_UPARROW
    }
  }
  if (cursor.image.IsNull()) return wxNullCursor;
  wxImage image = KwToWxImage(cursor.image);
  image.SetOption(wxIMAGE_OPTION_CUR_HOTSPOT_X, cursor.hotspot.x);
  image.SetOption(wxIMAGE_OPTION_CUR_HOTSPOT_Y, cursor.hotspot.y);
  return wxCursor(image);
}

std::unique_ptr<wxImageList> KwToWxImageList(const KwImageList& list) {
  if (list.IsNull()) return nullptr;
  auto out = std::make_unique<wxImageList>(list.ImageWidth(), list.ImageHeight(), (list.Flags() & ILC_MASK) != 0,
                                           list.Count());
  for (int i = 0; i < list.Count(); ++i) out->Add(KwToWxBitmap(list.Image(i)));
  return out;
}
