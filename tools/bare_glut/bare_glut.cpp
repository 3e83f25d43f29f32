// bare_glut: the least a freeglut program of our kind does, as the yardstick
// for scripts/measure_window.sh. It opens a 640 x 350 double-buffered RGBA
// window titled "BARE GLUT", uploads one 640 x 350 picture as a texture once,
// and every 16 ms (glutTimerFunc) asks for a redisplay. Like the program
// showing a page that did not change, the redisplay draws the texture on a
// quad and swaps the buffers only when there is something new to show: at
// the start, after a resize and after an Expose. With --draw-every-tick it
// draws and swaps on every redisplay instead. The close box ends it with
// exit code 0. Nothing else: no second thread, no extra X connection, no
// input.
#include <GL/freeglut.h>

#include <cstdint>
#include <cstdio>
#include <string_view>
#include <vector>

namespace {

constexpr int width = 640;
constexpr int height = 350;
constexpr unsigned int redraw_ms = 16;

GLuint texture = 0;
bool draw_every_tick = false;
bool picture_new = true;    // drawn at the next redisplay
bool timer_asked = false;   // the redisplay comes from the timer, not an Expose

// A fixed picture: sixteen colour bars with a white frame and a diagonal,
// so that every row and column of the window shows colour.
std::vector<uint8_t> picture()
{
    static const uint8_t bars[16][3] = {
        {0x55, 0x55, 0x55}, {0x00, 0x00, 0xAA}, {0x00, 0xAA, 0x00}, {0x00, 0xAA, 0xAA},
        {0xAA, 0x00, 0x00}, {0xAA, 0x00, 0xAA}, {0xAA, 0x55, 0x00}, {0xAA, 0xAA, 0xAA},
        {0x55, 0x55, 0xFF}, {0x55, 0xFF, 0x55}, {0x55, 0xFF, 0xFF}, {0xFF, 0x55, 0x55},
        {0xFF, 0x55, 0xFF}, {0xFF, 0xFF, 0x55}, {0x80, 0x80, 0x80}, {0xFF, 0xFF, 0xFF},
    };
    std::vector<uint8_t> rgba(size_t(width) * height * 4);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const bool frame = x == 0 || y == 0 || x == width - 1 || y == height - 1;
            const bool diagonal = x * height / width == y;
            const uint8_t* c = frame || diagonal ? bars[15] : bars[x * 16 / width];
            uint8_t* p = &rgba[(size_t(y) * width + x) * 4];
            p[0] = c[0];
            p[1] = c[1];
            p[2] = c[2];
            p[3] = 0xFF;
        }
    }
    return rgba;
}

void upload()
{
    const std::vector<uint8_t> rgba = picture();
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    glEnable(GL_TEXTURE_2D);
}

void display()
{
    const bool from_timer = timer_asked;
    timer_asked = false;
    if (from_timer && !picture_new && !draw_every_tick) return;   // nothing new: the window keeps its picture
    picture_new = false;
    glClear(GL_COLOR_BUFFER_BIT);
    // Row 0 of the picture is its top row.
    glBegin(GL_QUADS);
    glTexCoord2f(0, 1); glVertex2f(-1, -1);
    glTexCoord2f(1, 1); glVertex2f(1, -1);
    glTexCoord2f(1, 0); glVertex2f(1, 1);
    glTexCoord2f(0, 0); glVertex2f(-1, 1);
    glEnd();
    glutSwapBuffers();
}

void reshape(int w, int h)
{
    glViewport(0, 0, w, h);
    picture_new = true;
}

void tick(int)
{
    timer_asked = true;
    glutPostRedisplay();
    glutTimerFunc(redraw_ms, tick, 0);
}

}  // namespace

int main(int argc, char** argv)
{
    glutInit(&argc, argv);
    for (int i = 1; i < argc; ++i) {
        if (std::string_view(argv[i]) == "--draw-every-tick") {
            draw_every_tick = true;
        } else {
            std::fprintf(stderr, "usage: bare_glut [--draw-every-tick]\n");
            return 2;
        }
    }
    glutInitDisplayMode(GLUT_DOUBLE | GLUT_RGBA);
    glutInitWindowSize(width, height);
    glutCreateWindow("BARE GLUT");
    // The close box makes glutMainLoop return; main then ends normally.
    glutSetOption(GLUT_ACTION_ON_WINDOW_CLOSE, GLUT_ACTION_GLUTMAINLOOP_RETURNS);
    upload();
    glutDisplayFunc(display);
    glutReshapeFunc(reshape);
    glutTimerFunc(redraw_ms, tick, 0);
    glutMainLoop();
    return 0;
}
