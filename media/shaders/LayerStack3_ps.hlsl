#define LAYERS 3
#include "LayerStack.hlsli"
