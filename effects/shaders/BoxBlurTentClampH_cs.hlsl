#define MODE 2
#define AXIS 0
#include "BoxBlurTentCompute.hlsli"
