#define LAYERS 6
#include "LayerStack.hlsli"
