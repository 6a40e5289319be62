// A drawing-shape set as GeoJSON bytes: in a byte vector and on the clipboard under the
// program's private format.
#include "foundation/KwClipboardAccess.h"
#include "foundation/KwFile.h"
#include "foundation/KwStartup.h"
#include "model/render/RenderParams.h"
#include "model/shapes/TRShape.h"

int32_t TRShape::SaveToBuffer(std::vector<uint8_t>& buffer) const {
  const std::string text = GeoJsonText();
  buffer.assign(text.begin(), text.end());
  return int32_t(buffer.size());
}

int32_t TRShape::LoadFromBuffer(const std::vector<uint8_t>& buffer) {
  RemoveAll();
  return ReadJsonText(std::string_view(reinterpret_cast<const char*>(buffer.data()), buffer.size()), nullptr);
}

int32_t TRShape::CopyToClipboard() const {
  KwClipboardAccess* clipboard = KwFindClipboardAccess();
  const uint32_t format = g_cfTrShape();
  if (!clipboard || format == 0) return 0;
  std::vector<uint8_t> bytes;
  SaveToBuffer(bytes);
  const int32_t size = int32_t(bytes.size());
  if (!clipboard->SetData({{format, std::move(bytes)}})) return 0;
  return size;
}

std::unique_ptr<TRShape> TRShape::PasteFromClipboard() {
  KwClipboardAccess* clipboard = KwFindClipboardAccess();
  const uint32_t format = g_cfTrShape();
  if (!clipboard || format == 0) return nullptr;
  std::optional<std::vector<uint8_t>> bytes = clipboard->GetData(format);
  if (!bytes) return nullptr;
  // The block may be longer than the text; the rest is zero.
  size_t size = bytes->size();
  while (size > 0 && (*bytes)[size - 1] == 0) --size;
  auto set = std::make_unique<TRShape>();
  if (!set->ReadJsonText(std::string_view(reinterpret_cast<const char*>(bytes->data()), size), nullptr)) return nullptr;
  return set;
}

int32_t TRShape::CanPaste() {
  KwClipboardAccess* clipboard = KwFindClipboardAccess();
  const uint32_t format = g_cfTrShape();
  return clipboard && format != 0 && clipboard->HasFormat(format) ? 1 : 0;
}

RenderParams* TRShape::GetSymbolSource() const {
  return m_symbolSourceId ? RenderParams::FromId(m_symbolSourceId) : nullptr;
}
