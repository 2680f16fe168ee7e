#pragma once

// Symbols of the X11 window backend; everything else stays hidden.
#define ZORUI_X11_API __attribute__((visibility("default")))
