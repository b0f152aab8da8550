/*
 * Turns 3-D segments into screen-aligned quads in clip space and draws them grouped by colour.
 * addLine runs each segment through makeQuad, which projects both ends, cuts at the near plane and
 * widens the segment by a pixel reach. It then appends two triangles to the batch whose colour
 * matches exactly, creating a batch when none does. draw binds the frame, shaders and states once,
 * then for each batch uploads the premultiplied colour to pixel constant slot 0 and draws a vertex
 * buffer built from that batch.
 */
#include "effects/camera/CameraGuide.h"

#include <cmath>

#include "media/gpu/ConstantBufferCommon.h"
#include "media/gpu/Direct3DService.h"
#include "media/gpu/PixelShader.h"
#include "media/gpu/RenderBuffer.h"
#include "media/gpu/ResourceBuffer.h"
#include "media/gpu/VertexBufferCommon.h"
#include "media/gpu/VertexShader.h"
#include "platform/gpu/Context.h"

namespace Effect {

using System::Vector4;

namespace {

// How far in front of the near plane a clip-space point lies: w / z - 1 (z is the constant F / 20).
float frontness(const Vector4& p) { return p.w / p.z - 1.0f; }

// Interpolates all four clip coordinates, so a cut point keeps a w that matches its x, y and z for
// the later divide.
Vector4 lerp(const Vector4& a, const Vector4& b, float t) {
  return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t, a.w + (b.w - a.w) * t};
}

}  // namespace

CameraGuide::CameraGuide(const System::Matrix4& viewProjection, float width, float height)
    : viewProjection_(viewProjection), width_(width), height_(height) {}

bool CameraGuide::makeQuad(const Vector4& a, const Vector4& b, float width, std::array<Media::Vertex28, 4>& quad) const {
  Vector4 p = viewProjection_.transformPoint(a.x, a.y, a.z);
  Vector4 q = viewProjection_.transformPoint(b.x, b.y, b.z);
  const float fp = frontness(p), fq = frontness(q);
  // Both ends on or behind the near plane gives no quad; the negated tests also reject a NaN
  // frontness.
  if (!(fp > 0.0f) && !(fq > 0.0f)) return false;
  if (!(fp > 0.0f)) {
    // t is where frontness, taken as linear between the ends, reaches zero; fp = -1 and fq = 3
    // give t = 0.25, moving p a quarter of the way towards q.
    p = lerp(p, q, fp / (fp - fq));
  } else if (!(fq > 0.0f)) {
    q = lerp(p, q, fp / (fp - fq));
  }
  // The cut can still leave w at or below zero, and the perspective divide below needs it
  // positive.
  if (!(p.w > 0.0f) || !(q.w > 0.0f)) return false;
  const float px = p.x / p.w, py = p.y / p.w, pz = p.z / p.w;
  const float qx = q.x / q.w, qy = q.y / q.w, qz = q.z / q.w;
  // The direction in pixels, its normal, and the half-width plus the one pixel the coverage fades over.
  const float sx = width_ * 0.5f, sy = height_ * 0.5f;
  // NDC spans 2 across the frame, so scaling by half the size gives pixels: with a width of 1920,
  // sx is 960 and an NDC difference of 0.5 is 480 px.
  float dx = (qx - px) * sx, dy = (qy - py) * sy;
  const float length = std::sqrt(dx * dx + dy * dy);
  // A zero-length or non-finite direction falls back to +x, so the quad still gets a defined
  // orientation.
  if (!(length > 0.0f) || !std::isfinite(length)) {
    dx = 1.0f;
    dy = 0.0f;
  } else {
    dx /= length;
    dy /= length;
  }
  // A width of 3 gives a reach of 2.5 px on each side; dividing by sx or sy below turns pixels
  // back into NDC units.
  const float reach = width * 0.5f + 1.0f;
  // (-dy, dx) is the direction turned 90 degrees, scaled per axis because pixels map to NDC
  // differently in x and y.
  const float nx = -dy * reach / sx, ny = dx * reach / sy;
  const float ex = dx * 1.0f / sx, ey = dy * 1.0f / sy;  // the ends reach a pixel further too
  // payload[0] is +1 on one side and -1 on the other, so the interpolated value runs across the
  // line's width.
  const auto vertex = [](float x, float y, float z, float across) {
    Media::Vertex28 v{};
    v.position[0] = x;
    v.position[1] = y;
    v.position[2] = z;
    v.payload[0] = across;
    return v;
  };
  // Vertices 0 and 1 sit at p and 2 and 3 at q, which lets addLine's index list {0, 1, 2, 2, 1, 3}
  // form two triangles sharing the 1-2 edge.
  quad[0] = vertex(px - ex + nx, py - ey + ny, pz, 1.0f);
  quad[1] = vertex(px - ex - nx, py - ey - ny, pz, -1.0f);
  quad[2] = vertex(qx + ex + nx, qy + ey + ny, qz, 1.0f);
  quad[3] = vertex(qx + ex - nx, qy + ey - ny, qz, -1.0f);
  return true;
}

void CameraGuide::addLine(const Vector4& a, const Vector4& b, const Color& color, float width) {
  std::array<Media::Vertex28, 4> quad;
  if (!makeQuad(a, b, width, quad)) return;
  Batch* batch = nullptr;
  // Colours compare exactly per component; a batch is created only when none matches, so at most
  // one can match.
  for (Batch& existing : batches_) {
    if (existing.color == color) batch = &existing;
  }
  if (batch == nullptr) {
    batches_.push_back({color, {}});
    // The pointer is taken after push_back, because push_back may reallocate and move earlier
    // batches.
    batch = &batches_.back();
  }
  for (int index : {0, 1, 2, 2, 1, 3}) batch->vertices.push_back(quad[index]);
}

size_t CameraGuide::lineCount() const {
  size_t count = 0;
  // Each line contributes exactly six vertices.
  for (const Batch& batch : batches_) count += batch.vertices.size() / 6;
  return count;
}

void CameraGuide::draw(Media::RenderBuffer& frame, Media::VertexShader& lineVertex, Media::PixelShader& linePixel,
                       const std::shared_ptr<Gpu::Buffer>& colorBlock, const std::shared_ptr<Gpu::BlendState>& over,
                       const std::shared_ptr<Gpu::RasterizerState>& solid) {
  // With no lines, nothing is bound and the lock is never taken.
  if (batches_.empty()) return;
  Media::Direct3DService& d3d = Media::Direct3DService::Get();
  // The lock lives until the function returns and covers every context call below.
  auto lock = d3d.lock();
  Gpu::Context& c = *d3d.context;
  Media::ResourceBuffer* work[3] = {&frame.getWorkBufferDepthA(), &frame.getWorkBufferColor(),
                                    &frame.getWorkBufferDepthB()};
  d3d.setRenderTargetAndUnorderedAccess(frame, 3, work);
  d3d.bindVertexShader(&lineVertex);
  d3d.bindPixelShader(&linePixel);
  d3d.bindBlendState(over, nullptr);
  d3d.bindRasterizerState(solid);
  for (const Batch& batch : batches_) {
    const float a = batch.color[3];
    // Straight alpha becomes premultiplied: (1, 0.5, 0, 0.5) becomes (0.5, 0.25, 0, 0.5).
    const float premultiplied[4] = {batch.color[0] * a, batch.color[1] * a, batch.color[2] * a, a};
    Media::ConstantBufferCommon::update(colorBlock, premultiplied);
    c.setConstantBuffers(Gpu::ShaderStage::kPixel, 0, 1, &colorBlock);
    // A buffer is created for each batch on every draw from that batch's vertex array.
    Media::VertexBufferCommon buffer;
    Media::VertexBufferCommon::create(buffer, batch.vertices.data(), static_cast<uint32_t>(batch.vertices.size()),
                                      sizeof(Media::Vertex28));
    buffer.topology = Gpu::kTopologyTriangleList;
    d3d.drawVertexBuffer(buffer);
  }
  // Leaves no render target bound once the batches are drawn.
  c.setRenderTargets(0, nullptr);
}

}  // namespace Effect
