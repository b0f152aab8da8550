#define LAYERS 8
#define ON_PLANES
#include "LayerStack.hlsli"
