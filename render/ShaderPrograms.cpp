// The shader programs of the shader path and the two vertex declarations.
//
// Constant registers (vc = vertex, pc = pixel; a register keeps its value until it is
// overwritten, whatever program is bound). Every vertex program reads its matrix M from
// vc[0..3], uploaded transposed so that GfxM4x4 gives the row vector v x M; M is the
// object's world x view x projection unless a draw says otherwise.
//
//   VS_LIT       vc0-3 M; vc8 light point in object space; vc9 eye point in object space
//   PS_LIT_20    pc0 ambient rgb; pc1 diffuse rgb, output alpha in w; pc2 highlight rgb;
//                s0 surface (c5 = 32, the highlight exponent, is the program's own)
//   PS_LIT_11    pc0 ambient rgb; pc1 diffuse rgb, output alpha in w; s0 surface
//   VS_TEXTURED  vc0-3 M; vc4 texture-coordinate scale (xy)
//   PS_TEXTURED  pc0 colour factor; s0 texture
//   VS_COLOR     vc0-3 M; vc4 colour (rgba)
//   PS_COLOR     none
//   VS_GROUND    vc0-3 M; vc8 light point in the body's unscaled space; vc10 body size;
//                vc11 texture scale (xy); vc12 texture offset (xy)
//   PS_GROUND    pc0 ambient; pc1 diffuse, its w scaling the texture's alpha; s0 surface
//   VS_BLEND     vc0-3 M; vc8 light point in object space; vc9 texture scale (xy)
//   PS_BLEND     pc0 ambient, output alpha in w; pc1 factor of s1; pc2 factor of s0
//   VS_PROJECT   vc0-3 M; vc4-7 projector P (transposed like M); (c8 = (0.5, 0.5) is its own)
//   PS_PROJECT   none; s0 projected texture
//
// Varyings: v_T0..v_T3 stand for texture-coordinate outputs 0..3 and v_D0 for the
// diffuse colour output; each pair declares the same ones.
//
// The light and normal vectors that the lit and ground pixel programs of the lowest
// model would fetch through lookup textures are normalised here instead, which is what
// a normalising lookup returns.
#include "render/ShaderPrograms.h"

const char* const VS_LIT =
    "varying vec2 v_T0;\n"
    "varying vec3 v_T1;\n"
    "varying vec3 v_T2;\n"
    "varying vec3 v_T3;\n"
    "void main()\n"
    "{\n"
    "    GfxSetPosition(GfxM4x4(a_Position, 0));\n"
    "    v_T0 = a_TexCoord;\n"
    "    v_T1 = a_Normal;\n"
    "    v_T2 = vc[8].xyz - a_Position.xyz;\n"
    "    v_T3 = vc[9].xyz - a_Position.xyz;\n"
    "}\n";

const char* const PS_LIT_11 =
    "varying vec2 v_T0;\n"
    "varying vec3 v_T1;\n"
    "varying vec3 v_T2;\n"
    "varying vec3 v_T3;\n"
    "void main()\n"
    "{\n"
    "    vec4 t0 = texture2D(s0, v_T0);\n"
    "    float r0 = clamp(dot(normalize(v_T1), normalize(v_T2)), 0.0, 1.0);\n"
    "    vec3 light = clamp(clamp(pc[1].rgb * r0, 0.0, 1.0) + pc[0].rgb, 0.0, 1.0);\n"
    "    gl_FragColor = vec4(t0.rgb * light, pc[1].w);\n"
    "}\n";

const char* const PS_LIT_20 =
    "varying vec2 v_T0;\n"
    "varying vec3 v_T1;\n"
    "varying vec3 v_T2;\n"
    "varying vec3 v_T3;\n"
    "const vec4 c5 = vec4(32.0, 32.0, 32.0, 32.0);\n"
    "void main()\n"
    "{\n"
    "    vec4 colour = texture2D(s0, v_T0);\n"
    "    vec3 N = normalize(v_T1);\n"
    "    vec3 L = normalize(v_T2);\n"
    "    vec3 V = normalize(v_T3);\n"
    "    float d = clamp(dot(N, L), 0.0, 1.0);\n"
    "    float e = clamp(dot(N, V), 0.0, 1.0);\n"
    "    vec3 light = d * pc[1].rgb + pow(e, c5.x) * pc[2].rgb + pc[0].rgb;\n"
    "    gl_FragColor = vec4(colour.rgb * light, pc[1].w);\n"
    "}\n";

const char* const VS_TEXTURED =
    "varying vec2 v_T0;\n"
    "void main()\n"
    "{\n"
    "    GfxSetPosition(GfxM4x4(a_Position, 0));\n"
    "    v_T0 = a_TexCoord * vc[4].xy;\n"
    "}\n";

const char* const PS_TEXTURED =
    "varying vec2 v_T0;\n"
    "void main()\n"
    "{\n"
    "    gl_FragColor = texture2D(s0, v_T0) * pc[0];\n"
    "}\n";

// The diffuse output of the vertex stage is clamped to 0..1.
const char* const VS_COLOR =
    "varying vec4 v_D0;\n"
    "void main()\n"
    "{\n"
    "    GfxSetPosition(GfxM4x4(a_Position, 0));\n"
    "    v_D0 = clamp(vc[4], 0.0, 1.0);\n"
    "}\n";

const char* const PS_COLOR =
    "varying vec4 v_D0;\n"
    "void main()\n"
    "{\n"
    "    gl_FragColor = v_D0;\n"
    "}\n";

// The boxes are unit meshes scaled by the body's size, so the light vector is taken
// in the body's unscaled space: light - size x pos.
const char* const VS_GROUND =
    "varying vec2 v_T0;\n"
    "varying vec3 v_T1;\n"
    "varying vec3 v_T2;\n"
    "void main()\n"
    "{\n"
    "    GfxSetPosition(GfxM4x4(a_Position, 0));\n"
    "    v_T1 = vc[8].xyz - vc[10].xyz * a_Position.xyz;\n"
    "    v_T2 = a_Normal;\n"
    "    v_T0 = a_TexCoord * vc[11].xy + vc[12].xy;\n"
    "}\n";

// The normal arrives packed into 0..1 (as a coordinate, clamped); the light vector is
// normalised per pixel.
const char* const PS_GROUND =
    "varying vec2 v_T0;\n"
    "varying vec3 v_T1;\n"
    "varying vec3 v_T2;\n"
    "void main()\n"
    "{\n"
    "    vec4 t0 = texture2D(s0, v_T0);\n"
    "    vec3 N = 2.0 * clamp(v_T2, 0.0, 1.0) - 1.0;\n"
    "    vec3 L = normalize(v_T1);\n"
    "    float r0 = dot(N, L);\n"
    "    vec4 light = clamp(clamp(r0 * pc[1], 0.0, 1.0) + pc[0], 0.0, 1.0);\n"
    "    gl_FragColor = vec4(light.rgb * t0.rgb, t0.a * pc[1].w);\n"
    "}\n";

const char* const VS_BLEND =
    "varying vec4 v_D0;\n"
    "varying vec2 v_T0;\n"
    "varying vec2 v_T1;\n"
    "void main()\n"
    "{\n"
    "    GfxSetPosition(GfxM4x4(a_Position, 0));\n"
    "    vec3 L = normalize(vc[8].xyz - a_Position.xyz);\n"
    "    v_D0 = vec4(clamp(dot(a_Normal, L), 0.0, 1.0));\n"
    "    v_T0 = a_TexCoord * vc[9].xy;\n"
    "    v_T1 = v_T0;\n"
    "}\n";

const char* const PS_BLEND =
    "varying vec4 v_D0;\n"
    "varying vec2 v_T0;\n"
    "varying vec2 v_T1;\n"
    "void main()\n"
    "{\n"
    "    vec4 t0 = texture2D(s0, v_T0);\n"
    "    vec4 t1 = texture2D(s1, v_T1);\n"
    "    vec4 base = v_D0 + pc[0];\n"
    "    t0 = clamp(t0 * t0.a, 0.0, 1.0);\n"
    "    t1 = t1 * (1.0 - t0.a);\n"
    "    gl_FragColor = vec4(base.rgb * (t0.rgb * pc[2].rgb + t1.rgb * pc[1].rgb), pc[0].w);\n"
    "}\n";

const char* const VS_PROJECT =
    "varying vec2 v_T0;\n"
    "const vec4 c8 = vec4(0.5, 0.5, 0.0, 0.0);\n"
    "void main()\n"
    "{\n"
    "    GfxSetPosition(GfxM4x4(a_Position, 0));\n"
    "    vec4 r = GfxM4x4(a_Position, 4);\n"
    "    v_T0 = r.xy / r.z + c8.xy;\n"
    "}\n";

const char* const PS_PROJECT =
    "varying vec2 v_T0;\n"
    "void main()\n"
    "{\n"
    "    gl_FragColor = texture2D(s0, v_T0);\n"
    "}\n";

const GfxVertexElement DECL_POSITION[2] = {
    {0, 0, GFX_DECLTYPE_FLOAT3, GFX_DECLMETHOD_DEFAULT, GFX_DECLUSAGE_POSITION, 0},
    GFX_DECL_END,
};

const GfxVertexElement DECL_MESH[4] = {
    {0, 0, GFX_DECLTYPE_FLOAT3, GFX_DECLMETHOD_DEFAULT, GFX_DECLUSAGE_POSITION, 0},
    {0, 12, GFX_DECLTYPE_FLOAT3, GFX_DECLMETHOD_DEFAULT, GFX_DECLUSAGE_NORMAL, 0},
    {0, 24, GFX_DECLTYPE_FLOAT2, GFX_DECLMETHOD_DEFAULT, GFX_DECLUSAGE_TEXCOORD, 0},
    GFX_DECL_END,
};
