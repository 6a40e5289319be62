#include "foundation/KwProgress.h"

#include <bit>

int64_t KwSteadyNanoseconds() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

KwIntervalCounter::KwIntervalCounter() : KwIntervalCounter(1000000000) {}

KwIntervalCounter::KwIntervalCounter(int64_t frequency, KwNanosecondClock clock)
    : m_clock(clock ? std::move(clock) : KwNanosecondClock(&KwSteadyNanoseconds)),
      m_start(m_clock()),
      m_frequency(frequency) {}

int64_t KwIntervalCounter::Lap(const char16_t* label, int32_t value) {
  if (m_frequency <= 0) return 0;
  // Scaled to the frequency so that a counter of another rate keeps its meaning.
  const int64_t counts = (m_clock() - m_start) * m_frequency / 1000000000;
  const int64_t elapsed = counts * 1000 / m_frequency;
  const int64_t lap = elapsed - m_previousElapsed;
  m_previousElapsed = elapsed;
  m_elapsed.push_back(elapsed);
  m_laps.push_back(lap);
  m_values.push_back(value);
  m_labels.emplace_back(label ? label : u"");
  return elapsed + 1;
}

KwString& KwIntervalCounter::Report(KwString& out, int32_t) const {
  out.clear();
  for (size_t i = 0; i < m_elapsed.size(); ++i)
    out += KwFormat(u"%10d %6d   %s\r\n", static_cast<int32_t>(m_elapsed[i]), static_cast<int32_t>(m_laps[i]),
                    m_labels[i]);
  return out;
}

KwProgress::~KwProgress() = default;

uint32_t KwProgress::GetStepMask(uint64_t count, uint32_t limit) {
  const uint64_t q = count / 127;
  if (q < 63) return 63;
  // The highest set bit of the quotient, searched from bit 31 down; every bit from it
  // down to bit 0 makes the mask. Counts whose quotient needs more than 32 bits are
  // outside the supported range and keep the widest mask.
  const uint32_t low = static_cast<uint32_t>(q > 0xFFFFFFFFu ? 0xFFFFFFFFu : q);
  const int b = 31 - std::countl_zero(low);
  const uint32_t mask = b >= 31 ? 0xFFFFFFFFu : ((1u << (b + 1)) - 1);
  return (limit != 0 && limit < mask) ? limit : mask;
}

int32_t KwProgress::SetPos(int64_t done, int64_t total) {
  return SetRatio(static_cast<double>(done) / static_cast<double>(total));
}

int32_t KwProgress::SetValue(double value) {
  m_value = value;
  return SetRatio(m_value / m_total);
}

int32_t KwProgress::AddValue(double increment) { return SetValue(m_value + increment); }

void KwProgress::StartTiming() { m_counter = std::make_unique<KwIntervalCounter>(1000000000, m_clock); }

KwString& KwProgress::GetTimingText(KwString& out, int32_t flag) {
  if (!m_counter) {
    out.clear();
    return out;
  }
  return m_counter->Report(out, flag);
}
