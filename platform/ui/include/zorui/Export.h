#pragma once

// Symbols of the UI toolkit library; everything else stays hidden.
#define ZORUI_API __attribute__((visibility("default")))
