#pragma once
// Colour preparation of an image before the device drawers see it: the palette edit of a
// picture, gray mode, the fade toward white of draw mode 3, and the 1-bit ink colour.
// The caller's DIB is never written: the first change makes a work copy, so a DIB that a
// cache or another drawer shares stays as it was. A copy that cannot be made skips that
// colour change, and the image is drawn as it is.
#include <cstdint>

#include "graphics/KwDib.h"
#include "render/background/images/ImageDrawTypes.h"

class PreparedImage {
 public:
  explicit PreparedImage(const PackedDib& source) : m_source(&source) {}
  PreparedImage(const PreparedImage&) = delete;
  PreparedImage& operator=(const PreparedImage&) = delete;

  // The image as prepared so far (the caller's until something changed).
  const PackedDib& Dib() const { return m_copied ? m_copy : *m_source; }
  bool IsCopy() const { return m_copied; }

  // The palette edit (images of up to 8 bits with a colour table, when a mask is set).
  void ApplyPaletteEdit(const PaletteEdit* edit);
  // Gray mode, asked for by a colour whose top byte is 0xFE.
  void ApplyGrayMode(COLORREF colour);
  // Draw mode 3: the image becomes its fade toward white (key: bit 31 set keeps pixels of
  // that colour). False when the fade could not be made; the image is then unchanged.
  bool Fade(uint8_t alpha, uint32_t key);
  // The image for the device drawers, which write a 1-bit image's ink colour into its
  // colour table for the length of a call: such an image is copied first; when the copy
  // cannot be made, `ink` becomes the colour the table already holds, so nothing is written.
  PackedDib* ForDeviceDrawers(COLORREF& ink);

 private:
  PackedDib* Writable();  // the work copy, made on first use; null when it cannot be made
  void ReplaceTable(const uint8_t* table, uint32_t count);

  const PackedDib* m_source;
  PackedDib m_copy;
  bool m_copied = false;
};

// The gray value of a colour: (11 blue + 59 green + 30 red) / 100.
uint8_t GrayOf(uint8_t blue, uint8_t green, uint8_t red);

// The fade of draw mode 3: a 24-bit copy of `source` whose channels c become
// (c * alpha + 255 * (255 - alpha)) / 255, but pixels of the key colour (key bit 31 set,
// colour in the low 24 bits) kept. Images of other depths are converted to 24 bits first.
// The result is stored in `slot` and returned; when it cannot be made the source itself is
// returned and `slot` is untouched; null for a null source.
const PackedDib* FadeDibToWhite(PackedDib& slot, const PackedDib* source, uint8_t alpha, uint32_t key);

// Test seam: the next `count` work copies and fades fail as if memory were short.
void FailImageWorkCopies(int count);
