#pragma once
// Enhanced metafiles built in memory with libuemf's record writers, for the metafile
// player's tests and the seeds of its fuzz target.
#include <uemf.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace emf_test {

// A picture of w x h logical pixels: the reference device has 4 pixels a millimetre and
// the frame is the picture's w x h pixels.
class EmfBuilder {
 public:
  EmfBuilder(int w, int h, const std::string& scratchFile) {
    emf_start(scratchFile.c_str(), 1 << 16, 1 << 16, &m_track);
    htable_create(64, 64, &m_handles);
    const U_RECTL bounds = rectl_set(point32_set(0, 0), point32_set(w - 1, h - 1));
    const U_RECTL frame = rectl_set(point32_set(0, 0), point32_set(w * 25, h * 25));  // 0.01 mm
    Add(U_EMRHEADER_set(bounds, frame, nullptr, 0, nullptr, sizel_set(1000, 1000), sizel_set(250, 250), 0));
  }
  ~EmfBuilder() {
    emf_free(&m_track);
    htable_free(&m_handles);
  }
  EmfBuilder(const EmfBuilder&) = delete;
  EmfBuilder& operator=(const EmfBuilder&) = delete;

  void Add(char* record) { emf_append(reinterpret_cast<U_ENHMETARECORD*>(record), m_track, U_REC_FREE); }
  // A raw record of the given type and body (its size is added).
  void AddRaw(uint32_t type, const std::vector<uint8_t>& body) {
    const uint32_t size = uint32_t(8 + body.size());
    char* r = static_cast<char*>(std::malloc(size));
    std::memcpy(r, &type, 4);
    std::memcpy(r + 4, &size, 4);
    if (!body.empty()) std::memcpy(r + 8, body.data(), body.size());
    Add(r);
  }

  uint32_t Pen(uint32_t colour, int width) {
    uint32_t ih = 0;
    Add(createpen_set(&ih, m_handles, logpen_set(U_PS_SOLID, point32_set(width, 0), Colour(colour))));
    return ih;
  }
  uint32_t Brush(uint32_t colour) {
    uint32_t ih = 0;
    Add(createbrushindirect_set(&ih, m_handles, logbrush_set(U_BS_SOLID, Colour(colour), 0)));
    return ih;
  }
  uint32_t Font(int height) {
    uint16_t face[] = {'D', 'e', 'j', 'a', 'V', 'u', ' ', 'S', 'a', 'n', 's', 0};
    U_LOGFONT lf = logfont_set(-height, 0, 0, 0, 400, 0, 0, 0, 0, 0, 0, 3, 0, face);
    uint32_t ih = 0;
    Add(extcreatefontindirectw_set(&ih, m_handles, reinterpret_cast<const char*>(&lf), nullptr));
    return ih;
  }
  void Select(uint32_t ih) { Add(selectobject_set(ih, m_handles)); }
  void Rectangle(int l, int t, int r, int b) {
    Add(U_EMRRECTANGLE_set(rectl_set(point32_set(l, t), point32_set(r, b))));
  }
  void Polyline(const std::vector<U_POINTL>& pts) {
    Add(U_EMRPOLYLINE_set(rectl_set(point32_set(0, 0), point32_set(0, 0)), uint32_t(pts.size()), pts.data()));
  }
  void TextColour(uint32_t colour) { Add(U_EMRSETTEXTCOLOR_set(Colour(colour))); }
  void Transparent() { Add(U_EMRSETBKMODE_set(U_TRANSPARENT)); }
  void Text(int x, int y, const std::u16string& text) {
    std::vector<uint32_t> dx(text.size(), 8);
    std::u16string copy = text;
    char* t = emrtext_set(point32_set(x, y), uint32_t(text.size()), 2, copy.data(), U_ETO_NONE,
                          rectl_set(point32_set(0, 0), point32_set(0, 0)), dx.data());
    Add(U_EMREXTTEXTOUTW_set(rectl_set(point32_set(0, 0), point32_set(0, 0)), U_GM_COMPATIBLE, 1, 1,
                             reinterpret_cast<PU_EMRTEXT>(t)));
    std::free(t);
  }
  // A solid 24-bit bitmap of bw x bh pixels stretched into the logical rectangle.
  void Bitmap(int x, int y, int w, int h, int bw, int bh, uint32_t colour) {
    const int stride = (bw * 3 + 3) & ~3;
    std::vector<char> px(size_t(stride) * bh, 0);
    for (int r = 0; r < bh; ++r)
      for (int c = 0; c < bw; ++c) {
        char* p = px.data() + r * stride + 3 * c;
        p[0] = char((colour >> 16) & 255), p[1] = char((colour >> 8) & 255), p[2] = char(colour & 255);
      }
    PU_BITMAPINFO bmi =
        bitmapinfo_set(bitmapinfoheader_set(bw, bh, 1, 24, U_BI_RGB, uint32_t(px.size()), 0, 0, 0, 0), nullptr);
    Add(U_EMRSTRETCHDIBITS_set(rectl_set(point32_set(0, 0), point32_set(0, 0)), point32_set(x, y), point32_set(w, h),
                               point32_set(0, 0), point32_set(bw, bh), U_DIB_RGB_COLORS, U_SRCCOPY, bmi,
                               uint32_t(px.size()), px.data()));
    std::free(bmi);
  }

  // The whole metafile; the header's byte, record and handle counts are filled in (and the
  // scratch file written) by libuemf.
  std::vector<uint8_t> Finish() {
    Add(U_EMREOF_set(0, nullptr, m_track));
    emf_finish(m_track, m_handles);
    const auto* b = reinterpret_cast<const uint8_t*>(m_track->buf);
    return std::vector<uint8_t>(b, b + m_track->used);
  }

 private:
  static U_COLORREF Colour(uint32_t c) { return colorref3_set(c & 255, (c >> 8) & 255, (c >> 16) & 255); }

  EMFTRACK* m_track = nullptr;
  EMFHANDLES* m_handles = nullptr;
};

}  // namespace emf_test
