// A glow streak: tap weights s^2 (3 - 2s), s = clamp((N - k) / N, 0, 1).
float streakWeight(float k, float n) {
  float s = saturate((n - k) / n);
  return s * s * (3 - 2 * s);
}
#define WEIGHT(k, n) streakWeight(k, n)
#include "Streak.hlsli"
