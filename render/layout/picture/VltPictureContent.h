#pragma once
// Helpers of picture content loading, shared with the sub-image cache and tests.
#include <cstdint>
#include <vector>

#include "graphics/KwDib.h"
#include "platform/KwString.h"

// Largest picture a project's http or https path may download.
inline constexpr int64_t kPictureDownloadLimit = int64_t(256) << 20;

// The text from the last "." to the end when that "." is not the first character and
// fewer than 256 characters follow from it; else empty.
KwString PictureFileExtension(KwStringView path);
// Fetches an http or https address into `bytes` after the user agreed (VltAskNetConsent),
// within kPictureDownloadLimit; false when refused, failed or too large.
bool PictureDownload(const KwString& url, std::vector<uint8_t>& bytes);
// The transparent colour a PNG reader's word names (bit 31 set), as a COLORREF: the colour
// itself for deep pictures, the palette entry for palette pictures; `present` is false for
// none or a palette index past the colours in use.
uint32_t PngKeyColour(uint32_t word, const PackedDib& dib, bool& present);
// The bitmap of image bytes whatever their file is named: PNG (with its key colour), JPEG,
// TIFF (read from `file`, which holds the same bytes), then the other decoders; empty
// when none reads them.
PackedDib PictureDecodeByContent(const std::vector<uint8_t>& bytes, const KwString& file, bool& keyPresent,
                                 uint32_t& key);
