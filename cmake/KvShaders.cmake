# HLSL shaders compiled to SPIR-V at build time and embedded in the program.
#
# The options are the GPU layer's contract (platform/gpu/ShaderCompiler.cpp uses the same ones at run time):
# Vulkan 1.3, HLSL register mapping with binding bases t -> 0, s -> 16, b -> 32, u -> 48, HLSL packing offsets,
# semantic names kept for reflection, entry point "main", and the rasterizer-ordered types read as their
# read-write counterparts.
find_program(KV_GLSLC glslc REQUIRED)

set(KV_HLSL_FLAGS
  -x hlsl --target-env=vulkan1.3 -O
  -fhlsl-iomap -fauto-bind-uniforms -fhlsl-offsets -fhlsl-functionality1
  -ftexture-binding-base 0 -fsampler-binding-base 16 -fcbuffer-binding-base 32
  -fimage-binding-base 48 -fuav-binding-base 48 -fssbo-binding-base 48
  -fentry-point=main
  -DRasterizerOrderedBuffer=RWBuffer
  -DRasterizerOrderedByteAddressBuffer=RWByteAddressBuffer
  -DRasterizerOrderedStructuredBuffer=RWStructuredBuffer
  -DRasterizerOrderedTexture1D=RWTexture1D
  -DRasterizerOrderedTexture1DArray=RWTexture1DArray
  -DRasterizerOrderedTexture2D=RWTexture2D
  -DRasterizerOrderedTexture2DArray=RWTexture2DArray
  -DRasterizerOrderedTexture3D=RWTexture3D)

# kv_embed_hlsl(<target> NAMESPACE <C++ namespace> HEADER <include path> SOURCES <files...>)
# Each file's stage comes from its name: *_ps.hlsl pixel, *_vs.hlsl vertex, *_cs.hlsl compute. The header
# declares one `extern const std::span<const uint32_t> <file name without extension>` per file; the source also
# registers each file's name with Gpu::ShaderNames, so that a shader made from those words knows its name.
function(kv_embed_hlsl target)
  cmake_parse_arguments(ARG "" "NAMESPACE;HEADER" "SOURCES" ${ARGN})
  set(gen_root ${CMAKE_BINARY_DIR}/generated)
  set(inc_dir ${gen_root}/spirv/${target})
  file(MAKE_DIRECTORY ${inc_dir})
  set(declarations "")
  set(definitions "")
  set(names "")
  set(outputs "")
  foreach(src IN LISTS ARG_SOURCES)
    get_filename_component(abs ${src} ABSOLUTE)
    get_filename_component(name ${src} NAME_WE)
    if(name MATCHES "_ps$")
      set(stage frag)
    elseif(name MATCHES "_vs$")
      set(stage vert)
    elseif(name MATCHES "_cs$")
      set(stage comp)
    else()
      message(FATAL_ERROR "kv_embed_hlsl: ${src} does not end in _ps, _vs or _cs")
    endif()
    set(inc ${inc_dir}/${name}.inc)
    add_custom_command(OUTPUT ${inc}
      COMMAND ${KV_GLSLC} ${KV_HLSL_FLAGS} -fshader-stage=${stage} -mfmt=c -MD -MF ${inc}.d -o ${inc} ${abs}
      DEPENDS ${abs}
      DEPFILE ${inc}.d
      COMMENT "HLSL ${name}"
      VERBATIM)
    list(APPEND outputs ${inc})
    string(APPEND declarations "extern const std::span<const uint32_t> ${name};\n")
    string(APPEND definitions "static const uint32_t k${name}[] =\n#include \"spirv/${target}/${name}.inc\"\n;\n")
    string(APPEND definitions "const std::span<const uint32_t> ${name}(k${name});\n")
    string(APPEND names "    {k${name}, \"${name}\"},\n")
  endforeach()
  set(header ${gen_root}/${ARG_HEADER})
  get_filename_component(stem ${ARG_HEADER} NAME_WE)
  set(source ${gen_root}/${stem}_${target}.cpp)
  file(CONFIGURE OUTPUT ${header} CONTENT
    "#pragma once\n// Generated from HLSL by kv_embed_hlsl: SPIR-V words of the shipped shaders.\n#include <cstdint>\n#include <span>\n\nnamespace ${ARG_NAMESPACE} {\n${declarations}}\n")
  file(CONFIGURE OUTPUT ${source} CONTENT
    "#include \"${ARG_HEADER}\"\n\n#include \"platform/gpu/ShaderNames.h\"\n\nnamespace ${ARG_NAMESPACE} {\n${definitions}\nnamespace {\nconst Gpu::ShaderNames::Entry kNames[] = {\n${names}};\nconst Gpu::ShaderNames::Registration kRegistration(kNames);\n}  // namespace\n}\n")
  set_source_files_properties(${source} PROPERTIES OBJECT_DEPENDS "${outputs}")
  target_sources(${target} PRIVATE ${source} ${outputs})
  target_include_directories(${target} PUBLIC ${gen_root})
endfunction()
