// The project XML form: one <VltProject> document holding the project's layers, tables and
// both their folder shapes, rendering-parameter sets, display modes, system palette,
// script and background-project references. Every contained object writes and reads its
// own element; the project writes the sections around them and, while reading, creates
// the objects that read the elements inside it.
#include <deque>

#include "foundation/KwProgress.h"
#include "model/base/VltBaseParser.h"
#include "model/base/VltXmlWrite.h"
#include "model/project/VltFolderXml.h"
#include "model/project/VltMgr.h"
#include "xml/KwXmlValue.h"

namespace {

// The key the project script is scrambled with in the XML form; fixed, shared by the
// writer and the reader.
const KwString kProjectScriptKey = u"VltPrjScr";

const COXAttribute* FindAttribute(const COXParserElement* element, KwStringView name) {
  for (size_t i = 0; i < element->NumAttributes(); ++i)
    if (XmlNameIs(element->GetAttribute(i)->GetName(), name)) return element->GetAttribute(i);
  return nullptr;
}

// Takes every item out of the tree (flat order) without deleting it.
template <class T>
std::deque<T*> TakeAllItems(VltFolder<T>& root) {
  std::deque<T*> pending;
  while (root.GetItemCount(kVltFolderWholeTree) > 0) {
    T* item = root.GetItemAt(0);
    if (!root.RemoveItemAt(0, false)) break;
    pending.push_back(item);
  }
  return pending;
}

// Rebuilds a tree's shape from its folder element. Items the description does not claim
// stay in the root, after the claimed ones, rather than being lost.
template <class T>
void RebuildTree(const COXParserElement* element, VltFolder<T>& root, const char16_t* childElement) {
  std::deque<T*> pending = TakeAllItems(root);
  ReadFolderXml(*element, root, pending, childElement);
  for (T* item : pending)
    if (item && !root.AddItem(item) && root.GetOwnsItems()) delete item;
  root.SetModifiedTree(0, true, kVltFolderWholeTree);
}

// Brackets the writer's "Picture" option for a section and puts the old value back.
class OptionScope {
 public:
  OptionScope(KwXmlWrite& writer, const char16_t* name, int32_t value)
      : m_writer(writer), m_name(name), m_saved(writer.GetOption(name)) {
    writer.SetOption(m_name, value);
  }
  ~OptionScope() { m_writer.SetOption(m_name, m_saved); }

 private:
  KwXmlWrite& m_writer;
  KwString m_name;
  int32_t m_saved;
};

void WriteScript(KwXmlWrite& w, int32_t level, const KwString& text, int32_t encode) {
  w.PrintLine(level + 1, u"<ProjectScript>");
  w.PrintLine(level + 2, u"<Script Encode=\"%d\">", encode);
  w.PrintLine(level, u"<!--  ***************** ProjectScript Data ******************* -->");
  if (encode) {
    w.WriteBinary(text.data(), text.size() * sizeof(char16_t), true, kProjectScriptKey, 40);
  } else {
    w.WriteCData(level + 2, text);
  }
  w.PrintLine(level, u"<!--  ***************** ProjectScript Data ******************* -->");
  w.PrintLine(level + 2, u"</Script>");
  w.PrintLine(level + 1, u"</ProjectScript>\r\n");
}

}  // namespace

// ---- writing ---------------------------------------------------------------------------------

bool VltMgr::WriteXmlElement(KwXmlWrite& w, int32_t level, KwProgress* progress) {
  auto* model = dynamic_cast<VltXmlWrite*>(&w);
  const int32_t d = level + 1;
  w.PrintLine(level, u"<VltProject>");
  w.WriteVltExVersion(d);
  w.PrintLine(d, u"<Title>%s</Title>", XmlEscape(GetName()));
  if (model) model->WriteMemo(d, GetMemo());

  const std::vector<VltLayer*> layers = CollectLayers();
  w.PrintLine(d, u"<VltLayers CurLayerPos=\"%d\">", GetCurrentLayerIndex());
  for (size_t i = 0; i < layers.size(); ++i) {
    if (progress) progress->SetPos(int64_t(i), int64_t(layers.size()));
    layers[i]->WriteXmlElement(w, d + 1, progress);
  }
  w.PrintLine(d, u"</VltLayers>\r\n");
  WriteFolderXml(w, d, *m_layers, u"RootLayerFolder", u"LayerFolder", u"LayerItem");

  std::vector<VltDb*> dbs;
  m_dbs->CollectItems(dbs);
  w.PrintLine(d, u"<VltDbs>");
  for (size_t i = 0; i < dbs.size(); ++i) {
    if (progress) progress->SetPos(int64_t(i), int64_t(dbs.size()));
    dbs[i]->WriteXmlElement(w, d + 1, progress);
  }
  w.PrintLine(d, u"</VltDbs>\r\n");
  WriteFolderXml(w, d, *m_dbs, u"RootDbFolder", u"DbFolder", u"DbItem");

  if (!w.GetOption(u"NoRenderParams")) {
    OptionScope picture(w, u"Picture", 0);
    std::vector<RenderParams*> sets;
    m_renderParams->CollectItems(sets);
    w.PrintLine(d, u"<VltRenderParams>");
    for (RenderParams* set : sets) set->WriteXmlElement(w, d + 1, progress);
    w.PrintLine(d, u"</VltRenderParams>\r\n");
  }

  if (!w.GetOption(u"NoDispMode")) {
    w.PrintLine(d, u"<VltDispModes>");
    if (m_dispMode) {
      m_dispMode->StoreFromProject(nullptr, false);
      m_dispMode->WriteXmlElement(w, d + 1, progress);
    }
    std::vector<VltDispMode*> modes;
    m_dispModes->CollectItems(modes);
    for (VltDispMode* mode : modes) mode->WriteXmlElement(w, d + 1, progress);
    w.PrintLine(d, u"</VltDispModes>\r\n");
  }

  if (!w.GetOption(u"NoSysPal") && m_palette) {
    w.PrintLine(d, u"<SystemPalette>");
    w.SetOption(u"SysPal", 1);
    m_palette->WriteXmlElement(w, d + 1, progress);
    w.SetOption(u"SysPal", 0);
    w.PrintLine(d, u"</SystemPalette>\r\n");
  }

  if (!GetScriptText().empty()) WriteScript(w, level, GetScriptText(), GetScriptFlags());

  if (m_backgrounds && m_backgrounds->GetItemCount(kVltFolderWholeTree) > 0) {
    std::vector<VltMgr*> backgrounds;
    m_backgrounds->CollectItems(backgrounds);
    w.PrintLine(d, u"<BkProjects>");
    for (VltMgr* bk : backgrounds) {
      w.PrintLine(d + 1, u"<BkProject>");
      w.PrintLine(d + 2, u"<Status>%d</Status>", bk->GetStatus());
      w.PrintLine(d + 2, u"<FilePath>%s</FilePath>", XmlEscape(bk->GetPathName()));
      w.PrintLine(d + 2, u"<BkProjectDispModes>");
      if (bk->m_dispMode) {
        bk->m_dispMode->StoreFromProject(nullptr, false);
        bk->m_dispMode->WriteXmlElement(w, d + 3, progress);
      }
      std::vector<VltDispMode*> modes;
      bk->m_dispModes->CollectItems(modes);
      for (VltDispMode* mode : modes) mode->WriteXmlElement(w, d + 3, progress);
      w.PrintLine(d + 2, u"</BkProjectDispModes>\r\n");
      w.PrintLine(d + 1, u"</BkProject>\r\n");
    }
    w.PrintLine(d, u"</BkProjects>\r\n");
  }
  w.PrintLine(level, u"</VltProject>\r\n");
  return true;
}

std::vector<KwString> VltMgr::ListXmlLosses() const {
  std::vector<KwString> losses;
  if (m_backgrounds && m_backgrounds->GetItemCount(kVltFolderWholeTree) > 0)
    losses.emplace_back(u"背景プロジェクト");
  return losses;
}

// ---- reading ---------------------------------------------------------------------------------

void VltMgr::XmlBeginChild(const COXParserElement* element, VltBaseParser* parser) {
  if (!element || !parser) return;
  const KwString& name = element->GetName();
  if (XmlNameIs(name, u"VltLayer")) {
    auto* layer = new VltLayer();
    if (!m_layers->AddItem(layer)) {
      delete layer;
      return;
    }
    parser->PushTarget(layer);
  } else if (XmlNameIs(name, u"VltDb")) {
    auto* db = new VltDb();
    if (!m_dbs->AddItem(db)) {
      delete db;
      return;
    }
    parser->PushTarget(db);
  } else if (XmlNameIs(name, u"RenderParams")) {
    auto* set = new RenderParams();
    if (!AddRenderParams(set)) {
      delete set;
      return;
    }
    parser->PushTarget(set);
  } else if (XmlNameIs(name, u"VltDispMode")) {
    if (!parser->IsInElement(u"VltProject", 2)) return;
    auto* mode = new VltDispMode();
    if (!m_dispModes->AddItem(mode)) {
      delete mode;
      return;
    }
    VltBase::SetModified(1);
    parser->PushTarget(mode);
  } else if (XmlNameIs(name, u"SystemPalette")) {
    m_palette = std::make_unique<RenderParams>();
    m_palette->SetOwner(this);
    parser->PushTarget(m_palette.get());
  }
}

int32_t VltMgr::ReadXmlElement(const COXParserElement* element, VltBaseParser* parser) {
  if (!element || element->GetType() != kOxElement) return 0;
  const KwString& name = element->GetName();
  if (XmlNameIs(name, u"VltProject")) {
    XmlEndObject(parser);
    return 1;
  }
  if (parser && parser->IsInElement(u"VltProject", 1)) {
    if (XmlNameIs(name, u"Title")) {
      VltBase::SetName(KwXmlGetText(element).c_str());
      return 1;
    }
    if (XmlNameIs(name, u"Memo")) {
      KwString memo;
      KwXmlGetTextMultiline(element, memo);
      SetMemo(memo);
      return 1;
    }
  }
  if (XmlNameIs(name, u"VltLayers")) {
    for (size_t i = 0; i < element->NumAttributes(); ++i)
      if (XmlNameIs(element->GetAttribute(i)->GetName(), u"CurLayerPos"))
        SetCurrentLayer(KwXmlGetAttrInt(element->GetAttribute(i)), true);
    return 0;
  }
  if (XmlNameIs(name, u"RootLayerFolder")) {
    RebuildTree(element, *m_layers, u"LayerFolder");
    return 1;
  }
  if (XmlNameIs(name, u"RootDbFolder")) {
    RebuildTree(element, *m_dbs, u"DbFolder");
    return 1;
  }
  if (XmlNameIs(name, u"VltRenderParams")) {
    m_renderParams->SetModifiedTree(0, false, kVltFolderWholeTree);
    return 1;
  }
  if (XmlNameIs(name, u"VltDispModes")) {
    if (m_dispModes->GetItemCount(kVltFolderWholeTree) > 0) {
      // The first mode written is the current one.
      std::unique_ptr<VltDispMode> first(m_dispModes->GetItemAt(0));
      m_dispModes->RemoveItemAt(0, false);
      if (m_dispMode && first) m_dispMode->CopyFrom(*first);
      m_dispModes->SetModifiedTree(0, false, kVltFolderWholeTree);
    }
    return 1;
  }
  if (XmlNameIs(name, u"SystemPalette")) return 1;
  if (XmlNameIs(name, u"ProjectScript")) {
    for (size_t i = 0; i < element->NumObjects(); ++i) {
      const COXParserObject* object = element->GetObject(i);
      if (object->GetType() != kOxElement) continue;
      const auto* script = static_cast<const COXParserElement*>(object);
      if (!XmlNameIs(script->GetName(), u"Script")) continue;
      const COXAttribute* encodeAttr = FindAttribute(script, u"Encode");
      const int32_t encode = encodeAttr ? KwXmlGetAttrInt(encodeAttr) : 0;
      KwString text;
      if (encode)
        KwXmlGetTextBinaryString(script, 1, kProjectScriptKey, text);
      else
        KwXmlGetTextMultiline(script, text);
      // The flag comes back with the text, so a saved encoded script stays encoded.
      SetScriptText(text.c_str(), encode);
    }
    return 1;
  }
  if (XmlNameIs(name, u"VltPictures") || XmlNameIs(name, u"BkProjects")) return 1;
  return 0;
}

void VltMgr::XmlEndObject(VltBaseParser*) {
  UpdateLayerOrder();
  if (m_palette) m_palette->SetModified(0);
  SetModified(0);
}
