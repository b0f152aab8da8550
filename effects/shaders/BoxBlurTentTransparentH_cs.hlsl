#define MODE 1
#define AXIS 0
#include "BoxBlurTentCompute.hlsli"
