// The 16:9 picture area of a frame or a window.
//
// The show's picture is 16:9. In a frame of any size it takes the largest
// 16:9 rectangle that fits, centred: full width with bars above and below
// when the frame is taller than 16:9, full height with bars at the sides when
// it is wider. The sizes are computed as the fraction of the frame that the
// picture covers, truncated, so that every 4:3 frame gets exactly the classic
// letterbox (full width, three quarters of the height, an eighth of the
// height below it: (0, 60, 640, 360) at 640x480) and a 16:9 frame the whole
// of itself.
#pragma once

struct ViewRect {
    int x, y;           // lower-left corner, in pixels from the frame's lower left
    int width, height;
};

// The largest centred 16:9 rectangle in a width x height frame.
ViewRect varnLetterboxRect(int width, int height);
