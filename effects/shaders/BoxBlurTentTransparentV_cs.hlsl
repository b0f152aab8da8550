#define MODE 1
#define AXIS 1
#include "BoxBlurTentCompute.hlsli"
