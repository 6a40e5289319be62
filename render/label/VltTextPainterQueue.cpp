// The queues of recorded labels and the vertical shift that moves a queued label clear of
// the labels before it.
#include <algorithm>

#include "render/label/LabelRectList.h"
#include "render/label/VltTextPainter.h"

void VltTextPainter::QueueDeferredLabel(const VltLabelRecord& record) { deferred.push_back(record); }

void VltTextPainter::QueueDrawnLabel(const VltLabelRecord& record) {
  if (!dropDrawnLabels) drawn.push_back(record);
}

int32_t VltTextPainter::AddLabelTextBox(const LabelBoxStyle* box) {
  if (!box) return 0;
  const LabelBoxStyle copy = *box;  // the box may be an entry of the list itself
  labelBoxes.push_back(copy);
  return static_cast<int32_t>(labelBoxes.size());
}

int64_t VltTextPainter::AddLabelText(KwStringView text) {
  // The heap keeps its text until the terminator, so a text is stored up to its first one.
  const size_t end = text.find(u'\0');
  const KwString copy(end == KwStringView::npos ? text : text.substr(0, end));  // may lie in the heap itself
  return textHeap->AddText(KwStringView(copy));
}

KwStringView VltTextPainter::GetLabelText(int64_t offset) const {
  if (offset <= 0 || offset > UINT32_MAX) return {};
  return textHeap->GetText(static_cast<uint32_t>(offset));
}

bool VltTextPainter::LabelsOverlapY(int32_t i, int32_t j) const {
  const RECT& a = deferred[i].bounds;
  const RECT& b = deferred[j].bounds;
  return RangesOverlap(a.top, a.bottom, b.top, b.bottom);
}

bool VltTextPainter::LabelsOverlapX(int32_t i, int32_t j) const {
  const RECT& a = deferred[i].bounds;
  const RECT& b = deferred[j].bounds;
  return RangesOverlap(a.left, a.right, b.left, b.right);
}

int32_t VltTextPainter::ShiftLabelClear(int32_t i) {
  constexpr int kMaxLooked = 100;
  constexpr int kMaxHits = 10;
  int hits = 0, looked = 0;
  int32_t minTop = 0, maxBottom = 0;
  for (int32_t j = i - 1; j >= 0 && looked < kMaxLooked && hits < kMaxHits; --j, ++looked) {
    if (!LabelsOverlapY(j, i) || !LabelsOverlapX(j, i)) continue;
    const RECT& b = deferred[j].bounds;
    minTop = hits == 0 ? b.top : std::min(minTop, b.top);
    maxBottom = hits == 0 ? b.bottom : std::max(maxBottom, b.bottom);
    ++hits;
  }
  if (hits == 0) return 0;
  VltLabelRecord& r = deferred[i];
  const int32_t h = r.bounds.bottom - r.bounds.top;
  const int32_t oldTop = r.bounds.top;
  if (r.bounds.top > minTop) {
    r.bounds.top = maxBottom + h / 3;
    r.bounds.bottom = r.bounds.top + h;
  } else {
    r.bounds.bottom = minTop - h / 3;
    r.bounds.top = r.bounds.bottom - h;
  }
  const int32_t d = r.bounds.top - oldTop;
  r.anchor.y += d;
  r.moveY += d;
  return 1;
}

void VltTextPainter::SortDeferredByTop() {
  std::stable_sort(deferred.begin(), deferred.end(),
                   [](const VltLabelRecord& a, const VltLabelRecord& b) { return a.bounds.top < b.bounds.top; });
}

void VltTextPainter::SortDeferredByOrder() {
  std::stable_sort(deferred.begin(), deferred.end(),
                   [](const VltLabelRecord& a, const VltLabelRecord& b) { return a.orderKey < b.orderKey; });
}
