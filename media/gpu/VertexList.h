#pragma once

#include <memory>

namespace Media {

// A list of quads (four vertices each, corners in order around the quad) that the 3-D output stage fills,
// transforms, merges and draws with the object shader set.
class VertexList {
 public:
  using Matrix = float[4][4];  // rows; applied to row vectors

  virtual ~VertexList();
  // Draws the quads with 28-byte vertices (position and payload; normals are dropped).
  virtual void draw() = 0;
  // Draws the quads with 40-byte vertices; a list without normals gets one face normal per quad.
  virtual void drawWithNormals() = 0;
  // Bind the object shader pair for this list's payload: flat, with depth, with depth and normals.
  virtual void bindDrawShader() = 0;
  virtual void bindDrawShaderDepth() = 0;
  virtual void bindDrawShaderLight() = 0;
  virtual std::shared_ptr<VertexList> createEmpty() const = 0;
  virtual bool isEmpty() const = 0;
  // Appends a transformed copy of other (same record type only; others are ignored) with alphas scaled.
  virtual void append(const std::shared_ptr<VertexList>& other, const Matrix& matrix, float alphaScale) = 0;

 protected:
  // Binds vertex shader vertexIndex and pixel shader pixelIndex of the object set through the bound-state cache.
  static void bindPair(int vertexIndex, int pixelIndex);
};

}  // namespace Media
