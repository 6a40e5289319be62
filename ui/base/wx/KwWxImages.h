#pragma once
// Owned pictures of the drawing layer and the resource loaders as wx values.
//
// How later code uses it:
//   window->SetCursor(KwToWxCursor(KwLoadCursor(9305)));
//   std::unique_ptr<wxImageList> icons = KwToWxImageList(list);
#include <wx/bitmap.h>
#include <wx/cursor.h>
#include <wx/icon.h>
#include <wx/image.h>
#include <wx/imaglist.h>

#include <memory>

#include "platform/gfx/Bitmap.h"
#include "ui/base/KwResourceImages.h"

// Pixels with their alpha (an RGB24 bitmap gives an image without alpha).
wxImage KwToWxImage(const gfx::Bitmap& bitmap);
gfx::Bitmap KwFromWxImage(const wxImage& image);
inline wxBitmap KwToWxBitmap(const gfx::Bitmap& bitmap) { return bitmap.IsNull() ? wxNullBitmap : wxBitmap(KwToWxImage(bitmap)); }
wxIcon KwToWxIcon(const gfx::Bitmap& bitmap);
// A stock cursor of the window system for IDC_ ids; wxNullCursor for a null cursor.
wxCursor KwToWxCursor(const KwCursor& cursor);
std::unique_ptr<wxImageList> KwToWxImageList(const KwImageList& list);
