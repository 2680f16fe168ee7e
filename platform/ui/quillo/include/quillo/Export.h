#pragma once

// Symbols of the drawing library; everything else stays hidden.
#define QUILLO_API __attribute__((visibility("default")))
