// A rendering-parameter set outside a project file: saved to a file of its own (binary,
// or XML for ".vltpex"), duplicated through a memory file, and the built-in system
// palette loaded and merged into a set for the codes it does not cover.
#include <memory>
#include <mutex>

#include "foundation/KwFile.h"
#include "foundation/KwPath.h"
#include "foundation/KwResourceModules.h"
#include "model/render/RenderParams.h"
#include "platform/KwLastError.h"
#include "platform/Runtime.h"
#include "platform/KwString.h"

bool RenderParams::SaveFile(const KwString& path, int32_t* error, KwProgress* progress) {
  KwString extension;
  KwSplitPathW(path, nullptr, nullptr, nullptr, &extension);
  extension = KwAsciiLower(extension);
  // A page is no form of a set: nothing is written.
  if (extension == u".htm" || extension == u".html") return false;
  if (extension == u".vltpex") return SaveXmlFile(path, error, progress, 0);
  return VltBase::SaveFile(path, error, progress);
}

RenderParams* RenderParams::Dup(const RenderParams* source) {
  if (!source) return nullptr;
  auto copy = std::make_unique<RenderParams>();
  KwMemFile memory;
  // The source's modified flag and change serial stay as they are: a duplicate is no save.
  int32_t code = 0;
  source->WriteBinaryData(memory, &code, -1);
  memory.SeekToBegin();
  copy->ReadBody(memory, &code, nullptr);
  copy->SetNoFile(1);
  return copy.release();
}

RenderParams* RenderParams::LoadSystemPalette() {
  Runtime* runtime = Runtime::Current();
  KwResourceModules* modules = runtime ? runtime->Find<KwResourceModules>() : nullptr;
  std::unique_ptr<CFile> resource;
  if (modules) {
    resource = modules->OpenResource(u"SystemPalette", u"RenderParams-CPZ");
    if (!resource) resource = modules->OpenResource(u"SystemPalette", u"RenderParams");
  }
  if (!resource) return Create();
  std::unique_ptr<RenderParams> set(Create());
  if (!set) return nullptr;
  int32_t code = 0;
  VltNotifyLevelScope quiet(0);
  if (!set->ReadBinary(*resource, &code, nullptr, kMaskSystemPalette)) {
    KwSetLastError(kKwErrBadFormat, u"the built-in system palette cannot be read");
    return nullptr;
  }
  return set.release();
}

namespace {

// The built-in palette parsed once per run: the packed resource never changes while the
// program runs, and every lookup of a project's default set merges from it.
struct BuiltInPaletteCache {
  std::once_flag once;
  std::unique_ptr<RenderParams> set;
};

const RenderParams* BuiltInSystemPalette() {
  Runtime* runtime = Runtime::Current();
  if (!runtime) return nullptr;
  BuiltInPaletteCache& cache = runtime->Get<BuiltInPaletteCache>();
  std::call_once(cache.once, [&] { cache.set.reset(RenderParams::LoadSystemPalette()); });
  return cache.set.get();
}

}  // namespace

void RenderParams::MergeSystemPalette(int flags) {
  const RenderParams* source = nullptr;
  if (!(flags & 1)) {
    if (RenderParamsProjectHook* hook = RenderParamsGetProjectHook()) {
      source = hook->GetSystemDefaultRenderParams();
      if (source == this) source = nullptr;
    }
  }
  if (!source) source = BuiltInSystemPalette();
  if (!source) return;
  const bool wasModified = IsModified();
  for (const PenEntry& e : source->ArcPens)
    if (!GetArcPen(e.Style.Range0, 1, nullptr)) AddArcPens(&e.Style, 1, 0);
  SortArcPens(1);
  for (int c = GetArcPenCount() - 1; c >= 1; --c) {
    const ArcPen& a = ArcPens[size_t(c)].Style;
    const ArcPen& b = ArcPens[size_t(c - 1)].Style;
    if (a.Range0 == b.Range0 && a.Range1 == b.Range1) RemoveArcPen(c);
  }
  for (const BrushEntry& e : source->PolBrushes)
    if (!GetPolBrush(e.Style.Range0, 1, nullptr)) AddPolBrushes(&e.Style, 1, 0);
  for (const PointEntry& e : source->PntPats)
    if (!GetPntPat(e.Style.Range0, 1, nullptr)) AddPntPats(&e.Style, 1, 0);
  if (!wasModified) SetModified(0);
}
