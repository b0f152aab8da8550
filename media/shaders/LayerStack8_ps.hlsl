#define LAYERS 8
#include "LayerStack.hlsli"
