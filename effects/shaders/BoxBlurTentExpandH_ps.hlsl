#define MODE 0
#define AXIS 0
#include "BoxBlurTentPixel.hlsli"
