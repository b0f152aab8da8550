#define CLAMP 0
#include "LensBlur.hlsli"
