// The show script: the whole picture of one frame as a function of show time.
#pragma once

void show_timeline();
