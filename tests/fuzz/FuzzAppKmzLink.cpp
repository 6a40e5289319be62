// A KML or KMZ link clicked in the attribute tooltip: any downloaded bytes (a damaged or
// hostile archive) and any link text end in an import or the browser, never a crash; the
// "/.." rule never grows a text.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "app/view/ViewLinks.h"
#include "fuzz/FuzzSupport.h"
#include "platform/KwString.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  trh_fuzz::Env();
  // The first line is the link, the rest the downloaded file.
  const std::string_view all(reinterpret_cast<const char*>(data), size);
  const size_t cut = all.find('\n');
  const KwString link = KwUtf8ToUtf16(all.substr(0, cut == std::string_view::npos ? all.size() : cut));
  const std::string_view body = cut == std::string_view::npos ? std::string_view() : all.substr(cut + 1);
  if (CollapseUrlDotDot(link).size() > link.size()) __builtin_trap();
  ViewLinkServices services;
  services.open = [](const KwString&) { return true; };
  services.confirm = [](const KwString&) { return false; };
  services.importKml = [](const KwString&, const KwString&) { return true; };
  services.download = [body](const KwString&) -> std::unique_ptr<CFile> {
    auto file = std::make_unique<CMemFile>(1024);
    file->Write(body.data(), uint32_t(body.size()));
    file->SeekToBegin();
    return file;
  };
  OnTipLinkClick(nullptr, _ITEMID{}, u"https://h/a/../" + link + u".kmz", services);
  return 0;
}
