#pragma once
// A progress object for tests: records what an operation reports and asks it to stop
// after a given number of position reports, as the status-bar progress does when the
// user presses Escape.
#include <vector>

#include "foundation/KwProgress.h"

class KwProgressDouble : public KwProgress {
 public:
  // stopAfter: the report (1-based) at which SetRatio starts to answer "stop"; 0 = never.
  explicit KwProgressDouble(int stopAfter = 0) : m_stopAfter(stopAfter) {}

  int32_t SetRatio(double fraction) override {
    ratios.push_back(fraction);
    if (m_stopAfter > 0 && static_cast<int>(ratios.size()) >= m_stopAfter) {
      SetCancelFlag(1);
      return 1;
    }
    return 0;
  }
  int32_t IsCancelled() override {
    ++polls;
    return m_stopAfter > 0 && polls >= m_stopAfter ? (SetCancelFlag(1), 1) : 0;
  }
  void SetStatusText(const KwString& text) override { statusTexts.push_back(text); }

  std::vector<double> ratios;
  std::vector<KwString> statusTexts;
  int polls = 0;

 private:
  int m_stopAfter;
};
