// The floor for the web figures: the least a WebGL page can do with one
// wasm and one image. It draws N textured quads of one image in one draw
// call per frame, once (?quads=N) or every display frame, moving
// (?quads=N&animate=1), and reports what each frame's drawing took.
#include <GLES2/gl2.h>
#include <emscripten.h>
#include <emscripten/html5.h>

#include <cmath>
#include <cstdint>
#include <vector>

// clang-format off
EM_JS(void, floor_upload, (GLuint texture), {
    const gl = GLctx;
    gl.bindTexture(gl.TEXTURE_2D, GL.textures[texture]);
    gl.pixelStorei(gl.UNPACK_PREMULTIPLY_ALPHA_WEBGL, false);
    gl.texImage2D(gl.TEXTURE_2D, 0, gl.RGBA, gl.RGBA, gl.UNSIGNED_BYTE, Module.image);
});
// The "| 0" turns an undefined value into 0, which main() then takes as one quad.
EM_JS(int, floor_quads, (), { return Module.quads | 0; });
EM_JS(int, floor_animate, (), { return Module.animate ? 1 : 0; });
EM_JS(double, floor_now, (), { return performance.now(); });
// The page has to supply Module.drawn before the first frame; it is called once at the end of each
// draw().
EM_JS(void, floor_drawn, (double ms), { Module.drawn(ms); });
// clang-format on

namespace {

// One vertex is 20 bytes: position at 0, texture coordinates at 8, colour at 16. main() passes
// these offsets to GL as plain numbers, so a change here needs the same change there.
struct Vertex {
    float x, y, u, v;
    uint8_t r, g, b, a;
};

// Positions come in pixels from the top left. With uScale at (2 / width, -2 / height), pixel (0,
// 0) lands on (-1, 1) and (width, height) on (1, -1).
const char* kVertex = R"(
attribute vec2 aPos; attribute vec2 aUv; attribute vec4 aColor;
uniform vec2 uScale; varying vec2 vUv; varying vec4 vColor;
void main() { gl_Position = vec4(aPos * uScale + vec2(-1.0, 1.0), 0.0, 1.0); vUv = aUv; vColor = aColor; }
)";
const char* kFragment = R"(
precision mediump float; uniform sampler2D uTex; varying vec2 vUv; varying vec4 vColor;
void main() { gl_FragColor = texture2D(uTex, vUv) * vColor; }
)";

int width = 0, height = 0, quads = 1;
long frame = 0;
// Kept between frames, so that clear() leaves its memory for the next one to use.
std::vector<Vertex> vertices;

GLuint shader(GLenum kind, const char* src) {
    GLuint s = glCreateShader(kind);
    glShaderSource(s, 1, &src, nullptr);
    glCompileShader(s);
    return s;
}

// Binds nothing itself: it relies on the program, buffers, attributes and texture that main()
// leaves bound. The time reported covers building the vertices and issuing the GL calls; the GPU
// may finish its work later.
void draw() {
    double t0 = floor_now();
    vertices.clear();
    // Quads of a sixth of the screen in a grid, each turning a little.
    float side = static_cast<float>(width) / 6;
    for (int i = 0; i < quads; ++i) {
        float cx = side / 2 + static_cast<float>(i % 6) * side;
        // Ten rows of six, then the grid starts over: quad 60 lies on the place of quad 0.
        float cy = side / 2 + static_cast<float>((i / 6) % 10) * side;
        float a = static_cast<float>(frame) * 0.02f + static_cast<float>(i);
        // Half a side along the turned axis, so each corner is the centre plus or minus these. At
        // angle 0 and a side of 80, c is 40 and s is 0, and the first corner is (-40, -40).
        float c = std::cos(a) * side / 2, s = std::sin(a) * side / 2;
        const float corners[4][4] = {
            {-c + s, -s - c, 0, 1}, {c + s, s - c, 1, 1}, {c - s, s + c, 1, 0}, {-c - s, -s + c, 0, 0}};
        // The corners go round the quad in order, as the index pattern 0, 1, 2, 0, 2, 3 in main()
        // expects. An alpha of 230 makes the blending count.
        for (auto& k : corners) vertices.push_back({cx + k[0], cy + k[1], k[2], k[3], 255, 255, 255, 230});
    }
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    // Fills exactly the quads * 4 vertices main() made room for, so quads must not change after
    // the setup.
    glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(vertices.size() * sizeof(Vertex)), vertices.data());
    glDrawElements(GL_TRIANGLES, quads * 6, GL_UNSIGNED_SHORT, nullptr);
    ++frame;
    floor_drawn(floor_now() - t0);
}

}  // namespace

int main() {
    EmscriptenWebGLContextAttributes attrs;
    emscripten_webgl_init_context_attributes(&attrs);
    attrs.alpha = false;
    attrs.depth = false;
    attrs.stencil = false;
    attrs.antialias = false;
    attrs.majorVersion = 2;
    EMSCRIPTEN_WEBGL_CONTEXT_HANDLE ctx = emscripten_webgl_create_context("#c", &attrs);
    // Emscripten reports a failure as zero or a negative number.
    if (ctx <= 0) return 1;
    emscripten_webgl_make_context_current(ctx);
    emscripten_get_canvas_element_size("#c", &width, &height);
    quads = floor_quads() > 0 ? floor_quads() : 1;
    // The indices are 16 bits wide: 16000 quads use 64000 vertices, the highest index being 63999.
    if (quads > 16000) quads = 16000;

    GLuint program = glCreateProgram();
    glAttachShader(program, shader(GL_VERTEX_SHADER, kVertex));
    glAttachShader(program, shader(GL_FRAGMENT_SHADER, kFragment));
    glLinkProgram(program);
    glUseProgram(program);
    glUniform2f(glGetUniformLocation(program, "uScale"), 2.0f / static_cast<float>(width),
                -2.0f / static_cast<float>(height));
    GLuint vbo = 0, ibo = 0;
    glGenBuffers(1, &vbo);
    glBindBuffer(GL_ARRAY_BUFFER, vbo);
    // Only reserves the memory; draw() writes the vertices each frame.
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(quads * 4 * sizeof(Vertex)), nullptr, GL_DYNAMIC_DRAW);
    std::vector<uint16_t> idx;
    for (int q = 0; q < quads; ++q)
        for (int i : {0, 1, 2, 0, 2, 3}) idx.push_back(static_cast<uint16_t>(q * 4 + i));
    glGenBuffers(1, &ibo);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(idx.size() * 2), idx.data(), GL_STATIC_DRAW);
    // The linker assigns the locations, so they are asked for after glLinkProgram.
    GLint pos = glGetAttribLocation(program, "aPos"), uv = glGetAttribLocation(program, "aUv"),
          col = glGetAttribLocation(program, "aColor");
    glEnableVertexAttribArray(static_cast<GLuint>(pos));
    glEnableVertexAttribArray(static_cast<GLuint>(uv));
    glEnableVertexAttribArray(static_cast<GLuint>(col));
    glVertexAttribPointer(static_cast<GLuint>(pos), 2, GL_FLOAT, GL_FALSE, sizeof(Vertex), nullptr);
    glVertexAttribPointer(static_cast<GLuint>(uv), 2, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(8));
    // GL_TRUE maps bytes to the range 0 to 1, so 230 arrives as about 0.9.
    glVertexAttribPointer(static_cast<GLuint>(col), 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(Vertex),
                          reinterpret_cast<void*>(16));
    GLuint tex = 0;
    glGenTextures(1, &tex);
    glBindTexture(GL_TEXTURE_2D, tex);
    // The default filter needs mipmaps; with none uploaded the texture would be incomplete and
    // sample as black.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    floor_upload(tex);
    glEnable(GL_BLEND);
    // Matches the upload, which leaves the colours not multiplied by alpha.
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    if (floor_animate())
        emscripten_set_main_loop(draw, 0, 0);
    else
        draw();
    return 0;
}
