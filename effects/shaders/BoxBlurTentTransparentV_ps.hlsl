#define MODE 1
#define AXIS 1
#include "BoxBlurTentPixel.hlsli"
