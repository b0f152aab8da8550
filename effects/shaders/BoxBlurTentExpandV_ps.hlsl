#define MODE 0
#define AXIS 1
#include "BoxBlurTentPixel.hlsli"
