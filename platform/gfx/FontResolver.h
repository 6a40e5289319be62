#pragma once
// Fonts and text: the stored font record (LOGFONTW) resolved to a Pango font, with a
// face-name substitution table from the face names the system's files store to installed
// families, text layouts for drawing and measuring, and the text-measurer interface that
// label layout takes (with a deterministic fake for tests).
#include <cairo.h>
#include <pango/pangocairo.h>

#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <tuple>
#include <vector>

#include "platform/KwRecords.h"
#include "platform/KwString.h"

namespace gfx {

struct TextMetrics {
  int height = 0;  // ascent + descent
  int ascent = 0;
  int descent = 0;
  int internalLeading = 0;
  int externalLeading = 0;
  int aveCharWidth = 0;
  int maxCharWidth = 0;
};

// A LOGFONTW worked out for Pango at a device resolution.
struct ResolvedFont {
  std::string family;         // installed family the face maps to
  double emPixels = 0;        // em height in device pixels
  double xScale = 1;          // from lfWidth (1 when 0)
  double escapementDeg = 0;   // counter-clockwise on the screen
  bool vertical = false;      // "@" face
  bool underline = false;
  bool strikeOut = false;
  int weight = 400;
  bool italic = false;
  cairo_antialias_t antialias = CAIRO_ANTIALIAS_GRAY;
};

class FontResolver {
 public:
  // The process-wide resolver with the built-in substitution table.
  static FontResolver& Instance();

  // The installed family a stored face name maps to (case-insensitive; "@" ignored);
  // names missing from the table are handed to fontconfig as they are.
  std::string FamilyFor(KwStringView face) const;
  void SetSubstitute(KwStringView face, const std::string& family);
  ResolvedFont Resolve(const LOGFONTW& lf, int dpi) const;

  // Ascent, descent and average character width of a resolved font, in Pango units.
  struct FontMetricsUnits {
    int ascent = 0, descent = 0, approximateCharWidth = 0;
  };
  // Loading metrics makes Pango open the font and shape a sample text, so they are kept
  // per family, size and style.
  FontMetricsUnits Metrics(const ResolvedFont& f) const;

  // Goes up whenever the substitution table changes; layouts made before are stale.
  unsigned Generation() const { return m_generation.load(std::memory_order_relaxed); }

 private:
  FontResolver();
  double CellToEmRatio(const std::string& family, int weight, bool italic) const;

  using MetricsKey = std::tuple<std::string, double, int, bool>;  // family, em pixels, weight, italic

  mutable std::mutex m_mutex;
  std::map<KwString, std::string> m_faces;                 // lower-cased face -> family
  mutable std::map<std::string, double> m_cellRatio;       // family/style -> em / (ascent + descent)
  mutable std::map<MetricsKey, FontMetricsUnits> m_metrics;
  std::atomic<unsigned> m_generation{0};
};

// A Pango layout of one text in one font, on a Cairo context or for measuring only.
class TextLayout {
 public:
  TextLayout(cairo_t* cr, const LOGFONTW& lf, int dpi, KwStringView text);
  ~TextLayout();
  TextLayout(const TextLayout&) = delete;
  TextLayout& operator=(const TextLayout&) = delete;

  PangoLayout* Get() const { return m_layout; }
  const ResolvedFont& Font() const { return m_font; }
  // Logical width and height in device pixels (before rotation, after the width scale).
  SIZE Extent() const;
  int Baseline() const;  // pixels from the top of the cell
  TextMetrics Metrics() const;
  // Wraps at `width` pixels (word first, then character); -1 turns wrapping off.
  void SetWrapWidth(int width);
  void SetAlignment(PangoAlignment a);
  // Brings a layout made on a Cairo context up to date with that context's transform.
  // Pango takes every update as a change and lays the text out again, so the update is
  // made only when the transform's linear part (all Pango keeps of it) differs.
  void FollowCairo(cairo_t* cr) const;

 private:
  ResolvedFont m_font;
  PangoContext* m_context = nullptr;
  PangoLayout* m_layout = nullptr;
};

// The layouts of the last few texts a context drew or measured. Edges and shadows draw one
// text dozens of times at small offsets; keeping its layout means it is resolved and shaped
// once. A layout made on a Cairo context is brought up to date with that context (its
// transform and font options) each time it is handed out, as a new one made there would be.
// One cache serves one Cairo context: Clear it when the context is replaced.
class TextLayoutCache {
 public:
  // The layout of `text` in `lf` at `dpi`, on `cr` (null: for measuring only). Valid until
  // the next call; the caller must not change its wrapping or alignment.
  TextLayout& Get(cairo_t* cr, const LOGFONTW& lf, int dpi, KwStringView text);
  void Clear() { m_entries.clear(); }

 private:
  struct Entry {
    LOGFONTW lf;
    int dpi = 0;
    bool onCairo = false;
    unsigned generation = 0;
    KwString text;
    std::unique_ptr<TextLayout> layout;
  };
  static constexpr size_t kCapacity = 8;
  std::vector<Entry> m_entries;  // most recently used first
};

class TextMeasurer {
 public:
  virtual ~TextMeasurer() = default;
  virtual SIZE Extent(const LOGFONTW& lf, KwStringView text) const = 0;
  virtual TextMetrics Metrics(const LOGFONTW& lf) const = 0;
};

// Measures with Pango at a fixed resolution.
class PangoTextMeasurer : public TextMeasurer {
 public:
  explicit PangoTextMeasurer(int dpi = 96) : m_dpi(dpi) {}
  SIZE Extent(const LOGFONTW& lf, KwStringView text) const override;
  TextMetrics Metrics(const LOGFONTW& lf) const override;

 private:
  int m_dpi;
};

// Fixed metrics worked out by hand: the cell height h is |lfHeight| (12 when 0); a
// half-width character (below U+0100 or half-width katakana) is h/2 wide, any other h;
// ascent is h*4/5 (integer), descent the rest.
class FakeTextMeasurer : public TextMeasurer {
 public:
  SIZE Extent(const LOGFONTW& lf, KwStringView text) const override;
  TextMetrics Metrics(const LOGFONTW& lf) const override;
  static bool IsHalfWidth(char16_t c);
};

}  // namespace gfx
