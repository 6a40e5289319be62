#pragma once
// The painter's view of a project's wide-area vector set: an adapter over VltWaLine and
// its slots that answers the painter's wide-area interface (visible slots in drawing
// order, each record's counts, display blocks and extent, and its layers loaded for the
// view: whole files, ".wnav" parts or database tables). Installed on a Runtime by
// `InstallWideAreaPainting`.
#include <map>
#include <memory>

#include "render/paint/VltPaintNeighbours.h"
#include "render/paint/VltPaintWideArea.h"

class Runtime;
class VltWaLine;

class VltWideAreaPainting : public VltPaintWideAreaSource {
 public:
  VltWideAreaPainting();
  ~VltWideAreaPainting() override;
  // The view of the painted project's set, rebuilt on every call (the set may have changed
  // since the last step); null when the project has no set.
  VltPaintWideArea* WideAreaSet(VltPaint& paint) override;

  class SetView;

 private:
  // One view per set, so that background projects' sets do not replace each other's.
  std::map<const VltWaLine*, std::unique_ptr<SetView>> m_views;
};

void InstallWideAreaPainting(Runtime& runtime);
