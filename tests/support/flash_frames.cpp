// Frames for the flash limiter's tests and benchmark.
#include "support/flash_frames.h"

#include <cmath>

#include "platform/gl_api.h"

// Draws a test picture in the current GL context, and counts the flashes in a brightness sequence
// by first recording the frame of each large swing, then finding the fullest one-second window
// over those frames.
void varnTestDrawFlashPicture(int width, int height, float level) {
    glViewport(0, 0, width, height);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(0, 1, 0, 1, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_BLEND);
    glDisable(GL_DEPTH_TEST);
    glShadeModel(GL_SMOOTH);
    glBegin(GL_QUADS);
    glColor3f(0.1f, 0.0f, 0.3f);
    glVertex2f(0, 0);
    glColor3f(0.6f, 0.2f, 0.1f);
    glVertex2f(1, 0);
    glColor3f(0.2f, 0.5f, 0.2f);
    glVertex2f(1, 1);
    glColor3f(0.0f, 0.1f, 0.4f);
    glVertex2f(0, 1);
    // The colour stays current for all four vertices, so the box is flat, and with the depth test
    // off it covers the gradient drawn before it.
    glColor3f(level, level, level);
    glVertex2f(0.05f, 0.05f);
    glVertex2f(0.95f, 0.05f);
    glVertex2f(0.95f, 0.95f);
    glVertex2f(0.05f, 0.95f);
    glEnd();
}

int varnTestMostTransitionsASecond(const std::vector<float> &v, float step, float dark_limit, int fps) {
    std::vector<int> at;
    float low = v[0], high = v[0];
    int direction = 0;
    for (size_t i = 1; i < v.size(); i++) {
        low = fminf(low, v[i]);
        high = fmaxf(high, v[i]);
        // Slow ramps add up: with step 0.5 and dark_limit 0.8, the values 0, 0.25, 0.5, 0.75, 0.25
        // give a rise at index 2 and a fall at index 4.
        if (direction <= 0 && v[i] - low >= step && low < dark_limit) {
            direction = 1;
            low = high = v[i];
            at.push_back(static_cast<int>(i));
        } else if (direction >= 0 && high - v[i] >= step && v[i] < dark_limit) {
            direction = -1;
            low = high = v[i];
            at.push_back(static_cast<int>(i));
        }
    }
    int most = 0;
    for (size_t a = 0; a < at.size(); a++) {
        int n = 0;
        // Both ends count: at 60 fps, transitions on frames 0 and 60 share a window.
        for (size_t b = a; b < at.size() && at[b] - at[a] <= fps; b++) n++;
        if (n > most) most = n;
    }
    return most;
}
