#define MODE 1
#define AXIS 0
#include "BoxBlurTentPixel.hlsli"
