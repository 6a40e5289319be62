#pragma once
// A device context that logs every primitive with the state it was drawn with (pen, brush,
// font, colours, alignment, clip, transform) and can forward everything to a real one, so
// that drawing logic is tested by the calls it makes. Dump() gives stable text, one line
// per call.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/gfx/DC.h"

namespace gfx {

struct RecordedCall {
  std::string context;  // "dc" or the memory context's name ("mem1", ...)
  std::string name;     // primitive name
  std::string args;     // its arguments as text
  std::string state;    // the state that matters for it as text
  DcState snapshot;     // the whole state at the call

  std::string Line() const;
};

class RecordingDC : public DC {
 public:
  // `target` (not owned, may be null) receives every call as well; without one, text is
  // measured by `measurer` (the fake one when null).
  explicit RecordingDC(DC* target = nullptr, int dpi = 96, const TextMeasurer* measurer = nullptr);

  const std::vector<RecordedCall>& Calls() const { return *m_log; }
  // Calls named `name` (all when empty).
  std::vector<RecordedCall> Calls(const std::string& name) const;
  std::string Dump() const;
  void Clear() { m_log->clear(); }
  DC* Target() const { return m_target; }
  const std::string& Name() const { return m_name; }
  // Calls named `name` report failure (and are not forwarded) the next `times` times, or
  // always when times is negative, so that tests reach callers' failure paths.
  void FailCalls(const std::string& name, int times = -1) { (*m_failing)[name] = times; }
  // Logs a call made by another drawing object on this context (the anti-aliased context
  // logs as "gp"); false when the call is set to fail.
  bool RecordExternal(const std::string& context, const std::string& name, const std::string& args,
                      const std::string& state);

  void SetDpi(int dpi) override;
  SIZE SurfaceSize() const override;
  int SaveDC() override;
  bool RestoreDC(int level) override;
  Pen SelectObject(const Pen& pen) override;
  Brush SelectObject(const Brush& brush) override;
  Font SelectObject(const Font& font) override;
  COLORREF SetTextColor(COLORREF c) override;
  COLORREF SetBkColor(COLORREF c) override;
  BkMode SetBkMode(BkMode m) override;
  uint32_t SetTextAlign(uint32_t align) override;
  FillMode SetPolyFillMode(FillMode m) override;
  int SetStretchBltMode(int m) override;
  bool SetWorldTransform(const Xform& x) override;
  POINT SetBrushOrg(int x, int y) override;
  int SelectClipRgn(const Region* rgn, RegionOp mode = RGN_COPY) override;
  int IntersectClipRect(int left, int top, int right, int bottom) override;
  POINT MoveTo(int x, int y) override;

  bool LineTo(int x, int y) override;
  bool Polyline(const POINT* pts, int count) override;
  bool PolyPolyline(const POINT* pts, const int* counts, int polylines) override;
  bool Polygon(const POINT* pts, int count) override;
  bool PolyPolygon(const POINT* pts, const int* counts, int polygons) override;
  bool Rectangle(int left, int top, int right, int bottom) override;
  bool Ellipse(int left, int top, int right, int bottom) override;
  bool Pie(int left, int top, int right, int bottom, int x1, int y1, int x2, int y2) override;
  COLORREF SetPixel(int x, int y, COLORREF c) override;
  COLORREF GetPixel(int x, int y) const override;
  bool FillRgn(const Region& rgn, const Brush& brush) override;
  bool PatBlt(int x, int y, int w, int h, uint32_t rop) override;
  bool TextOut(int x, int y, KwStringView text) override;
  SIZE GetTextExtent(KwStringView text) const override;
  TextMetrics GetTextMetrics() const override;
  int DrawText(KwStringView text, RECT& rc, uint32_t format) override;
  bool BitBlt(int x, int y, int w, int h, DC& src, int sx, int sy, uint32_t rop) override;
  bool StretchBlt(int x, int y, int w, int h, DC& src, int sx, int sy, int sw, int sh, uint32_t rop) override;
  bool MaskBlt(int x, int y, int w, int h, DC& src, int sx, int sy, const Bitmap& mask, int mx, int my,
               uint32_t rop4) override;
  bool AlphaBlend(int x, int y, int w, int h, DC& src, int sx, int sy, int sw, int sh, uint8_t constAlpha,
                  bool perPixel) override;
  int StretchDIBits(int x, int y, int w, int h, int sx, int sy, int sw, int sh, const DibView& dib,
                    uint32_t rop) override;
  bool PlgBlt(const POINT points[3], DC& src, int sx, int sy, int w, int h) override;
  std::unique_ptr<DC> CreateCompatibleDC() const override;
  std::shared_ptr<Bitmap> SelectBitmap(std::shared_ptr<Bitmap> bitmap) override;
  Bitmap* SelectedBitmap() const override;
  cairo_t* Native() override { return m_target ? m_target->Native() : nullptr; }

 private:
  enum Kind { kLine, kShape, kFill, kPattern, kText, kBlit, kPixel };
  bool Record(const std::string& name, const std::string& args, Kind kind);
  std::string StateText(Kind kind) const;
  static DC& Forwarded(DC& src);
  static std::string SourceName(const DC& src);

  std::shared_ptr<std::vector<RecordedCall>> m_log;
  std::shared_ptr<std::map<std::string, int>> m_failing;
  std::shared_ptr<int> m_memoryCount;
  std::string m_name = "dc";
  DC* m_target;
  std::unique_ptr<DC> m_ownedTarget;  // a memory context's forwarded twin
  const TextMeasurer* m_measurer;
  std::shared_ptr<Bitmap> m_bitmap;
};

// Text forms used in dumps.
std::string PenText(const Pen& pen);
std::string BrushText(const Brush& brush);
std::string FontText(const Font& font);
std::string RopText(uint32_t rop);

}  // namespace gfx
