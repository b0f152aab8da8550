// The linear motion blur: tap weights 1 - k^2 / N^2.
#define WEIGHT(k, n) (1 - (k) * (k) / ((n) * (n)))
#include "Streak.hlsli"
