#include "ui/base/wx/KwWxFonts.h"

#include <pango/pango.h>
#include <wx/fontutil.h>
#include <wx/settings.h>

#include <cmath>

#include "platform/KwWindowSystem.h"
#include "platform/gfx/FontResolver.h"
#include "ui/base/KwUiSystem.h"
#include "ui/base/wx/KwWxText.h"

wxFont KwFontFromLogFont(const LOGFONTW& lf, int dpi) {
  if (dpi <= 0) dpi = KwWindowSystem::ScreenLogPixels();
  const gfx::ResolvedFont r = gfx::FontResolver::Instance().Resolve(lf, dpi);
  const double em = std::max(1.0, r.emPixels);
  wxFontInfo info(em * 72.0 / dpi);
  info.FaceName(wxString::FromUTF8(r.family)).Italic(r.italic).Underlined(r.underline).Strikethrough(r.strikeOut);
  wxFont font(info);
  font.SetNumericWeight(std::clamp(r.weight, 1, 1000));
  // The em height in pixels, exactly: the toolkit's own pixel sizes are cell heights.
  if (const wxNativeFontInfo* native = font.GetNativeFontInfo(); native && native->description) {
    wxNativeFontInfo exact(*native);
    pango_font_description_set_absolute_size(exact.description, em * PANGO_SCALE);
    font.SetNativeFontInfo(exact);
  }
  return font;
}

LOGFONTW KwLogFontFromFont(const wxFont& font) {
  LOGFONTW lf;
  // The em height: Pango's absolute size, or the point size at the screen's dpi.
  double pixels = font.GetFractionalPointSize() * KwWindowSystem::ScreenLogPixels() / 72.0;
  if (const wxNativeFontInfo* info = font.GetNativeFontInfo(); info && info->description &&
      pango_font_description_get_size_is_absolute(info->description))
    pixels = static_cast<double>(pango_font_description_get_size(info->description)) / PANGO_SCALE;
  lf.lfHeight = -static_cast<int32_t>(std::lround(pixels));
  lf.lfWeight = font.GetNumericWeight();
  lf.lfItalic = font.GetStyle() != wxFONTSTYLE_NORMAL;
  lf.lfUnderline = font.GetUnderlined();
  lf.lfStrikeOut = font.GetStrikethrough();
  lf.lfCharSet = 1;  // DEFAULT_CHARSET
  lf.SetFaceName(KwFromWx(font.GetFaceName()));
  return lf;
}

LOGFONTW KwWxMessageFont() { return KwLogFontFromFont(wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT)); }

COLORREF KwWxSysColor(int index) {
  static constexpr wxSystemColour kMap[kSysColorCount] = {
      wxSYS_COLOUR_SCROLLBAR,      wxSYS_COLOUR_DESKTOP,         wxSYS_COLOUR_ACTIVECAPTION,
      wxSYS_COLOUR_INACTIVECAPTION, wxSYS_COLOUR_MENU,           wxSYS_COLOUR_WINDOW,
      wxSYS_COLOUR_WINDOWFRAME,    wxSYS_COLOUR_MENUTEXT,        wxSYS_COLOUR_WINDOWTEXT,
      wxSYS_COLOUR_CAPTIONTEXT,    wxSYS_COLOUR_ACTIVEBORDER,    wxSYS_COLOUR_INACTIVEBORDER,
      wxSYS_COLOUR_APPWORKSPACE,   wxSYS_COLOUR_HIGHLIGHT,       wxSYS_COLOUR_HIGHLIGHTTEXT,
      wxSYS_COLOUR_BTNFACE,        wxSYS_COLOUR_BTNSHADOW,       wxSYS_COLOUR_GRAYTEXT,
      wxSYS_COLOUR_BTNTEXT,        wxSYS_COLOUR_INACTIVECAPTIONTEXT, wxSYS_COLOUR_BTNHIGHLIGHT,
      wxSYS_COLOUR_3DDKSHADOW,     wxSYS_COLOUR_3DLIGHT,         wxSYS_COLOUR_INFOTEXT,
      wxSYS_COLOUR_INFOBK,         wxSYS_COLOUR_MAX,             wxSYS_COLOUR_HOTLIGHT,
      wxSYS_COLOUR_GRADIENTACTIVECAPTION, wxSYS_COLOUR_GRADIENTINACTIVECAPTION, wxSYS_COLOUR_MENUHILIGHT,
      wxSYS_COLOUR_MENUBAR,
  };
  if (index < 0 || index >= kSysColorCount || kMap[index] == wxSYS_COLOUR_MAX) return 0xFFFFFFFF;
  return KwFromWxColour(wxSystemSettings::GetColour(kMap[index]));
}

void KwRegisterUiFaceNames() {
  gfx::FontResolver& resolver = gfx::FontResolver::Instance();
  // Faces the controls and dialogs name beside those the map files store.
  for (const char16_t* face : {u"Marlett", u"Tahoma Bold", u"Segoe UI Semibold", u"Yu Gothic UI Semibold"}) {
    if (resolver.FamilyFor(face) == KwUtf16ToUtf8(face))
      resolver.SetSubstitute(face, resolver.FamilyFor(KwStringView(face).starts_with(u"Yu") ? u"Yu Gothic UI" : u"Tahoma"));
  }
}
