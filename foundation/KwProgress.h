#pragma once
// The progress and cancel interface handed (as a pointer that may be null) to every long
// operation. The plain object shows nothing and never stops anything; windows that show
// progress derive from it. A nonzero result of SetPos, SetRatio, SetValue or AddValue
// means "stop": the operation leaves its loop and returns its own cancellation result.
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "platform/CFile.h"
#include "platform/KwFormat.h"
#include "platform/KwString.h"

// A steady clock in nanoseconds; replaceable so that tests need not wait for time to pass.
using KwNanosecondClock = std::function<int64_t()>;
int64_t KwSteadyNanoseconds();

// A lap timer: each lap records the milliseconds since the start and since the last lap.
class KwIntervalCounter {
 public:
  KwIntervalCounter();
  // For tests and odd clocks: a counter with a given frequency (counts per second), read
  // from `clock` (empty: the steady clock).
  explicit KwIntervalCounter(int64_t frequency, KwNanosecondClock clock = {});
  virtual ~KwIntervalCounter() = default;

  // Records a lap; returns the elapsed milliseconds + 1, or 0 when the clock has no
  // frequency.
  int64_t Lap(const char16_t* label, int32_t value);
  // One line "%10d %6d   %s\r\n" per lap.
  KwString& Report(KwString& out, int32_t flag = 0) const;

 private:
  KwNanosecondClock m_clock;
  int64_t m_start;
  int64_t m_frequency;
  int64_t m_previousElapsed = 0;
  std::vector<int64_t> m_elapsed;
  std::vector<int64_t> m_laps;
  std::vector<int32_t> m_values;
  std::vector<KwString> m_labels;
};

class KwProgress {
 public:
  KwProgress() = default;
  virtual ~KwProgress();
  KwProgress(const KwProgress&) = delete;
  KwProgress& operator=(const KwProgress&) = delete;

  virtual KwProgress* CreateChild() { return nullptr; }
  virtual int32_t BeginWait(int32_t /*mode*/) { return 0; }
  virtual int32_t Begin(int32_t /*flags*/, int32_t /*showText*/, int32_t /*color1*/, int32_t /*color2*/,
                        int32_t /*color3*/) {
    return 0;
  }
  virtual void End() {}
  // How often a loop of `count` items reports: report when (index & mask) is a fixed value.
  virtual uint32_t GetStepMask(uint64_t count, uint32_t limit);
  virtual void ResetTimer(int32_t /*value*/) {}
  // Starts the timing of a new stage of the work (a status-bar progress restarts its timer).
  void RestartStage(int32_t value = 0) { ResetTimer(value); }
  virtual int32_t SetPos(int64_t done, int64_t total);
  virtual int32_t SetRatio(double /*fraction*/) { return 0; }
  virtual int32_t SetValue(double value);
  virtual int32_t AddValue(double increment);
  virtual void SetTotal(double total) { m_total = total; }
  virtual double GetTotal() { return m_total; }
  virtual double GetValue() { return m_value; }
  virtual void SetText(const KwString& /*text*/) {}
  virtual int32_t IsCancelled() { return 0; }
  virtual int32_t GetCancelFlag() { return m_cancelFlag; }
  virtual void SetCancelFlag(int32_t flag) { m_cancelFlag = flag; }
  virtual void SetConfirmCancel(int32_t flag) { m_confirmCancel = flag; }
  virtual void Reserved1(int32_t, int32_t) {}
  virtual void Reserved2(int32_t, int32_t) {}
  virtual void SetPane(int32_t /*pane*/) {}
  virtual int32_t GetPane() { return 0; }
  virtual int32_t MessageBox(const KwString& /*text*/, int32_t /*type*/) { return 0; }
  virtual void Print(const KwString& /*text*/) {}
  virtual void Print2(const KwString& /*text*/) {}
  virtual void SetStatusText(const KwString& /*text*/) {}
  // Copies the status pane's current text; 0 (text left alone) without a pane.
  virtual int32_t GetStatusText(KwString& /*out*/) { return 0; }
  virtual int32_t SetPaneInfo(void* /*paneInfo*/) { return 0; }
  virtual void SetTextPane(int32_t /*pane*/) {}
  virtual int32_t GetTextPane() { return 0; }
  virtual KwString GetMessage() { return m_message; }
  virtual void StartTiming();
  // The clock StartTiming's counter reads (empty: the steady clock).
  void SetClock(KwNanosecondClock clock) { m_clock = std::move(clock); }
  virtual KwString& GetTimingText(KwString& out, int32_t flag = 0);
  virtual void PushPaneText() {}
  virtual void PopPaneText() {}

  // Formatting helpers: format as the framework does, then hand on. A null format is a
  // programming error (CInvalidArgException), except for SetMessageF and LapF.
  template <class... A>
  int32_t MessageBoxF(int32_t type, const char16_t* format, const A&... args) {
    return MessageBox(FormatOrThrow(format, args...), type);
  }
  template <class... A>
  void PrintF(const char16_t* format, const A&... args) {
    Print(FormatOrThrow(format, args...));
  }
  template <class... A>
  void PrintF2(const char16_t* format, const A&... args) {
    Print2(FormatOrThrow(format, args...));
  }
  template <class... A>
  void SetStatusTextF(const char16_t* format, const A&... args) {
    SetStatusText(FormatOrThrow(format, args...));
  }
  // Appends CR LF and then the text, so every appended line is preceded by a break.
  template <class... A>
  void AppendMessageF(const char16_t* format, const A&... args) {
    KwString text = FormatOrThrow(format, args...);
    m_message += u"\r\n";
    m_message += text;
  }
  // A null or empty format empties the message.
  template <class... A>
  void SetMessageF(const char16_t* format, const A&... args) {
    m_message = (format && *format) ? KwFormat(format, args...) : KwString();
  }
  // A lap of the interval counter labelled with the text; 0 without StartTiming.
  template <class... A>
  int32_t LapF(const char16_t* format, const A&... args) {
    if (!m_counter) return 0;
    const KwString label = (format && *format) ? KwFormat(format, args...) : KwString();
    return static_cast<int32_t>(m_counter->Lap(label.c_str(), 0));
  }

  // Scratch integers for the caller (a whole-job total and the units already done).
  int32_t m_unitTotal = 0;
  int32_t m_unitOffset = 0;

 protected:
  template <class... A>
  static KwString FormatOrThrow(const char16_t* format, const A&... args) {
    if (!format) throw CInvalidArgException();
    return KwFormat(format, args...);
  }

  KwString m_message;
  double m_total = 1.0;
  double m_value = 0.0;
  int32_t m_cancelFlag = 0;
  int32_t m_confirmCancel = 0;
  std::unique_ptr<KwIntervalCounter> m_counter;
  KwNanosecondClock m_clock;
};
