#pragma once
// Long drawing passes ask now and then whether the user pressed Escape. The window binding
// (key state plus a clock) comes with the user interface; tests script the answers.
#include <cstddef>
#include <utility>
#include <vector>

namespace gfx {

class CancelPoller {
 public:
  virtual ~CancelPoller() = default;
  // True when the user asked to stop.
  virtual bool EscapePressed() = 0;
  // Lets paint and timer events through (never user input) so that progress shows.
  virtual void PumpSafeEvents() = 0;
  // Drops the key presses queued so far, so that a key typed during a long pass does not
  // act on the picture after it. Bindings without a key queue have nothing to drop.
  virtual void FlushKeyInput() {}
};

// Never cancels.
class NoCancelPoller : public CancelPoller {
 public:
  bool EscapePressed() override { return false; }
  void PumpSafeEvents() override {}
};

// Answers from a script: poll i returns script[i], and the last answer repeats after the
// script ends (false for an empty script). Counts polls and pumps.
class ScriptedCancelPoller : public CancelPoller {
 public:
  explicit ScriptedCancelPoller(std::vector<bool> script = {}) : m_script(std::move(script)) {}
  // Cancels from the n-th poll on (1-based).
  static ScriptedCancelPoller CancelAt(size_t n) {
    std::vector<bool> s(n, false);
    if (n) s.back() = true;
    return ScriptedCancelPoller(std::move(s));
  }
  bool EscapePressed() override {
    const size_t i = m_polls++;
    if (m_script.empty()) return false;
    return i < m_script.size() ? m_script[i] : m_script.back();
  }
  void PumpSafeEvents() override { ++m_pumps; }
  void FlushKeyInput() override { ++m_keyFlushes; }
  size_t Polls() const { return m_polls; }
  size_t Pumps() const { return m_pumps; }
  size_t KeyFlushes() const { return m_keyFlushes; }

 private:
  std::vector<bool> m_script;
  size_t m_polls = 0;
  size_t m_pumps = 0;
  size_t m_keyFlushes = 0;
};

}  // namespace gfx
