/*
 * GLSL sources for per-pixel lighting from light 0. The vertex shader passes the eye-space normal,
 * light direction and eye vector; the fragment shader adds ambient, diffuse and specular terms
 * with fixed weights, flips the normal on back faces, and scales the result by "ampl".
 */
#include "mesh_light_program.h"

// gl_ClipVertex is written in eye space so user clip planes still apply.
const char* const meshLightVertexSource = R"(varying vec3 normal;
varying vec3 lightDir;
varying vec3 eyeVec;
void main()
{
    normal = normalize(gl_NormalMatrix * gl_Normal);
    vec3 v = (gl_ModelViewMatrix * gl_Vertex).xyz;
    lightDir = normalize(gl_LightSource[0].position.xyz - v);
    eyeVec = normalize(-v);
    gl_Position = ftransform();
    gl_ClipVertex = gl_ModelViewMatrix * gl_Vertex;
    gl_FrontColor = gl_Color;
}
)";

// With Selected nonzero, pixel column c has gl_FragCoord.x = c + 0.5. Its mod 2 is 1.5 for odd
// columns, so those are discarded, leaving a stipple of every other column.
const char* const meshLightFragmentSource = R"(uniform float ampl;
uniform int Selected;
varying vec3 normal;
varying vec3 lightDir;
varying vec3 eyeVec;
void main()
{
    if (Selected != 0 && mod(gl_FragCoord.x, 2.0) > 0.5)
        discard;
    vec4 am = vec4(0.5, 0.5, 0.5, 1.0);
    vec4 df = vec4(0.4, 0.4, 0.4, 1.0);
    vec4 sm = vec4(0.1, 0.1, 0.1, 1.0);
    vec4 colour = (gl_Color + gl_LightSource[0].ambient) * am;
    float fact = gl_FrontFacing ? 1.0 : -1.0;
    vec3 N = normal * fact;
    vec3 L = lightDir;
    float lambert = dot(N, L);
    if (lambert > 0.0) {
        colour += gl_LightSource[0].diffuse * df * lambert;
        vec3 R = reflect(-L, normal);
        colour += gl_LightSource[0].specular * sm * pow(max(dot(R, eyeVec), 0.0), 5.0);
    }
    gl_FragColor = colour * ampl;
}
)";
