#define LAYERS 1
#include "LayerStack.hlsli"
