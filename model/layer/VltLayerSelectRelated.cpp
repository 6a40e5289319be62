// Moving a selection from one item kind of a layer to the related items of another.
#include <cstdlib>

#include "model/layer/VltLayer.h"
#include "model/layer/VltLayerPick.h"

namespace {
bool Selected(const VltItemHead* item, uint32_t mask) { return item && item->IsLive() && (item->Flags & mask); }
bool Excluded(const VltPol* pol) { return (pol->Flags & kVltFlagExcluded) != 0; }
}  // namespace

int32_t VltLayer::SelectRelated(uint32_t mask, int32_t code, const double* tolerance, int32_t add, int32_t sync) {
  if (code < 0 || code > 18) return 0;
  if ((code == 17 || code == 18) && !tolerance) return 0;
  KwIntArray ids;
  int32_t count = 0;
  int32_t target = 0;  // kind whose database selection follows
  const int32_t addOption = add ? 0x1 : 0;

  switch (code) {
    case 0:
    case 1:
    case 2:
      for (int32_t a = 1; a <= m_arcs.Count; ++a) {
        const VltArc* arc = GetArc(a);
        if (!Selected(arc, mask)) continue;
        if (code != 1) ids.Add(arc->N1), ++count;
        if (code != 0) ids.Add(arc->N2), ++count;
      }
      FlagItemsByIdArray(kVltKindNode, mask, ids, addOption);
      target = kVltKindNode;
      break;
    case 3:
    case 4:
    case 5:
      for (int32_t n = 1; n <= m_nodes.Count; ++n) {
        const VltNode* node = GetNode(n);
        if (!Selected(node, mask)) continue;
        for (int32_t i = 0; i < node->ArcCount; ++i) {
          const int32_t b = node->Arcs[i];
          if ((code == 3 && b <= 0) || (code == 4 && b >= 0)) continue;
          ids.Add(std::abs(b));
          ++count;
        }
      }
      FlagItemsByIdArray(kVltKindArc, mask, ids, addOption);
      target = kVltKindArc;
      break;
    case 6:
    case 15: {
      if (code == 15) LinkArcsToPols(false);
      for (int32_t p = 1; p <= m_pols.Count; ++p) {
        const VltPol* pol = GetPol(p);
        if (!Selected(pol, mask) || Excluded(pol)) continue;
        ++count;
        for (int32_t i = 0; i < pol->PBACount; ++i) {
          const int32_t b = pol->PBA[i];
          if (code == 15) {
            // Only arcs whose other side is open or another marked polygon.
            const VltArc* arc = GetArc(std::abs(b), true);
            if (!arc) continue;
            const VltPol* other = GetPol(b > 0 ? arc->LA : arc->RA);
            if (other && !(other->Flags & kVltFlagMark)) continue;
          }
          ids.Add(std::abs(b));
        }
      }
      FlagItemsByIdArray(kVltKindArc, mask, ids, addOption);
      target = kVltKindArc;
      break;
    }
    case 7:
      for (int32_t t = 1; t <= m_pnts.Count; ++t) {
        const VltPnt* pnt = GetPnt(t);
        if (!pnt) continue;
        int32_t pol = 0;
        if (PolType == 0) {
          pol = HitPol(pnt->Pos, 0, 0);
          if (pol <= 0) continue;
          ++count;
          if (ItemHasFlags(kVltKindPol, pol, mask)) ids.Add(t);
          continue;
        }
        for (int32_t p = 1; p <= m_pols.Count && pol == 0; ++p) {
          const VltPol* cand = GetPol(p);
          if (!cand || Excluded(cand) || (add && !(cand->Flags & mask))) continue;
          if (HitPolBox(pnt->Pos, p, 0) > 0) pol = p;
        }
        if (pol == 0) continue;
        ++count;
        if (add || ItemHasFlags(kVltKindPol, pol, mask)) ids.Add(t);
      }
      // The points follow the polygons exactly: those not taken lose the mask even with add.
      FlagItemsByIdArray(kVltKindPnt, mask, ids, 0);
      target = kVltKindPnt;
      break;
    case 8:
      for (int32_t t = 1; t <= m_pnts.Count; ++t) {
        const VltPnt* pnt = GetPnt(t);
        if (!Selected(pnt, mask)) continue;
        if (PolType == 0) {
          const int32_t pol = HitPol(pnt->Pos, 0, 0);
          if (pol > 0) ids.Add(pol), ++count;
          continue;
        }
        for (int32_t p = 1; p <= m_pols.Count; ++p) {
          const VltPol* cand = GetPol(p);
          if (cand && !Excluded(cand) && HitPolBox(pnt->Pos, p, 0) > 0) ids.Add(p), ++count;
        }
      }
      FlagItemsByIdArray(kVltKindPol, mask, ids, addOption);
      target = kVltKindPol;
      break;
    case 9:
    case 10:
      if (!add) SetAllItemFlags(kVltKindPol, mask, 0);
      count = FlagPolsByArcs(mask, code == 9);
      target = kVltKindPol;
      break;
    case 11:
      count = MarkChildPols(0, add != 0);
      target = kVltKindPol;
      break;
    case 12:
      count = MarkParentPols(0, add != 0);
      target = kVltKindPol;
      break;
    case 13: {
      KwIntArray arcsBefore, polsGrown;
      CollectFlagged(kVltKindArc, mask, arcsBefore);
      count += FlagPolArcs(mask);
      count += MarkParentPols(0, true);
      MarkChildPols(0, true);
      CollectFlagged(kVltKindPol, mask, polsGrown);
      count += FlagPolsByArcs(mask, true);
      FlagItemsByIdArray(kVltKindPol, mask, polsGrown, 0x1);
      FlagItemsByIdArray(kVltKindArc, mask, arcsBefore, 0);
      target = kVltKindPol;
      break;
    }
    case 14:
      for (int32_t n = 1; n <= m_nodes.Count; ++n) m_nodes.Items[n].Mark = 0;
      for (int32_t a = 1; a <= m_arcs.Count; ++a) {
        const VltArc* arc = GetArc(a);
        if (!Selected(arc, mask)) continue;
        const int32_t n1 = arc->N1, n2 = arc->N2;
        count += MarkConnected(n1);
        count += MarkConnected(n2);
      }
      for (int32_t n = 1; n <= m_nodes.Count; ++n) m_nodes.Items[n].Mark = 0;
      target = kVltKindArc;
      break;
    case 16:
      if (!add) SetAllItemFlags(kVltKindArc, kVltFlagMark, 0);
      for (int32_t p = 1; p <= m_pols.Count; ++p) {
        const VltPol* pol = GetPol(p);
        if (!pol || Excluded(pol) || !(pol->Flags & kVltFlagMark)) continue;
        for (int32_t c = 0; c < pol->PCHCount; ++c) {
          const VltPol* hole = GetPol(pol->PCH[c]);
          if (!hole) continue;
          for (int32_t i = 0; i < hole->PBACount; ++i) {
            if (VltArc* arc = GetArc(std::abs(hole->PBA[i]))) arc->Flags |= kVltFlagMark;
            ++count;
          }
        }
      }
      target = kVltKindArc;
      break;
    case 17:
    case 18: {
      double tx = 0, ty = 0;
      PaperLengthToNativeXY(*tolerance, &tx, &ty);
      if (code == 17) {
        for (int32_t t = 1; t <= m_pnts.Count; ++t) {
          const VltPnt* pnt = GetPnt(t);
          if (!pnt) continue;
          KwIntArray arcs;
          std::vector<double> distances;
          std::vector<_FPOINT> points;
          if (PickArcsBySegment(pnt->Pos, 0x1, tx, ty, arcs, distances, points) > 0) ids.Add(t), ++count;
        }
        FlagItemsByIdArray(kVltKindPnt, mask, ids, addOption);
        target = kVltKindPnt;
      } else {
        for (int32_t t = 1; t <= m_pnts.Count; ++t) {
          const VltPnt* pnt = GetPnt(t);
          if (!Selected(pnt, mask)) continue;
          std::vector<_ITEMIDEx> hits;
          PickItems(pnt->Pos, 0x2, {tx, ty, 0}, hits, true, false, false, 0, false, 0);
          for (const _ITEMIDEx& h : hits) ids.Add(h.ItemId);
        }
        FlagItemsByIdArray(kVltKindArc, mask, ids, addOption);
        target = kVltKindArc;
      }
      break;
    }
  }
  if ((sync & 0x1) && (mask & kVltFlagMark) && target) SyncDbSelection(target);
  return count;
}
