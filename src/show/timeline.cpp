// The show script. Until the scenes exist the show is a black letterboxed frame.
#include "show/timeline.h"

#include "app/gl_api.h"
#include "app/settings.h"

void show_timeline() {
    glViewport(0, 0, screen_width, screen_height);
    glClearColor(0, 0, 0, 0);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}
