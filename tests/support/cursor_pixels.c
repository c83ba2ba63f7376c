/* The cursor an X server shows at the pointer, as XFixes reads it: prints
 * its size and the number of its pixels that are not fully transparent
 * ("24x24 143"); a hidden cursor (SDL's is a blank one) has 0 of them.
 *   cursor_pixels   (on $DISPLAY) */
#include <X11/Xlib.h>
#include <X11/extensions/Xfixes.h>
#include <stdio.h>

int main(void) {
    Display *d = XOpenDisplay(NULL);
    if (!d) return 1;
    int event_base, error_base;
    if (!XFixesQueryExtension(d, &event_base, &error_base)) return 1;
    XFixesCursorImage *image = XFixesGetCursorImage(d);
    if (!image) return 1;
    unsigned long opaque = 0, n = (unsigned long)image->width * image->height;
    for (unsigned long i = 0; i < n; i++)
        if ((image->pixels[i] >> 24) & 0xff) opaque++;
    printf("%ux%u %lu\n", image->width, image->height, opaque);
    XFree(image);
    XCloseDisplay(d);
    return 0;
}
