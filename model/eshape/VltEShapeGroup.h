#pragma once
// The group element of the free-drawing layer (type 1001): a list of other elements of the
// same layer, named by their element ids. Groups are kept, read, written and copied; they
// are neither drawn nor hit. A group resolves its members through the layer it belongs to,
// which it names by the layer's run-time id.
#include "model/eshape/VltEShapeElm.h"

class VltEShape;

class VltEShapeGroup : public VltEShapeElm {
 public:
  // Type stays 0 until a reader sets it.
  explicit VltEShapeGroup(int32_t layerId = 0, bool newIdentity = false);

  int Write(CFile& file) const override;
  // The member count is checked against the bytes left before anything is allocated.
  int Read(CFile& file) override;
  // The union of the members' extents (a member group contributes its own union); 1 when
  // a member had one. Each group is walked once, so groups that reach themselves end.
  int GetExtent(_FRECT* rect) override;
  // A copy in the same layer with its Par and Layer cleared (Clone keeps uID and uTm).
  std::unique_ptr<VltEShapeElm> Clone() const override;
  // The members that are still live, by their uID; 0 and nothing written when the layer
  // is gone.
  int WriteXml(KwXmlWrite& writer, int depth) const override;

  // The "Group" element: its "member" children name uIDs that are looked up among the
  // elements the layer already holds. 1 when at least one was found; 0 when the layer is
  // gone.
  int ReadGroupXml(const COXParserElement* element);

  VltEShape* GetShapeLayer() const;

  KwArray<int32_t, int32_t> members;  // element ids, in order
  int32_t layerId = 0;                // run-time id of the VltEShape
};
