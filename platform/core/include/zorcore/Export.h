#pragma once

// Symbols of the core services library; everything else stays hidden.
#define ZORCORE_API __attribute__((visibility("default")))
