#define MODE 2
#define AXIS 0
#include "BoxBlurTentPixel.hlsli"
