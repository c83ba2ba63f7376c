// Sound output: the messages audio drivers print on their own.
//
// Called once SDL's audio has started with a driver, before the device opens
// (unix/driver_messages.cpp, win32/driver_messages.cpp).
#pragma once

// Stops the driver in use from writing its own messages on stderr while the
// device is looked for: SDL's error text says what matters in one line.
void varnQuietDriverMessages();
