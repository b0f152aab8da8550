#define CLAMP 1
#include "LensBlur.hlsli"
