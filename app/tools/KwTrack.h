#pragma once
// The base of every mouse tool: an object that, while it is the head of the process-wide
// chain of active tools, receives a window's mouse, keyboard, timer and paint notifications
// and decides what they mean. Tools stack by level: a tool of the same level replaces the
// head, a higher one is stacked over it (and hands control back when it ends), a lower one
// is refused, and anything may be stacked over a level-9 tool. A tool that ends is moved to
// the retired list and deleted later, because it commonly ends itself from inside one of its
// own handlers; the list is emptied when the chain becomes empty at an end.
//
// How a creator starts a tool:
//   auto tool = std::make_unique<MyTool>();                       // or KwTrack::Create(u"MyTool")
//   KwTrack::SetArgs(tool.get(), args); tool->mode = mode;
//   KwTrack* raw = tool.release();
//   if (KwTrack::Activate(raw)) raw->Begin(); else { beep; delete raw; }   // refused: still ours
// The chain and the retired list own their tools; nothing outside deletes a tool it handed in.
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "foundation/KwClassRegistry.h"
#include "platform/KwString.h"

class Runtime;

class KwTrack : public KwObject {
 public:
  static constexpr uint32_t kMagic = 0x24B19BF;
  // The level on which any tool may be stacked.
  static constexpr int32_t kLevelStackAny = 9;

  KwTrack() = default;  // dynamic creation: derived classes call the level constructor
  explicit KwTrack(int32_t level) : level(level) {}
  ~KwTrack() override;
  KwTrack(const KwTrack&) = delete;
  KwTrack& operator=(const KwTrack&) = delete;

  static const KwRuntimeClass& ClassKwTrack();
  virtual const KwRuntimeClass& GetRuntimeClass() const { return ClassKwTrack(); }

  // ---- virtual operations, in the order the tools rely on ----
  virtual bool IsAttached() { return true; }
  virtual void Begin() {}
  virtual bool CanBegin() { return true; }
  // Asked of the head before a tool of the same level takes its place.
  virtual bool CanReplace() { return true; }
  // Releases the mouse capture (the base has no window: it only clears the flag).
  virtual void EndCapture() { captured = 0; }
  virtual void Suspend() {}
  virtual void Resume() {}
  virtual void OnNotify(intptr_t /*value*/) {}
  virtual int32_t OnCommand(void* /*object*/, int32_t /*a*/, int32_t /*b*/) { return 0; }
  // F1-F12 and Alt from the application; above 0 means the key was consumed.
  virtual int32_t OnKey(uint32_t /*virtualKey*/, uint32_t /*repeat*/ = 0, uint32_t /*flags*/ = 0) { return 0; }
  // Dialogs that belong to a tool call this when they close: the head ends, whichever it is.
  virtual void Close();
  virtual void OnEscape() {}
  virtual int32_t GetTrackKind() { return 0; }
  // The cursor the view shows while the tool is active (a cursor id: IDC_ or a resource id;
  // 0 = the view's own cursor).
  virtual uint32_t GetCursor() { return cursor; }
  virtual void MarkEnded() { ended = 1; }
  virtual bool IsEnded() { return ended != 0; }

  // ---- the chain ----
  static KwTrack* GetActive();
  // The head when it is a live tool (its magic intact), else null.
  static KwTrack* GetActiveChecked();
  // 1 when the tool became the head (the chain owns it now), 0 when refused (the caller
  // still owns it and deletes it).
  static int Activate(KwTrack* tool);
  // Ends the head: capture released, marked ended, the tool below resumed, the ended tool
  // retired. Does nothing while an end is running.
  static void EndActive();
  // Ends the head until none is left, at most 1000 times.
  static void EndAll();
  static void SetArgs(KwTrack* tool, const std::vector<KwString>& args);
  static void DeleteRetired();
  // Creates a registered tool class by name (null for an unknown name or another class).
  static std::unique_ptr<KwTrack> Create(KwStringView className);

  // ---- fields ----
  KwTrack* next = nullptr;  // the tool below this one in the chain
  int32_t mode = 0;
  int32_t level = 0;
  int32_t captured = 0;
  uint32_t cursor = 0;
  std::vector<KwString> args;
  int32_t ended = 0;
  uint32_t magic = kMagic;
};

// The chain state: one per process (kept by the Runtime; a process without one shares a
// single state). User-interface thread only, except the retired list, which has its lock.
class KwTrackChain {
 public:
  KwTrackChain() = default;
  ~KwTrackChain();
  KwTrackChain(const KwTrackChain&) = delete;
  KwTrackChain& operator=(const KwTrackChain&) = delete;

  KwTrack* head = nullptr;
  bool endGuard = false;
  std::recursive_mutex retiredLock;
  std::vector<KwTrack*> retired;  // owned
};
KwTrackChain& KwTrackChainOf(Runtime& runtime);
KwTrackChain& KwGetTrackChain();
