#include "render/label/HtmlLabelDrawer.h"

#include <mutex>
#include <utility>

#include "platform/KwFormat.h"

namespace {

std::mutex& FactoryMutex() {
  static std::mutex m;
  return m;
}

HtmlLabelDrawer::Factory& TheFactory() {
  static HtmlLabelDrawer::Factory f;
  return f;
}

}  // namespace

void HtmlLabelDrawer::SetFactory(Factory factory) {
  std::lock_guard<std::mutex> lock(FactoryMutex());
  TheFactory() = std::move(factory);
}

std::unique_ptr<HtmlLabelDrawer> HtmlLabelDrawer::Create() {
  Factory f;
  {
    std::lock_guard<std::mutex> lock(FactoryMutex());
    f = TheFactory();
  }
  return f ? f() : nullptr;
}

void BuildLabelCss(KwString& css, double pointSize, KwStringView fontFace, COLORREF colour) {
  const unsigned r = GetRValue(colour), g = GetGValue(colour), b = GetBValue(colour);
  const KwString face(fontFace);
  // Sizes scale as pointSize * n / 10, the multiplication first.
  auto sized = [&](const char16_t* format, double n) {
    css += KwFormat(format, n == 10 ? pointSize : pointSize * n / 10, r, g, b, face);
    css += u"\r\n";
  };
  sized(u"body {font-size: %.2fpt; color:#%02x%02x%02x; font-family:\"%s\"}", 10);
  sized(u"p {font-size: %.2fpt; color:#%02x%02x%02x; font-family:\"%s\"; font-weight:bold}", 10);
  sized(u"h1 {font-size: %.2fpt; color:#%02x%02x%02x; font-family:\"%s\"; font-weight:bold}", 14);
  sized(u"h2 {font-size: %.2fpt; color:#%02x%02x%02x; font-family:\"%s\"; font-weight:bold}", 13);
  sized(u"h3 {font-size: %.2fpt; color:#%02x%02x%02x; font-family:\"%s\"; font-weight:bold}", 12);
  sized(u"h4 {font-size: %.2fpt; color:#%02x%02x%02x; font-family:\"%s\"; font-weight:normal}", 10);
  sized(u"h5 {font-size: %.2fpt; color:#%02x%02x%02x; font-family:\"%s\"; font-weight:normal}", 9);
  sized(u"h6 {font-size: %.2fpt; color:#%02x%02x%02x; font-family:\"%s\"; font-weight:normal}", 6.5);
  css += KwFormat(u"pre {font-size: %.2fpt; font-family:\"%s\";}", pointSize * 9 / 10, face);
  css += u"\r\n";
  css += KwFormat(u"code {color:#990000; font-family:\"%s\"}", face);
  css += u"\r\n";
  css += u"sub {font-size:65%; vertical-align:bottom}\r\n";
  css += u"sup {font-size:65%; vertical-align:top}\r\n";
  css += u"big {font-size:125%}\r\n";
  css += u"small {font-size:75%}\r\n";
  css += u".cpp-comment {color:green; font-style:italic}\r\n";
}
