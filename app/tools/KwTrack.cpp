#include "app/tools/KwTrack.h"

#include "platform/Runtime.h"

KwTrack::~KwTrack() {
  magic = 0;
  args.clear();
}

const KwRuntimeClass& KwTrack::ClassKwTrack() {
  static const KwRuntimeClass info{u"KwTrack", 0xFFFF, false,
                                   []() -> std::unique_ptr<KwObject> { return std::make_unique<KwTrack>(); }};
  return info;
}

KwTrackChain::~KwTrackChain() {
  // The program ends: every tool still held goes now, the chain first.
  while (KwTrack* tool = head) {
    head = tool->next;
    delete tool;
  }
  std::lock_guard lock(retiredLock);
  for (KwTrack* tool : retired) delete tool;
  retired.clear();
}

KwTrackChain& KwTrackChainOf(Runtime& runtime) { return runtime.Get<KwTrackChain>(); }

KwTrackChain& KwGetTrackChain() {
  if (Runtime* runtime = Runtime::Current()) return KwTrackChainOf(*runtime);
  static KwTrackChain shared;
  return shared;
}

KwTrack* KwTrack::GetActive() { return KwGetTrackChain().head; }

KwTrack* KwTrack::GetActiveChecked() {
  KwTrack* head = GetActive();
  return head && head->magic == kMagic ? head : nullptr;
}

int KwTrack::Activate(KwTrack* tool) {
  if (!tool) return 0;
  KwTrackChain& chain = KwGetTrackChain();
  KwTrack* head = chain.head;
  if (!head) {
    tool->next = nullptr;
    chain.head = tool;
    return 1;
  }
  if (head->captured) return 0;  // a drag is in progress
  if (head->level == kLevelStackAny || head->level < tool->level) {
    head->Suspend();
    tool->next = head;
    chain.head = tool;
    return 1;
  }
  if (head->level != tool->level || !head->CanReplace()) return 0;
  tool->next = head->next;
  head->EndCapture();
  // Replaced, not ended: the old head goes at once, without retiring or resuming anything.
  chain.head = tool;
  delete head;
  return 1;
}

void KwTrack::EndActive() {
  KwTrackChain& chain = KwGetTrackChain();
  if (!chain.head || chain.endGuard) return;
  chain.endGuard = true;
  KwTrack* head = chain.head;
  if (head->magic != kMagic) {
    chain.head = nullptr;  // not a live tool: the chain is abandoned
    chain.endGuard = false;
    return;
  }
  KwTrack* below = head->next;
  head->EndCapture();
  head->MarkEnded();
  chain.head = below;
  if (below) below->Resume();
  {
    std::lock_guard lock(chain.retiredLock);
    if (!chain.head) DeleteRetired();
    chain.retired.push_back(head);
  }
  chain.endGuard = false;
}

void KwTrack::EndAll() {
  for (int round = 0; round < 1000 && GetActive(); ++round) EndActive();
}

void KwTrack::Close() {
  EndCapture();
  EndActive();
}

void KwTrack::SetArgs(KwTrack* tool, const std::vector<KwString>& args) {
  if (tool) tool->args = args;
}

void KwTrack::DeleteRetired() {
  KwTrackChain& chain = KwGetTrackChain();
  std::lock_guard lock(chain.retiredLock);
  while (!chain.retired.empty()) {
    KwTrack* tool = chain.retired.front();
    chain.retired.erase(chain.retired.begin());
    delete tool;
  }
}

std::unique_ptr<KwTrack> KwTrack::Create(KwStringView className) {
  Runtime* runtime = Runtime::Current();
  const KwClassRegistry* classes = runtime ? runtime->Find<KwClassRegistry>() : nullptr;
  const KwRuntimeClass* info = classes ? classes->Find(className) : nullptr;
  if (!info || !info->create) return nullptr;
  std::unique_ptr<KwObject> object = info->create();
  auto* tool = dynamic_cast<KwTrack*>(object.get());
  if (!tool) return nullptr;
  object.release();
  return std::unique_ptr<KwTrack>(tool);
}
