#define MODE 2
#define AXIS 1
#include "BoxBlurTentPixel.hlsli"
